#pragma once

// The search for a free-form wall: the curve's control values vary in a box about a start
// (a fit to the best ellipse, say), every design that breaks the rules is infeasible, and each
// feasible design is traced with the same seed (common random numbers, so that the goal
// changes only with the design). The finalists of the search are traced again with a fresh
// seed and more rays, and the figure reported is that fresh one, not the search's.

#include "analysis/analysis.h"
#include "study/free_form_wall.h"

#include <functional>
#include <optional>
#include <vector>

/// What to search and how.
struct WallSearchSettings {
    Scene scene;         ///< the lamps, rods and tubes; its wall is replaced
    FreeFormCurve start; ///< where the search begins; its terms are the ones varied
    WallRules rules;
    int facets = 720;   ///< the polygon's facets
    double span = 0.15; ///< each control value varies by +-span x c_0 about its start
    int evaluations = 200;
    long long rays = 50'000;         ///< rays of each evaluation
    std::uint64_t seed = 1;          ///< the search's seed
    int finalists = 3;               ///< the best designs traced again
    long long finalRays = 1'000'000; ///< rays of each finalist's fresh evaluation
    int threads = 0;                 ///< 0: one per core
    /// Called after each evaluation with the number done and the budget.
    std::function<void(int done, int budget)> progress;
};

/// One design traced.
struct WallDesign {
    FreeFormCurve curve;
    Estimate rod;       ///< the rods' share of the emitted power
    std::string broken; ///< the rule it breaks; empty when kept (then rod is set)
};

/// The search's outcome.
struct WallSearchResult {
    std::vector<WallDesign> evaluated; ///< every design of the search, in order
    /// The finalists' fresh evaluations, best first: the first is the result.
    std::vector<WallDesign> finalists;
    std::uint64_t freshSeed = 0; ///< the seed of the fresh evaluations
};

/// The search for the best ellipse under the same rules: semi-axes a >= b in [low, high], the
/// scene's first lamp at the focus (+c, 0) and its first rod at (-c, 0) (c = sqrt(a^2 - b^2)).
struct EllipseSearchSettings {
    Scene scene; ///< its first lamp and rod are moved to the foci
    WallRules rules;
    double low[2] = {0, 0};  ///< a, b
    double high[2] = {0, 0}; ///< a, b
    int evaluations = 200;
    long long rays = 50'000;
    std::uint64_t seed = 1;
    int finalists = 3;
    long long finalRays = 1'000'000;
    int threads = 0;
    std::function<void(int done, int budget)> progress;
};

/// One ellipse traced.
struct EllipseDesign {
    double a = 0;
    double b = 0;
    Estimate rod;
    std::string broken;
};

/// The ellipse search's outcome: its designs and its finalists' fresh evaluations, best first.
struct EllipseSearchResult {
    std::vector<EllipseDesign> evaluated;
    std::vector<EllipseDesign> finalists;
    std::uint64_t freshSeed = 0;
};

/// The scene of `base` with the ellipse a, b as its wall and its first lamp and rod at the foci.
Scene EllipseScene(const Scene& base, double a, double b);

/// Searches the ellipses as `settings` say.
EllipseSearchResult SearchEllipse(const EllipseSearchSettings& settings);

/// The seed of the fresh evaluations for a search seeded with `seed`.
std::uint64_t FreshSeed(std::uint64_t seed);

/// Searches as `settings` say; throws ProblemError when the start itself breaks the rules.
WallSearchResult SearchWall(const WallSearchSettings& settings);
