#pragma once

// One point of a study: the cavity typed as the window would have it, with the varied values
// in place of their fields, calculated by the window's sweep. A point the setup refuses keeps
// its messages and has no figures.

#include "study/calculation.h"
#include "study/study_grid.h"

#include <array>
#include <string>
#include <vector>

/// How a point is calculated.
enum class StudyModel {
    Sweep, ///< the window's setup and sweep (Calculate)
};

/// What every point shares: the model and the cavity as typed; the varied values replace
/// their texts.
struct StudySetup {
    StudyModel model = StudyModel::Sweep;
    CalculationInput base;
};

/// A share of the emitted power in percent, with its 95% half-width (0 for the sweep).
struct Share {
    double percent = 0;
    double halfWidth = 0;
};

/// The shares a plot shows, in this order.
enum ShareKind { kRodShare, kLampShare, kReflectorShare, kLossShare, kShareCount };

/// The share's name in a legend: "rod", "lamp", "reflector", "losses".
const char* ShareName(ShareKind kind);

/// What one point gave.
struct StudyRow {
    std::vector<ParameterValue> values; ///< the varied values, in the grid's order
    std::vector<std::string> messages;  ///< the boxes the window would show, in order
    std::vector<double> figures;        ///< in FigureNames' order; empty when it did not run
    std::array<Share, kShareCount> shares{};

    /// True when the point was calculated.
    bool Ran() const { return !figures.empty(); }
};

/// The names of the figures of `model`, as CSV headers and JSON keys.
const std::vector<std::string>& FigureNames(StudyModel model);

/// The text of the parameter's field in `texts`; nullptr for a parameter without a field.
std::string* FieldText(SetupTexts& texts, StudyParameter parameter);
const std::string* FieldText(const SetupTexts& texts, StudyParameter parameter);

/// The model's name on the command line ("sweep").
const char* ModelName(StudyModel model);

/// Calculates one point: the base texts with `values` typed in their place.
StudyRow EvaluatePoint(const StudySetup& setup, std::vector<ParameterValue> values);

/// The texts and switches that stay fixed over a study of the `varied` parameters, for a
/// plot's subtitle: "a=10.71, b=9.471, ..., sweep: automatic".
std::string FixedParametersText(const StudySetup& setup, const std::vector<StudyParameter>& varied);
