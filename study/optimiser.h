#pragma once

// The best design in a box of parameters: the cavity points of a study, searched by
// MinimiseInBox instead of laid out on a grid.

#include "study/box_minimiser.h"
#include "study/study_grid.h"
#include "study/study_model.h"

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
    int evaluations = 200; ///< the most points calculated
    /// Called after each point with the number done and the budget.
    std::function<void(int done, int budget)> progress;
};

/// Every point calculated, in order, and the best.
struct OptimiseResult {
    std::vector<StudyRow> evaluations;
    std::optional<std::size_t> best; ///< a point that ran; nothing when none did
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

/// The goal and its value at `row`, for reports: "maximise rod: 76.44 %", "minimise cv (of the
/// arrival by angle): 0.465", "maximise rod-w: 764.4 W", "maximise focal-radial: 27.9 cm".
std::string GoalText(OptimiseGoal goal, const StudyRow& row);

/// Why the runs of `setup` cannot give the figure of `goal` (a sentence), or empty. For a goal
/// that needs watts the base design (the scene or the cavity as given) is run with one block
/// of rays and its figures read; empty when it has the figure, and when it does not run (the
/// search's points that lack the figure are then infeasible).
std::string GoalProblem(const StudySetup& setup, OptimiseGoal goal);

/// Where the search begins: each parameter's base text (or analysis option) as a number,
/// clamped into its range (the range's middle when the text is not a number).
std::vector<double> StartOf(const StudySetup& setup, const std::vector<ParameterRange>& box);

/// Searches the box for the best design, starting from the base cavity. A point the setup
/// refuses, or that lacks the goal's figure, is infeasible: it is recorded but never the best.
/// Each point's values are MakeValue's, so its texts reproduce it exactly. Analyse runs every
/// point with the same seed (common random numbers: the goal changes only with the design, not
/// with the noise) on setup.analysis.threads threads.
OptimiseResult OptimiseDesign(const StudySetup& setup, const OptimiseSettings& settings);
