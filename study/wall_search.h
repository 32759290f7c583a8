#pragma once

// The search for a wall: a free-form curve's control values (and, as an option, the bodies'
// places) vary in a box about a start (a fit to the best ellipse, say), or an ellipse's
// semi-axes do. Every design that breaks the rules is infeasible, and each feasible design is
// traced with the same seed (common random numbers, so that the goal changes only with the
// design). The finalists of the search are traced again with a fresh seed and more rays, and
// the figure reported is that fresh one, not the search's.

#include "analysis/analysis.h"
#include "study/box_minimiser.h"
#include "study/free_form_wall.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

/// What makes a wall better.
enum class WallGoal {
    Rod,  ///< the rods' share of the emitted power
    RodW, ///< the power absorbed in the rods, W (lamps with electrical powers)
    Cv,   ///< the first rod's cv: of its absorption map, or of its arrival by angle (black)
};

/// One goal: its name on the command line, its direction and its unit.
struct WallGoalInfo {
    WallGoal goal;
    const char* name; ///< "rod", "rod-w", "cv"
    bool maximise;
    const char* unit; ///< "", "W", ""
};

/// Every goal, in WallGoal's order.
const std::vector<WallGoalInfo>& WallGoals();

/// The goal's entry of WallGoals().
const WallGoalInfo& WallGoalOf(WallGoal goal);

/// The goal named `name` ("rod", "rod-w", "cv"), if any.
std::optional<WallGoal> WallGoalNamed(std::string_view name);

/// The goal's figure in `result`; nothing when the analysis lacks it (no watts).
std::optional<Estimate> WallGoalFigure(WallGoal goal, const AnalysisResult& result);

/// What the two searches share: the scene, the rules, the goal and the budget.
struct DesignSearchSettings {
    Scene scene; ///< the lamps, rods and tubes; its wall is replaced
    WallRules rules;
    WallGoal goal = WallGoal::Rod;
    /// The bodies (every lamp and rod) move too: their x, and their y when the curve is not
    /// symmetric, within the search's box.
    bool moveBodies = false;
    BoxMethodKind method = BoxMethodKind::Multistart;
    int starts = 3;                  ///< Multistart: the starts in all
    int evaluations = 200;           ///< the most designs traced by the search
    long long rays = 50'000;         ///< rays of each evaluation
    std::uint64_t seed = 1;          ///< the search's seed
    int finalists = 3;               ///< the best designs traced again
    long long finalRays = 1'000'000; ///< rays of each finalist's fresh evaluation
    int threads = 0;                 ///< of each evaluation; 0: one per core
    /// Asked before each new design: true ends the search there (a time bound, Ctrl-C); the
    /// finalists are still traced again.
    std::function<bool()> stop;
    /// Called after each design with the number done, the budget and the best figure so far
    /// (of the search's seed), when any design kept the rules.
    std::function<void(int done, int budget, std::optional<double> best)> progress;
};

/// The free-form search.
struct WallSearchSettings : DesignSearchSettings {
    FreeFormCurve start; ///< where the search begins; its terms are the ones varied
    int facets = 720;    ///< the polygon's facets
    double span = 0.15;  ///< each value varies by +-span x c_0 about its start
};

/// One free-form design traced.
struct WallDesign {
    FreeFormCurve curve;
    std::vector<Point2> places; ///< the lamps', then the rods' centres
    Estimate figure;            ///< the goal's figure
    Estimate rod;               ///< the rods' share of the emitted power
    PowerFractions fates;       ///< where the emitted power ends
    std::string broken;         ///< the rule it breaks; empty when kept (then the figures are set)
};

/// The free-form search's outcome.
struct WallSearchResult {
    std::vector<WallDesign> evaluated; ///< every design of the search, in order
    /// The finalists' fresh evaluations, best first: the first is the result.
    std::vector<WallDesign> finalists;
    std::uint64_t freshSeed = 0; ///< the seed of the fresh evaluations
    bool stopped = false;        ///< `stop` ended the search before its budget
    double seconds = 0;          ///< the search's and the finalists' time
};

/// The search for the best ellipse under the same rules: semi-axes a >= b in [low, high], the
/// scene's first lamp at the focus (+c, 0) and its first rod at (-c, 0) (c = sqrt(a^2 - b^2)),
/// or, with moveBodies, every lamp and rod free along the x axis.
struct EllipseSearchSettings : DesignSearchSettings {
    double low[2] = {0, 0};  ///< a, b
    double high[2] = {0, 0}; ///< a, b
};

/// One ellipse traced.
struct EllipseDesign {
    double a = 0;
    double b = 0;
    std::vector<Point2> places; ///< the lamps', then the rods' centres
    Estimate figure;
    Estimate rod;
    PowerFractions fates;
    std::string broken;
};

/// The ellipse search's outcome: its designs and its finalists' fresh evaluations, best first.
struct EllipseSearchResult {
    std::vector<EllipseDesign> evaluated;
    std::vector<EllipseDesign> finalists;
    std::uint64_t freshSeed = 0;
    bool stopped = false;
    double seconds = 0;
};

/// How many of `designs` broke the rules.
template <typename Design> int CountBroken(const std::vector<Design>& designs) {
    int broken = 0;
    for (const Design& d : designs) {
        broken += d.broken.empty() ? 0 : 1;
    }
    return broken;
}

/// The goal's figure of each of `designs` in order; nothing for a design that broke the rules.
template <typename Design>
std::vector<std::optional<double>> DesignFigures(const std::vector<Design>& designs) {
    std::vector<std::optional<double>> figures;
    for (const Design& d : designs) {
        figures.push_back(d.broken.empty() ? std::optional(d.figure.value) : std::nullopt);
    }
    return figures;
}

/// The scene of `base` with the ellipse a, b as its wall and its first lamp and rod at the foci.
Scene EllipseScene(const Scene& base, double a, double b);

/// The scene of `base` with the design's ellipse and places.
Scene DesignScene(const Scene& base, const EllipseDesign& design);

/// The scene of `base` with the design's curve, sampled into `facets` facets, and its places.
Scene DesignScene(const Scene& base, const WallDesign& design, int facets);

/// The polygon of the ellipse a, b about the origin that the rules check: 720 vertices at
/// equal angles, on the ellipse (its chords lie inside it, so the gaps it shows are the least).
std::vector<Point2> EllipsePoints(double a, double b);

/// Searches the ellipses as `settings` say.
EllipseSearchResult SearchEllipse(const EllipseSearchSettings& settings);

/// The seed of the fresh evaluations for a search seeded with `seed` (below 2^53).
std::uint64_t FreshSeed(std::uint64_t seed);

/// The curve fitted to the ellipse a, b (K `terms`) about the origin, pulled in where it
/// overshoots the box of `rules` (a fit of few terms can, by a little).
FreeFormCurve FitInside(double a, double b, int terms, bool symmetric, const WallRules& rules);

/// Searches as `settings` say; throws ProblemError when the start itself breaks the rules or
/// the goal's figure is not there (watts without electrical powers).
WallSearchResult SearchWall(const WallSearchSettings& settings);
