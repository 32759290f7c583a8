#pragma once

// The design file in the window's texts: the core's design file (cavity/design_file.h, which
// describes the format) with each text a QString exactly as a field holds it, lone surrogates
// and all, and problems as sentences for the user. The window and orvane-batch read and write
// designs only through this file.

#include "cavity/design_file.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

/// The version this program writes and reads.
inline constexpr int kDesignVersion = kDesignFileVersion;
/// The largest design file read: anything bigger is not a design.
inline constexpr qint64 kLargestDesign = static_cast<qint64>(kLargestDesignFile);
/// The longest text a field holds.
inline constexpr int kLongestDesignText = static_cast<int>(kLongestFieldText);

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

/// The design's ten texts, the parameter fields in the setup's reading order, then Npnt (the
/// core's DesignTextEntries, in their order).
std::span<const DesignText> DesignTexts();

/// The design's four boxes: Auto, Use Lambert, Cutoff, Oval (the core's DesignBoxEntries).
std::span<const DesignBox> DesignBoxes();

/// The core's design of `design`: each text converted without loss.
CavityDesign CoreDesign(const Design& design);

/// The window's design of the core's `design`: each text converted without loss.
Design WindowDesign(const CavityDesign& design);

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
