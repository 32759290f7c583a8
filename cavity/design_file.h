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
// are ignored, and of a key given twice the last counts. A file is read when it is UTF-8 and
// JSON, at most kLargestDesignFile bytes, with the two allowances in its texts that the window
// always made: a control character as it is, and a backslash before an ASCII character that
// JSON does not escape standing for that character. It is written whole or not at all, as it
// always was: keys in alphabetical order, one a line indented by four spaces; in the texts,
// quotes, backslashes and control characters escaped, a lone surrogate as its \u escape, every
// other character as UTF-8.
//
// A field holds UTF-16, which may have a lone surrogate that UTF-8 cannot carry. The design's
// texts are UTF-8 with each lone surrogate as the three bytes its code point would take
// (generalised UTF-8, "WTF-8"): DesignTextFromUtf16 and DesignTextToUtf16 convert a field's
// text both ways without loss, so that a text typed, saved and opened comes back exactly.

#include "cavity/setup_run.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// The version this program writes and reads.
inline constexpr int kDesignFileVersion = 1;
/// The largest design file read, in bytes: anything bigger is not a design.
inline constexpr std::size_t kLargestDesignFile = 1024 * 1024;
/// The longest text a field holds, in UTF-16 code units.
inline constexpr std::size_t kLongestFieldText = 32767;

/// A cavity as typed: the texts of the fields and the states of the boxes. The default is the
/// window's starting design.
struct CavityDesign {
    SetupTexts setup;       ///< the nine parameter texts; Cutoff and Oval
    std::string npnt = "0"; ///< Npnt
    bool automatic = true;  ///< Auto
    bool lambert = false;   ///< Use Lambert
};

/// True when every text and box of the two designs is the same.
bool operator==(const CavityDesign& a, const CavityDesign& b);

/// A text of the design: its key in the file, the window's field that holds it, and where the
/// design keeps it.
struct DesignTextEntry {
    std::string_view key;                         ///< "end_refl"
    std::string_view field;                       ///< "Edit13"
    std::string SetupTexts::*setupText = nullptr; ///< a parameter's text; nullptr for Npnt

    /// The text in `design`.
    std::string& In(CavityDesign& design) const;
    /// The text in `design`.
    const std::string& In(const CavityDesign& design) const;
};

/// A box of the design: its key in the file, the window's check box, and where the design
/// keeps it (one of the two members is set).
struct DesignBoxEntry {
    std::string_view key;                    ///< "cutoff"
    std::string_view box;                    ///< "CheckBox3"
    bool SetupTexts::*setupBox = nullptr;    ///< Cutoff, Oval
    bool CavityDesign::*designBox = nullptr; ///< Auto, Use Lambert

    /// The box in `design`.
    bool& In(CavityDesign& design) const;
    /// The box in `design`.
    bool In(const CavityDesign& design) const;
};

/// The design's ten texts: the parameter fields in the order the setup reads them, then Npnt.
/// Every key and field is a string literal (data() ends in '\0').
std::span<const DesignTextEntry> DesignTextEntries();

/// The design's four boxes: Auto, Use Lambert, Cutoff, Oval.
std::span<const DesignBoxEntry> DesignBoxEntries();

/// The design text (WTF-8) of a field's UTF-16 text; every unit kept, a pair as its character.
std::string DesignTextFromUtf16(std::u16string_view text);

/// The UTF-16 of a design text (WTF-8); a byte that begins no character becomes U+FFFD.
std::u16string DesignTextToUtf16(std::string_view text);

/// The design as the file's JSON text.
std::string DesignFileJson(const CavityDesign& design);

/// The design in the file's text `json`; nothing, with `why` saying what is wrong ("it is not
/// JSON (...)", "\"h\" is missing", ...), when it is not one.
std::optional<CavityDesign> ParseDesignFile(std::string_view json, std::string& why);

/// The design in the file at `path`; nothing, with `why` saying what is wrong (the system's
/// reason, "it is larger than 1 MB", or ParseDesignFile's), when it cannot be read or is not
/// a design. A sentence for the user: "Cannot open the design PATH: " and `why`.
std::optional<CavityDesign> ReadDesignFile(const std::filesystem::path& path, std::string& why);

/// Writes `design` to `path` whole or not at all (a temporary file beside it, then renamed
/// over it; an existing file keeps its permissions, a symbolic link is written through);
/// false, with `why` the system's reason, when it cannot. A sentence for the user: "Cannot
/// save the design PATH: " and `why`.
bool WriteDesignFile(const std::filesystem::path& path, const CavityDesign& design,
                     std::string& why);
