#pragma once

// The best design in a box of parameters: the cavity points of a study, searched by
// MinimiseInBox instead of laid out on a grid.

#include "study/box_minimiser.h"
#include "study/study_grid.h"
#include "study/study_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What makes a design better.
enum class OptimiseGoal {
    MaximiseRod, ///< the rods' share of the emitted power, in percent
    /// Analyse: the coefficient of variation of the first rod's absorption map (a dielectric
    /// rod) or of its arrival by angle (a black rod)
    MinimiseCv,
    MaximiseRodW, ///< Analyse with watts: the power absorbed in the first rod, W
    /// Analyse with the first rod's thermal lens: its radial focal length, cm. The weakest lens
    /// is wanted (the resonator must make up for it, and it follows the lamp's power), and a
    /// weaker lens has a longer focal length, so the length is maximised (of either sign: the
    /// loss reads |f|). The radial lens is the stronger of the two polarisations' in Nd:YAG.
    MaximiseFocalRadial,
};

/// One goal: its name on the command line, its direction, what it needs and the figure it
/// reads.
struct GoalInfo {
    OptimiseGoal goal;
    const char* name; ///< "rod", "cv", "rod-w", "focal-radial"
    bool maximise;
    const char* unit; ///< of its value in reports: "%", "", "W", "cm"
    bool analysis;    ///< only the analysis (model Analyse) gives its figure
    bool watts;       ///< only runs with watts give it (GoalProblem tries the base design)
    /// The goal's value at a point that ran; NaN when the point lacks its figure.
    double (*value)(const StudyRow& row);
    /// The value as a loss in [0, 1], smaller better (see GoalLoss).
    double (*loss)(double value);
    /// The value's 95% half-width at a point that ran, in the value's unit; NaN when the row
    /// does not carry one (the cv's, the focal length's).
    double (*halfWidth)(const StudyRow& row);
};

/// Every goal, in OptimiseGoal's order.
const std::vector<GoalInfo>& Goals();

/// The goal's entry of Goals().
const GoalInfo& GoalOf(OptimiseGoal goal);

/// The goal named `name` on the command line after --maximise (`maximise`) or --minimise.
std::optional<OptimiseGoal> GoalNamed(std::string_view name, bool maximise);

/// The goal's name on the command line ("rod", "cv", "rod-w", "focal-radial").
const char* GoalName(OptimiseGoal goal);

/// The goal's option: "--maximise rod", "--minimise cv".
std::string GoalOption(OptimiseGoal goal);

/// The box, the goal and the budget.
struct OptimiseSettings {
    std::vector<ParameterRange> box; ///< distinct parameters
    OptimiseGoal goal = OptimiseGoal::MaximiseRod;
    int evaluations = 200; ///< the most points calculated by the search
    /// Analyse: the best distinct designs of the search evaluated again with a fresh seed (at
    /// least one).
    int finalists = 3;
    /// Analyse: the rays of each fresh evaluation; nothing: DefaultFinalRays(setup.analysis).
    std::optional<long long> finalRays;
    /// Called after each point of the search with the number done and the budget.
    std::function<void(int done, int budget)> progress;
    /// Called before the first fresh evaluation and after each with the number done and the
    /// finalists in all.
    std::function<void(int done, int total)> finalistProgress;
    /// Asked before each new point of the search: true ends the search there (a time bound,
    /// Ctrl-C). The finalists (or the steps about the best) are still evaluated.
    std::function<bool()> stop;
};

/// A design of the search evaluated again with a fresh seed and more rays.
struct OptimiseFinalist {
    std::size_t evaluation = 0; ///< the design's index in OptimiseResult::evaluations
    StudyRow fresh;             ///< the design's fresh evaluation
};

/// The sweep's goal about its best design along one varied parameter: the sweep traces a fixed
/// fan of rays, so its goal is a step function of the design and its best may sit on a narrow
/// step.
struct ParameterSteps {
    std::size_t parameter = 0; ///< the parameter's index in the box
    /// The best design and its probes (StepOffsets() of the range's width either side, those
    /// inside the box), in the parameter's order.
    std::vector<StudyRow> probes;
    std::vector<double> offsets; ///< each probe's offset from the best, a share of the width
    /// The largest change of the goal between neighbouring probes that both ran, between
    /// probes[jumpAt] and probes[jumpAt + 1]; NaN when no two neighbours ran.
    double largestJump = 0;
    std::size_t jumpAt = 0;
};

