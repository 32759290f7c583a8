#include "study/wall_search.h"

#include "analysis/rng.h"
#include "study/box_minimiser.h"

#include <algorithm>
#include <cmath>

namespace {

// The control values as one vector: cosines, then sines.
std::vector<double> Values(const FreeFormCurve& c) {
    std::vector<double> x = c.cosines;
    x.insert(x.end(), c.sines.begin(), c.sines.end());
    return x;
}

FreeFormCurve CurveOf(const FreeFormCurve& like, const std::vector<double>& x) {
    FreeFormCurve c = like;
    const std::size_t n = like.cosines.size();
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), c.cosines.begin());
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(n), x.end(), c.sines.begin());
    return c;
}

// Traces `curve` as the wall of `scene`; the rule it breaks instead, if any.
WallDesign Trace(const WallSearchSettings& s, const FreeFormCurve& curve, long long rays,
                 std::uint64_t seed) {
    WallDesign design{curve, {}, {}};
    const std::vector<Point2> points = SampleCurve(curve, s.facets);
    design.broken = RuleBroken(s.scene, points, s.rules);
    if (!design.broken.empty()) {
        return design;
    }
    Scene scene = s.scene;
    scene.wall.shape = WallShape::Polygon;
    scene.wall.points = points;
    AnalysisOptions options;
    options.rays = rays;
    options.seed = seed;
    options.threads = s.threads;
    try {
        design.rod = AnalyseScene(scene, options).fractions.rod;
    } catch (const ProblemError& e) {
        design.broken = e.what();
    }
    return design;
}

// The polygon of an ellipse, for the rules' checks: 720 vertices at equal angles.
std::vector<Point2> EllipsePoints(double a, double b) {
    std::vector<Point2> points;
    for (int i = 0; i < 720; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / 720;
        points.push_back({a * std::cos(t), b * std::sin(t)});
    }
    return points;
}

// Traces the ellipse a, b; the rule it breaks instead, if any.
EllipseDesign TraceEllipse(const EllipseSearchSettings& s, double a, double b, long long rays,
                           std::uint64_t seed) {
    EllipseDesign design{a, b, {}, {}};
    if (!(a >= b)) {
        design.broken = "a is less than b";
        return design;
    }
    const Scene scene = EllipseScene(s.scene, a, b);
    design.broken = RuleBroken(scene, EllipsePoints(a, b), s.rules);
    if (!design.broken.empty()) {
        return design;
    }
    AnalysisOptions options;
    options.rays = rays;
    options.seed = seed;
    options.threads = s.threads;
    try {
        design.rod = AnalyseScene(scene, options).fractions.rod;
    } catch (const ProblemError& e) {
        design.broken = e.what();
    }
    return design;
}

// The indices of the feasible evaluations, smallest loss first.
std::vector<std::size_t> Ranked(const BoxResult& searched) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < searched.evaluations.size(); ++i) {
        if (searched.evaluations[i].loss) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return *searched.evaluations[x].loss < *searched.evaluations[y].loss;
    });
    return order;
}

} // namespace

Scene EllipseScene(const Scene& base, double a, double b) {
    Scene scene = base;
    scene.wall.shape = WallShape::Ellipse;
    scene.wall.points.clear();
    scene.wall.a = a;
    scene.wall.b = b;
    const double c = std::sqrt(std::max(0.0, a * a - b * b));
    scene.lamps.front().x = c;
    scene.lamps.front().y = 0;
    scene.rods.front().x = -c;
    scene.rods.front().y = 0;
    return scene;
}

EllipseSearchResult SearchEllipse(const EllipseSearchSettings& s) {
    EllipseSearchResult result;
    BoxSearch box;
    box.low = {s.low[0], s.low[1]};
    box.high = {s.high[0], s.high[1]};
    box.start = {0.5 * (s.low[0] + s.high[0]), 0.5 * (s.low[1] + s.high[1])};
    box.budget = s.evaluations;
    box.progress = s.progress;
    const BoxResult searched = MinimiseInBox(box, [&](const std::vector<double>& x) {
        result.evaluated.push_back(TraceEllipse(s, x[0], x[1], s.rays, s.seed));
        const EllipseDesign& d = result.evaluated.back();
        return d.broken.empty() ? std::optional<double>(1 - d.rod.value) : std::nullopt;
    });
    result.freshSeed = FreshSeed(s.seed);
    const std::vector<std::size_t> order = Ranked(searched);
    for (std::size_t k = 0; k < order.size() && static_cast<int>(k) < s.finalists; ++k) {
        const std::vector<double>& x = searched.evaluations[order[k]].x;
        result.finalists.push_back(TraceEllipse(s, x[0], x[1], s.finalRays, result.freshSeed));
    }
    std::stable_sort(
        result.finalists.begin(), result.finalists.end(),
        [](const EllipseDesign& x, const EllipseDesign& y) { return x.rod.value > y.rod.value; });
    return result;
}

std::uint64_t FreshSeed(std::uint64_t seed) {
    return MixBits(seed ^ 0x5EED0F1E5EA5C4ULL);
}

WallSearchResult SearchWall(const WallSearchSettings& s) {
    WallSearchResult result;
    // Step: the start must keep the rules
    if (const std::string broken = RuleBroken(s.scene, SampleCurve(s.start, s.facets), s.rules);
        !broken.empty()) {
        throw ProblemError(ProblemKind::Range, "the starting wall breaks the rules: " + broken);
    }

    // Step: the search, every design traced with the search's seed
    BoxSearch box;
    box.start = Values(s.start);
    const double reach = s.span * s.start.cosines.front();
    for (double v : box.start) {
        box.low.push_back(v - reach);
        box.high.push_back(v + reach);
    }
    box.budget = s.evaluations;
    box.progress = s.progress;
    const BoxResult searched = MinimiseInBox(box, [&](const std::vector<double>& x) {
        result.evaluated.push_back(Trace(s, CurveOf(s.start, x), s.rays, s.seed));
        const WallDesign& d = result.evaluated.back();
        return d.broken.empty() ? std::optional<double>(1 - d.rod.value) : std::nullopt;
    });

    // Step: the finalists, traced again with a fresh seed and more rays
    const std::vector<std::size_t> order = Ranked(searched);
    result.freshSeed = FreshSeed(s.seed);
    for (std::size_t k = 0; k < order.size() && static_cast<int>(k) < s.finalists; ++k) {
        const FreeFormCurve curve = CurveOf(s.start, searched.evaluations[order[k]].x);
        result.finalists.push_back(Trace(s, curve, s.finalRays, result.freshSeed));
    }
    std::stable_sort(
        result.finalists.begin(), result.finalists.end(),
        [](const WallDesign& a, const WallDesign& b) { return a.rod.value > b.rod.value; });
    return result;
}
