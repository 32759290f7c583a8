#pragma once

// The classic cavity's parameters, each described once: the study's parameter, its name on
// the command line (and so its option), its key in a design file, the window's field that
// holds its text, where a calculation keeps it, and what it means. The study's names, the
// options of orvane-batch, the design file's keys and the window's fields all read this table.
//
// Npnt is typed like the parameters (an option, a key, a field) but no study varies it: its
// entries stand apart, below.

#include "analysis/analysis.h"
#include "cavity/setup_run.h"
#include "study/study_grid.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// One parameter of the classic cavity. Every text is a string literal (data() ends in '\0').
/// A parameter typed into a field has `designKey`, `field`, `setupField` and `text`; rod-index
/// and rod-absorption, which only the physical analysis reads, have `option` instead.
struct ClassicParameter {
    ParameterKind kind;                        ///< the study's parameter
    std::string_view name;                     ///< on the command line: "end-refl"
    std::string_view designKey;                ///< in a design file: "end_refl"
    std::string_view field;                    ///< the window's field: "Edit13"
    std::optional<SetupField> setupField;      ///< where the setup reads it
    std::string SetupTexts::*text = nullptr;   ///< its text as typed
    double AnalysisOptions::*option = nullptr; ///< the analysis's option
    std::string_view meaning;                  ///< "end-cap reflectivity"

    /// The study's parameter.
    StudyParameter Parameter() const { return {kind, {}}; }
    /// Its option on the command line: "--" and the name.
    std::string Option() const { return "--" + std::string(name); }
    /// True when it is typed into a field of the window.
    bool Typed() const { return text != nullptr; }
};

/// The classic parameters in the order the command line lists them: a, b, r1, r2, refl,
/// end-refl, h, d1, d2, rod-index, rod-absorption.
std::span<const ClassicParameter> ClassicParameters();

/// The classic parameter `parameter` is; nullptr for a scene's number.
const ClassicParameter* ClassicParameterOf(const StudyParameter& parameter);

/// The classic parameter named `name` on the command line, or nullptr.
const ClassicParameter* ClassicParameterNamed(std::string_view name);

/// The parameter typed into a field whose option is `option` ("--end-refl"), or nullptr.
const ClassicParameter* TypedParameterWithOption(std::string_view option);

/// Npnt's option, key in a design file and field: typed like a parameter, never varied.
inline constexpr std::string_view kNpntOption = "--npnt";
inline constexpr std::string_view kNpntKey = "npnt";
inline constexpr std::string_view kNpntField = "Edit6";
