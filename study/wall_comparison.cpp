#include "study/wall_comparison.h"

#include "scene/validate_spectra.h"

#include <chrono>
#include <cmath>

WallRules ComparisonRules(const WallComparisonSettings& s) {
    WallRules rules;
    rules.gap = s.gap;
    if (s.box) {
        rules.halfWidth = s.box->first;
        rules.halfHeight = s.box->second;
        return rules;
    }
    if (!s.boxFromWall) {
        return rules;
    }
    const WallSpec& wall = s.scene.wall;
    switch (wall.shape) {
    case WallShape::Ellipse:
    case WallShape::Oval:
        rules.halfWidth = wall.a;
        rules.halfHeight = wall.b;
        return rules;
    case WallShape::Polygon: {
        double x = 0;
        double y = 0;
        for (const Point2& p : wall.points) {
            x = std::max(x, std::fabs(p.x));
            y = std::max(y, std::fabs(p.y));
        }
        rules.halfWidth = x;
        rules.halfHeight = y;
        return rules;
    }
    default:
        throw ProblemError(ProblemKind::Input, std::string("the scene's wall (") +
                                                   WallShapeName(wall.shape) +
                                                   ") gives no box: give one, or none");
    }
}

WallComparison CompareWalls(const WallComparisonSettings& s) {
    using Clock = std::chrono::steady_clock;
    // Step: the scene, the goal and the rules
    if (s.scene.lamps.empty() || s.scene.rods.empty()) {
        throw ProblemError(ProblemKind::Input, "the scene needs a lamp and a rod");
    }
    if (s.goal == WallGoal::RodW && !HasElectricalPower(s.scene)) {
        throw ProblemError(ProblemKind::Input,
                           "the watts in the rods need lamps with electrical powers in the scene");
    }
    WallComparison result;
    result.rules = ComparisonRules(s);
    const WallRules& rules = result.rules;

    // Step: what both searches share; the time bound's first half for the ellipses
    const Clock::time_point began = Clock::now();
    const auto stopAt = [&](double share) {
        return [&s, began, share]() {
            return (s.stop && s.stop()) ||
                   (s.seconds &&
                    Clock::now() - began > std::chrono::duration<double>(*s.seconds * share));
        };
    };
    DesignSearchSettings common;
    common.scene = s.scene;
    common.rules = rules;
    common.goal = s.goal;
    common.moveBodies = s.moveBodies;
    common.method = s.method;
    common.starts = s.starts;
    common.evaluations = s.evaluations;
    common.rays = s.rays;
    common.seed = s.seed;
    common.finalists = s.finalists;
    common.finalRays = s.finalRays;
    common.threads = s.threads;
    const auto progress = [&s](const char* search) {
        return [&s, search](int done, int budget, std::optional<double>) {
            if (s.progress) {
                s.progress(search, done, budget);
            }
        };
    };

    // Step: the best ellipse, from the box's widest (a = b = the box's half-height at most)
    // down to half of it
    EllipseSearchSettings ellipse;
    static_cast<DesignSearchSettings&>(ellipse) = common;
    const double wideA = rules.halfWidth.value_or(1.5 * std::max(s.scene.wall.a, 1e-9));
    const double wideB = rules.halfHeight.value_or(1.5 * std::max(s.scene.wall.b, 1e-9));
    ellipse.high[0] = wideA;
    ellipse.high[1] = std::min(wideA, wideB);
    ellipse.low[0] = 0.5 * ellipse.high[0];
    ellipse.low[1] = 0.5 * ellipse.high[1];
    ellipse.stop = stopAt(0.5);
    ellipse.progress = progress("ellipse");
    result.ellipses = SearchEllipse(ellipse);
    if (result.ellipses.finalists.empty()) {
        throw ProblemError(ProblemKind::Range,
                           "no ellipse kept the rules (" +
                               std::to_string(result.ellipses.evaluated.size()) +
                               " tried): loosen the gap or the box");
    }
    const EllipseDesign& bestEllipse = result.ellipses.finalists.front();
    result.ellipseScene = DesignScene(s.scene, bestEllipse);

    // Step: the free form, fitted to the best ellipse with the bodies where it has them
    WallSearchSettings wall;
    static_cast<DesignSearchSettings&>(wall) = common;
    wall.scene = result.ellipseScene;
    wall.start = FitInside(bestEllipse.a, bestEllipse.b, s.terms, !s.asymmetric, rules);
    wall.facets = s.facets;
    wall.span = s.span;
    wall.stop = stopAt(1.0);
    wall.progress = progress("free-form");
    result.walls = SearchWall(wall);
    if (result.walls.finalists.empty()) {
        throw ProblemError(ProblemKind::Range, "no free-form wall kept the rules");
    }
    const WallDesign& bestWall = result.walls.finalists.front();
    result.wallScene = DesignScene(result.ellipseScene, bestWall, s.facets);
    result.gain = {bestWall.figure.value - bestEllipse.figure.value,
                   std::hypot(bestWall.figure.halfWidth, bestEllipse.figure.halfWidth)};
    result.stopped = result.ellipses.stopped || result.walls.stopped;
    return result;
}
