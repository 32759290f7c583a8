#pragma once

// One point of a study: the cavity typed as the window would have it, with the varied values
// in place of their fields, calculated by the window's sweep or by the physical analysis of
// the cavity its setup accepts. A point the setup refuses keeps its messages and has no
// figures.

#include "analysis/analysis.h"
#include "scene/scene.h"
#include "study/calculation.h"
#include "study/study_grid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How a point is calculated.
enum class StudyModel {
    Sweep,   ///< the window's setup and sweep (Calculate)
    Analyse, ///< the window's setup, then Analyse with the same seed at every point
};

/// What every point shares: the model, the cavity as typed (the varied values replace their
/// texts) and, for Analyse, its options (rod-index and rod-absorption replace theirs).
struct StudySetup {
    StudyModel model = StudyModel::Sweep;
    CalculationInput base;    ///< Sweep and Analyse; Analyse reads only base.setup
    AnalysisOptions analysis; ///< Analyse
    /// When given, the points are this scene with the varied numbers (scene paths) in place,
    /// analysed (model Analyse); `base` is not read.
    std::optional<Scene> scene;
};

/// A share of the emitted power in percent, with its 95% half-width (0 for the sweep; for a
/// sum of the analysis's fractions, the sum of their half-widths, which bounds the sum's).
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
    /// The boxes the window would show, in order, then the notes (and what else the run says).
    std::vector<std::string> messages;
    /// The setup's notes of the values it clamped (ClampNote), also among `messages`.
    std::vector<std::string> notes;
    std::vector<double> figures; ///< in FigureNames' order; empty when it did not run
    std::array<Share, kShareCount> shares{};
    double cv = 0; ///< Analyse: the rod map's coefficient of variation (the arrival's, black rod)
    /// Analyse: what `cv` is of, as AnalysisResult::uniformityOf: "absorption" (the map of a
    /// dielectric rod) or "arrival" (by angle around a black rod).
    std::string cvOf;

    /// True when the point was calculated.
    bool Ran() const { return !figures.empty(); }
};

/// The names of the figures that every row of `model` that ran has, as CSV headers and JSON keys.
const std::vector<std::string>& FigureNames(StudyModel model);

/// The first rod's figures that only runs with watts have ("rod_w", "rod_w_half_width",
/// "heat_w", "delta_t_k", "focal_radial_cm", "focal_tangential_cm"): a row of such a run has
/// them after FigureNames(Analyse), NaN for those its rod lacks (the heat and the lens need the
/// rod's heat figures; each focal length, its material's constants).
const std::vector<std::string>& PowerFigureNames();

/// Every figure a row of `model` may have: FigureNames(model), then PowerFigureNames() for
/// Analyse.
const std::vector<std::string>& AllFigureNames(StudyModel model);

/// The index of `name` in AllFigureNames(model), or nothing.
std::optional<std::size_t> FigureIndex(StudyModel model, std::string_view name);

/// Figure `k` of AllFigureNames in `row`; NaN when the row does not have it.
double FigureAt(const StudyRow& row, std::size_t k);

/// The name on the command line of the field the setup reads: "r2", "end-refl".
std::string_view SetupFieldName(SetupField field);

/// What to say about a value the setup clamped: "refl 95 is outside 0 to 1, so 1 is used",
/// "end-refl 0 is not above 0, so 0.01 is used".
std::string ClampNote(const ClampedValue& clamped);

/// The notes of the values the setup `run` clamped, in reading order.
std::vector<std::string> ClampNotes(const SetupRun& run);

/// The notes of the values the setup of `texts` clamps (the setup is run without drawing).
std::vector<std::string> ClampNotes(const SetupTexts& texts);

/// The text of the parameter's field in `texts`; nullptr for a parameter without a field.
std::string* FieldText(SetupTexts& texts, const StudyParameter& parameter);
const std::string* FieldText(const SetupTexts& texts, const StudyParameter& parameter);

/// Adds the analysis's figures of `result` to `row` (FigureNames(Analyse), then
/// PowerFigureNames() when the result has watts), its shares and cv.
void AddAnalysisFigures(const AnalysisResult& result, StudyRow& row);

/// The model's name on the command line ("sweep", "analyse").
const char* ModelName(StudyModel model);

/// Calculates one point: the base texts and options with `values` in their place. Analyse
/// runs on setup.analysis.threads threads.
StudyRow EvaluatePoint(const StudySetup& setup, std::vector<ParameterValue> values);

/// The texts and switches that stay fixed over a study of the `varied` parameters, for a
/// plot's subtitle: "a=10.71, b=9.471, ..., sweep: automatic" or "..., analyse: black rod,
/// Lambert emission, 1000000 rays, seed 1".
std::string FixedParametersText(const StudySetup& setup, const std::vector<StudyParameter>& varied);
