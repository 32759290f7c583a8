#pragma once

// The best design in a box of parameters: the cavity points of a study, searched by
// MinimiseInBox instead of laid out on a grid.

#include "study/box_minimiser.h"
#include "study/study_grid.h"
#include "study/study_model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// What makes a design better.
enum class OptimiseGoal {
    MaximiseRod, ///< the rod's share of the emitted power
    MinimiseCv,  ///< Analyse: the coefficient of variation of the rod's absorption map
};

/// The goal's name on the command line ("rod", "cv").
const char* GoalName(OptimiseGoal goal);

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

/// The goal's value at a point that ran: the rod's share in percent, or the map's cv.
double GoalValue(OptimiseGoal goal, const StudyRow& row);

/// The goal as a loss in [0, 1], smaller better: the rod's share lost, 1 - share / 100, or
/// cv / (1 + cv). Infeasible points score 1.
double GoalLoss(OptimiseGoal goal, const StudyRow& row);

/// Where the search begins: each parameter's base text (or analysis option) as a number,
/// clamped into its range (the range's middle when the text is not a number).
std::vector<double> StartOf(const StudySetup& setup, const std::vector<ParameterRange>& box);

/// Searches the box for the best design, starting from the base cavity. A point the setup
/// refuses is infeasible: it is recorded but never the best. Each point's values are
/// MakeValue's, so its texts reproduce it exactly. Analyse runs every point with the same
/// seed (common random numbers: the goal changes only with the design, not with the noise)
/// on setup.analysis.threads threads.
OptimiseResult OptimiseDesign(const StudySetup& setup, const OptimiseSettings& settings);
