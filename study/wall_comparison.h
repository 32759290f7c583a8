#pragma once

// A free-form wall against the best ellipse: both searched under the same rules with the same
// budget, the ellipse first, the free form then started from a fit to it, and the gain of the
// one over the other from their fresh traces.

#include "study/wall_search.h"

#include <functional>
#include <optional>

/// What to compare and how.
struct WallComparisonSettings {
    Scene scene; ///< the lamps, rods, tubes, height and reflectances
    WallGoal goal = WallGoal::Rod;
    double gap = 0.5;
    /// The box |x| <= first, |y| <= second; nothing: the scene's wall's own box when
    /// `boxFromWall`, else no box.
    std::optional<std::pair<double, double>> box;
    bool boxFromWall = true;
    int terms = 8;
    bool asymmetric = false;
    int facets = 720;
    double span = 0.25;
    bool moveBodies = false;
    BoxMethodKind method = BoxMethodKind::GlobalThenLocal;
    int starts = 3;
    int evaluations = 2000; ///< of each search
    long long rays = 50'000;
    long long finalRays = 2'000'000;
    int finalists = 3;
    std::uint64_t seed = 1;
    int threads = 0;
    std::optional<double> seconds; ///< both searches together stop after this time
    std::function<bool()> stop;    ///< asked before each design (Ctrl-C)
    /// Called after each design: the search ("ellipse", "free-form"), the designs done and the
    /// budget.
    std::function<void(const char* search, int done, int budget)> progress;
};

/// The outcome of both searches.
struct WallComparison {
    WallRules rules;
    EllipseSearchResult ellipses;
    WallSearchResult walls;
    Scene ellipseScene; ///< the best ellipse's scene
    Scene wallScene;    ///< the best free form's scene, its wall the polygon traced
    /// The free form's figure less the ellipse's; the half-width the two put together as of
    /// independent estimates (both use the same fresh seed, so the true one is, if anything,
    /// smaller).
    Estimate gain;
    bool stopped = false; ///< the time bound or `stop` ended a search early
};

/// The rules of `settings`: its gap and its box (or the scene's wall's). Throws ProblemError
/// when the box must come from a wall that gives none.
WallRules ComparisonRules(const WallComparisonSettings& settings);

/// Runs both searches. Throws ProblemError (Input) for a scene without a lamp or a rod, or a
/// goal whose figure the scene cannot give; (Range) when no ellipse or no free form keeps the
/// rules.
WallComparison CompareWalls(const WallComparisonSettings& settings);
