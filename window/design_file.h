#pragma once

// The design file: a cavity as typed into the window, kept as a small JSON object. It holds
// the nine parameter texts, the Npnt text and the four check boxes, each text exactly as
// typed, and the format's version:
//
//   {"a": "10.71", "b": "9.471", "r1": "2", "r2": "2.5", "refl": "0.7", "end_refl": "0.7",
//    "h": "23", "d1": "0", "d2": "0", "npnt": "0",
//    "auto": true, "lambert": false, "cutoff": false, "oval": false, "version": 1}
//
// Every key must be there with its type (texts in quotes, boxes true or false); other keys
// are ignored. The window and orvane-batch read and write designs only through this file.

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

/// The version this program writes and reads.
inline constexpr int kDesignVersion = 1;
/// The largest design file read: anything bigger is not a design.
inline constexpr qint64 kLargestDesign = 1024 * 1024;
/// The longest text a field holds.
inline constexpr int kLongestDesignText = 32767;

/// A cavity as typed: the texts of the fields and the states of the boxes.
struct Design {
    QString a, b, r1, r2, refl, endRefl, h, d1, d2; ///< the parameter fields
    QString npnt;                                   ///< Edit6
    bool automatic = true;                          ///< Auto (CheckBox1)
    bool lambert = false;                           ///< Use Lambert (CheckBox2)
    bool cutoff = false;                            ///< Cutoff (CheckBox3)
    bool oval = false;                              ///< Oval (CheckBox4)

    friend bool operator==(const Design&, const Design&) = default;
};

/// A text of the design: its key in the file, the field that holds it, its member.
struct DesignText {
    const char* key;
    const char* field;
    QString Design::*text;
};

/// A box of the design: its key in the file, the check box, its member.
struct DesignBox {
    const char* key;
    const char* box;
    bool Design::*checked;
};

/// The design's ten texts, the parameter fields in the setup's reading order, then Npnt.
std::span<const DesignText> DesignTexts();

/// The design's four boxes: Auto, Use Lambert, Cutoff, Oval.
std::span<const DesignBox> DesignBoxes();

/// The design as the file's JSON text.
QByteArray DesignJson(const Design& design);

/// The design in `json`; nothing, with `problem` saying what is wrong, when it is not one.
std::optional<Design> ParseDesign(const QByteArray& json, QString& problem);

/// The design in the file at `path`; nothing, with `problem` a sentence for the user, when the
/// file cannot be read, is larger than kLargestDesign or is not a design.
std::optional<Design> ReadDesign(const QString& path, QString& problem);

/// Writes `design` to `path` whole or not at all; false, with `problem` a sentence for the
/// user, when it cannot.
bool WriteDesign(const QString& path, const Design& design, QString& problem);