/// Every point calculated, in order, the search's best and the design reported.
struct OptimiseResult {
    std::vector<StudyRow> evaluations; ///< the search's points, in order
    /// The search's best by its own figures (the best of all evaluations); nothing when no
    /// point had the goal's figure. Analyse: biased in the goal's favour by that choice.
    std::optional<std::size_t> best;
    /// Analyse: the finalists' fresh evaluations, best first; the first is the result.
    std::vector<OptimiseFinalist> finalists;
    std::uint64_t freshSeed = 0;       ///< Analyse: the fresh evaluations' seed
    long long finalRays = 0;           ///< Analyse: the fresh evaluations' rays; Sweep: 0
    std::vector<ParameterSteps> steps; ///< Sweep: about the best, one per varied parameter
    bool stopped = false;              ///< `stop` ended the search before its budget

    /// The design reported with its figures: the first finalist's fresh evaluation (Analyse),
    /// the search's best (Sweep); nullptr when there is none.
    const StudyRow* Reported() const;
    /// The search's own evaluation of the reported design; nullptr when there is none.
    const StudyRow* ReportedSearch() const;
};

/// The goal's value at a point that ran: the rods' share in percent, the cv, the first rod's
/// watts or its radial focal length in cm; NaN when the point lacks the figure.
double GoalValue(OptimiseGoal goal, const StudyRow& row);

/// The goal as a loss in [0, 1], smaller better, for MinimiseInBox: the share lost,
/// 1 - share / 100; cv / (1 + cv); for the watts and the focal length v, 1 / (1 + |v| / s)
/// with s = 100 W or 10 cm, which puts most designs between 0.01 and 0.5, well below the 1 of
/// an infeasible point, and tells them apart by the relative change of v. A point that did not
/// run, or lacks the figure, scores 1.
double GoalLoss(OptimiseGoal goal, const StudyRow& row);

/// The goal's 95% half-width at a point that ran, in its unit; NaN when the row lacks it.
double GoalHalfWidth(OptimiseGoal goal, const StudyRow& row);

/// The goal and its value at `row`, for reports: "maximise rod: 76.44 %", "minimise cv (of the
/// arrival by angle): 0.465", "maximise rod-w: 764.4 W", "maximise focal-radial: 27.9 cm".
std::string GoalText(OptimiseGoal goal, const StudyRow& row);

/// The goal's value at `row` with its 95% half-width and unit, both to the decimals of the
/// half-width's second significant digit (whole units at least): "20.657 ± 0.030 %"; without
/// a half-width (the sweep, the cv) the value to six significant digits: "0.465732".
std::string GoalEstimateText(OptimiseGoal goal, const StudyRow& row);

/// Why the runs of `setup` cannot give the figure of `goal` (a sentence), or empty. For a goal
/// that needs watts the base design (the scene or the cavity as given) is run with one block
/// of rays and its figures read; empty when it has the figure, and when it does not run (the
/// search's points that lack the figure are then infeasible).
std::string GoalProblem(const StudySetup& setup, OptimiseGoal goal);

/// Where the search begins: each parameter's base text (or analysis option) as a number,
/// clamped into its range (the range's middle when the text is not a number).
std::vector<double> StartOf(const StudySetup& setup, const std::vector<ParameterRange>& box);

/// The offsets of the sweep's probes about its best design, as shares of each range's width:
/// 0.0001, 0.001 and 0.01, each taken either side.
const std::vector<double>& StepOffsets();

/// The rays of each finalist's fresh evaluation unless given: 20 times the search's rays, at
/// least 1,000,000.
long long DefaultFinalRays(const AnalysisOptions& search);

/// The seed of the fresh evaluations for a search seeded with `seed`: FreshSeed's, cut to 53
/// bits, so that a JSON number carries it and `analyse --seed` takes it.
std::uint64_t OptimiseFreshSeed(std::uint64_t seed);

/// Searches the box for the best design, starting from the base cavity. A point the setup
/// refuses, or that lacks the goal's figure, is infeasible: it is recorded but never the best.
/// Each point's values are MakeValue's, so its texts reproduce it exactly. Analyse runs every
/// point with the same seed (common random numbers: the goal changes only with the design, not
/// with the noise) on setup.analysis.threads threads, then evaluates the search's best
/// `finalists` distinct designs again with OptimiseFreshSeed and the final rays (no target
/// error): the best on those fresh figures is the result, free of the search's choice of its
/// luckiest point. The sweep, which has no seed, has its best probed at StepOffsets() along
/// each parameter instead.
OptimiseResult OptimiseDesign(const StudySetup& setup, const OptimiseSettings& settings);
