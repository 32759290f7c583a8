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
//
// Or, with BoxMethodKind::Multistart, Subplex alone from the start and from further starts
// drawn about it (each a share of the budget): for a smooth loss near a good start (a shape
// fitted to the best ellipse) the global stage spends its evaluations on far corners.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// The loss at `x`: a number in [0, 1], smaller is better; nothing when `x` is infeasible.
using BoxLoss = std::function<std::optional<double>(const std::vector<double>& x)>;

/// How the box is searched.
enum class BoxMethodKind {
    GlobalThenLocal, ///< DIRECT-L, Subplex from its best, DIRECT-L again
    Multistart,      ///< Subplex from the start and from starts drawn about it
};

/// The box and where to begin.
struct BoxSearch {
    std::vector<double> low;   ///< low[k] <= high[k]; equal bounds hold that coordinate fixed
    std::vector<double> high;  ///< same size as low
    std::vector<double> start; ///< the first point evaluated (clamped into the box)
    int budget = 200;          ///< the most evaluations (distinct points), at least 1
    /// Called after each evaluation with the number done so far and the budget.
    std::function<void(int done, int budget)> progress;
    BoxMethodKind method = BoxMethodKind::GlobalThenLocal;
    /// Multistart: the starts in all (the first is `start`; the others are drawn from `seed`
    /// within a quarter of the box about it).
    int starts = 1;
    std::uint64_t seed = 1;
    /// Asked before each new evaluation: true stops the search there (a time bound, Ctrl-C).
    std::function<bool()> stop;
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
    bool stopped = false; ///< `stop` ended the search before its budget
};

/// The method in one line, for reports.
const char* BoxMethod(BoxMethodKind kind = BoxMethodKind::GlobalThenLocal);

/// Minimises `loss` over the box as described above; `loss` is called once per distinct
/// point, always inside the box.
BoxResult MinimiseInBox(const BoxSearch& search, const BoxLoss& loss);
