#pragma once

// Minimises a loss over a box without derivatives, for objectives that are piecewise
// constant (a fixed fan of rays changes its count in steps) and undefined in places (a cavity
// the setup refuses). With NLopt:
//   1. the start point;
//   2. DIRECT-L (NLOPT_GN_DIRECT_L), a deterministic global search that divides the box into
//      ever smaller rectangles and needs no slope, for two thirds of the budget: a local
//      method alone stalls on the first flat step it meets;
//   3. Subplex (NLOPT_LN_SBPLX) from the best point so far, a local polish that copes with
//      steps and noise better than a model-based method (BOBYQA) does;
//   4. DIRECT-L again for whatever budget is left (its earlier points are remembered, not
//      recalculated).
// The result is the best of all evaluations. An infeasible point scores the worst loss, 1,
// and is never the result.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/// The loss at `x`: a number in [0, 1], smaller is better; nothing when `x` is infeasible.
using BoxLoss = std::function<std::optional<double>(const std::vector<double>& x)>;

/// The box and where to begin.
struct BoxSearch {
    std::vector<double> low;   ///< low[k] <= high[k]; equal bounds hold that coordinate fixed
    std::vector<double> high;  ///< same size as low
    std::vector<double> start; ///< the first point evaluated (clamped into the box)
    int budget = 200;          ///< the most evaluations (distinct points), at least 1
    /// Called after each evaluation with the number done so far and the budget.
    std::function<void(int done, int budget)> progress;
};

/// One evaluated point.
struct BoxEvaluation {
    std::vector<double> x;
    std::optional<double> loss; ///< nothing: infeasible
};

/// Every evaluation, in order, and the best one.
struct BoxResult {
    std::vector<BoxEvaluation> evaluations;
    /// The feasible evaluation with the smallest loss (the first of equals); nothing when
    /// every point was infeasible.
    std::optional<std::size_t> best;
};

/// The method in one line, for reports.
const char* BoxMethod();

/// Minimises `loss` over the box as described above; `loss` is called once per distinct
/// point, always inside the box.
BoxResult MinimiseInBox(const BoxSearch& search, const BoxLoss& loss);
