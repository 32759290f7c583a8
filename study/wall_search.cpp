#include "study/wall_search.h"

#include "analysis/rng.h"
#include "numbers/text_number.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

// The goal's figure as a loss in [0, 1], smaller better: the share lost; 1 / (1 + W / 100 W);
// cv / (1 + cv).
double GoalLoss(WallGoal goal, double value) {
    switch (goal) {
    case WallGoal::Rod:
        return 1 - value;
    case WallGoal::RodW:
        return 1 / (1 + std::max(value, 0.0) / 100);
    case WallGoal::Cv:
        return value / (1 + value);
    }
    return 1;
}

// The places of every lamp, then every rod.
std::vector<Point2> PlacesOf(const Scene& scene) {
    std::vector<Point2> places;
    for (const LampSpec& l : scene.lamps) {
        places.push_back({l.x, l.y});
    }
    for (const RodSpec& r : scene.rods) {
        places.push_back({r.x, r.y});
    }
    return places;
}

void Place(Scene& scene, const std::vector<Point2>& places) {
    std::size_t k = 0;
    for (LampSpec& l : scene.lamps) {
        l.x = places[k].x;
        l.y = places[k++].y;
    }
    for (RodSpec& r : scene.rods) {
        r.x = places[k].x;
        r.y = places[k++].y;
    }
}

// Traces `scene` with `points` as what the rules check: sets the design's figures, or the rule
// it breaks.
template <typename Design>
void Trace(const DesignSearchSettings& s, const Scene& scene, const std::vector<Point2>& points,
           long long rays, std::uint64_t seed, Design& design) {
    design.broken = RuleBroken(scene, points, s.rules);
    if (!design.broken.empty()) {
        return;
    }
    AnalysisOptions options;
    options.rays = rays;
    options.seed = seed;
    options.threads = s.threads;
    try {
        const AnalysisResult result = AnalyseScene(scene, options);
        design.rod = result.fractions.rod;
        design.fates = result.fractions;
        if (const std::optional<Estimate> figure = WallGoalFigure(s.goal, result)) {
            design.figure = *figure;
        } else {
            design.broken = std::string("the analysis gives no ") + WallGoalOf(s.goal).name;
        }
    } catch (const ProblemError& e) {
        design.broken = e.what();
    }
}

// The search both kinds share: `make` turns the box's point into a design, `trace` traces it
// with the given rays and seed.
template <typename Result, typename Make, typename TraceDesign>
Result Search(const DesignSearchSettings& s, BoxSearch box, Make make, TraceDesign trace) {
    const auto began = std::chrono::steady_clock::now();
    Result result;
    const WallGoalInfo& goal = WallGoalOf(s.goal);
    std::optional<double> best;
    box.budget = s.evaluations;
    box.method = s.method;
    box.starts = s.starts;
    box.seed = s.seed;
    box.stop = s.stop;

    // Step: the search, every design traced with the search's seed
    const BoxResult searched = MinimiseInBox(box, [&](const std::vector<double>& x) {
        auto design = make(x);
        trace(design, s.rays, s.seed);
        result.evaluated.push_back(design);
        const double v = design.figure.value;
        if (design.broken.empty() && (!best || (goal.maximise ? v > *best : v < *best))) {
            best = v;
        }
        if (s.progress) {
            s.progress(static_cast<int>(result.evaluated.size()), s.evaluations, best);
        }
        return design.broken.empty() ? std::optional<double>(GoalLoss(s.goal, v)) : std::nullopt;
    });
    result.stopped = searched.stopped;

    // Step: the finalists (distinct designs, best of the search first), traced again with a
    // fresh seed and more rays
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < searched.evaluations.size(); ++i) {
        if (searched.evaluations[i].loss) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return *searched.evaluations[x].loss < *searched.evaluations[y].loss;
    });
    result.freshSeed = FreshSeed(s.seed);
    for (std::size_t k = 0; k < order.size() && static_cast<int>(k) < s.finalists; ++k) {
        auto design = make(searched.evaluations[order[k]].x);
        trace(design, s.finalRays, result.freshSeed);
        if (design.broken.empty()) {
            result.finalists.push_back(design);
        }
    }
    std::stable_sort(result.finalists.begin(), result.finalists.end(),
                     [&](const auto& x, const auto& y) {
                         return goal.maximise ? x.figure.value > y.figure.value
                                              : x.figure.value < y.figure.value;
                     });
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

// The control values as one vector: cosines, then sines.
std::vector<double> Values(const FreeFormCurve& c) {
    std::vector<double> x = c.cosines;
    x.insert(x.end(), c.sines.begin(), c.sines.end());
    return x;
}

} // namespace

const std::vector<WallGoalInfo>& WallGoals() {
    static const std::vector<WallGoalInfo> goals = {
        {WallGoal::Rod, "rod", true, ""},
        {WallGoal::RodW, "rod-w", true, "W"},
        {WallGoal::Cv, "cv", false, ""},
    };
    return goals;
}

const WallGoalInfo& WallGoalOf(WallGoal goal) {
    return WallGoals()[static_cast<std::size_t>(goal)];
}

std::optional<WallGoal> WallGoalNamed(std::string_view name) {
    for (const WallGoalInfo& g : WallGoals()) {
        if (name == g.name) {
            return g.goal;
        }
    }
    return std::nullopt;
}

std::optional<Estimate> WallGoalFigure(WallGoal goal, const AnalysisResult& result) {
    switch (goal) {
    case WallGoal::Rod:
        return result.fractions.rod;
    case WallGoal::RodW: {
        if (!result.power) {
            return std::nullopt;
        }
        // the rods' watts in all; their half-widths put together as independent
        Estimate sum;
        double variance = 0;
        for (const Estimate& w : result.power->rodsW) {
            sum.value += w.value;
            variance += w.halfWidth * w.halfWidth;
        }
        sum.halfWidth = std::sqrt(variance);
        return sum;
    }
    case WallGoal::Cv:
        return Estimate{result.uniformity.cv, result.uniformity.cvHalfWidth};
    }
    return std::nullopt;
}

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

Scene DesignScene(const Scene& base, const EllipseDesign& design) {
    Scene scene = EllipseScene(base, design.a, design.b);
    Place(scene, design.places);
    return scene;
}

Scene DesignScene(const Scene& base, const WallDesign& design, int facets) {
    Scene scene = base;
    scene.wall.shape = WallShape::Polygon;
    scene.wall.points = SampleCurve(design.curve, facets);
    Place(scene, design.places);
    return scene;
}

std::vector<Point2> EllipsePoints(double a, double b) {
    std::vector<Point2> points;
    for (int i = 0; i < 720; ++i) {
        const double t = 2 * std::numbers::pi * i / 720;
        points.push_back({a * std::cos(t), b * std::sin(t)});
    }
    return points;
}

EllipseSearchResult SearchEllipse(const EllipseSearchSettings& s) {
    const std::vector<Point2> start = PlacesOf(EllipseScene(s.scene, s.high[0], s.high[1]));
    BoxSearch box;
    box.low = {s.low[0], s.low[1]};
    box.high = {s.high[0], s.high[1]};
    box.start = {s.high[0], s.high[1]};
    if (s.moveBodies) {
        // each body's x along the axis, anywhere in the widest ellipse
        for (const Point2& p : start) {
            box.low.push_back(-s.high[0]);
            box.high.push_back(s.high[0]);
            box.start.push_back(p.x);
        }
    }
    const auto make = [&](const std::vector<double>& x) {
        EllipseDesign design{x[0], x[1], PlacesOf(EllipseScene(s.scene, x[0], x[1])), {}, {},
                             {},   {}};
        for (std::size_t k = 2; k < x.size(); ++k) {
            design.places[k - 2] = {x[k], design.places[k - 2].y};
        }
        return design;
    };
    const auto trace = [&](EllipseDesign& design, long long rays, std::uint64_t seed) {
        if (!(design.a >= design.b)) {
            design.broken = "a is less than b";
            return;
        }
        Trace(s, DesignScene(s.scene, design), EllipsePoints(design.a, design.b), rays, seed,
              design);
    };
    return Search<EllipseSearchResult>(s, box, make, trace);
}

std::uint64_t FreshSeed(std::uint64_t seed) {
    // 53 bits: a JSON number carries it exactly, and `analyse --seed` takes it
    return MixBits(seed ^ 0x5EED0F1E5EA5C4ULL) >> 11;
}

FreeFormCurve FitInside(double a, double b, int terms, bool symmetric, const WallRules& rules) {
    FreeFormCurve curve = FitEllipse(a, b, 0, terms, symmetric);
    double over = 0;
    for (const Point2& p : SampleCurve(curve, 4096)) {
        over = std::max({over, rules.halfWidth ? std::fabs(p.x) - *rules.halfWidth : 0.0,
                         rules.halfHeight ? std::fabs(p.y) - *rules.halfHeight : 0.0});
    }
    if (over > 0) {
        // a uniform pull inwards by the overshoot and a margin of a few ulps of the size
        curve.cosines.front() -= over + 1e-12 * curve.cosines.front();
    }
    return curve;
}

WallSearchResult SearchWall(const WallSearchSettings& s) {
    // Step: the start must keep the rules and give the goal's figure
    const std::vector<Point2> places = PlacesOf(s.scene);
    WallDesign first{s.start, places, {}, {}, {}, {}};
    Trace(s, DesignScene(s.scene, first, s.facets), SampleCurve(s.start, s.facets), 2'000, s.seed,
          first);
    if (!first.broken.empty()) {
        throw ProblemError(ProblemKind::Range,
                           "the starting wall breaks the rules: " + first.broken);
    }

    // Step: the box, the control values +-span x c_0 about the start, and the bodies' places
    BoxSearch box;
    box.start = Values(s.start);
    const double reach = s.span * s.start.cosines.front();
    for (double v : box.start) {
        box.low.push_back(v - reach);
        box.high.push_back(v + reach);
    }
    if (s.moveBodies) {
        for (const Point2& p : places) {
            for (double v : s.start.Symmetric() ? std::vector{p.x} : std::vector{p.x, p.y}) {
                box.start.push_back(v);
                box.low.push_back(v - reach);
                box.high.push_back(v + reach);
            }
        }
    }
    const std::size_t n = s.start.cosines.size();
    const std::size_t values = n + s.start.sines.size();
    const auto make = [&](const std::vector<double>& x) {
        WallDesign design{s.start, places, {}, {}, {}, {}};
        std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n),
                  design.curve.cosines.begin());
        std::copy(x.begin() + static_cast<std::ptrdiff_t>(n),
                  x.begin() + static_cast<std::ptrdiff_t>(values), design.curve.sines.begin());
        const std::size_t per = s.start.Symmetric() ? 1 : 2;
        for (std::size_t k = values, i = 0; k < x.size(); k += per, ++i) {
            design.places[i] = {x[k], per == 2 ? x[k + 1] : design.places[i].y};
        }
        return design;
    };
    const auto trace = [&](WallDesign& design, long long rays, std::uint64_t seed) {
        Trace(s, DesignScene(s.scene, design, s.facets), SampleCurve(design.curve, s.facets), rays,
              seed, design);
    };
    return Search<WallSearchResult>(s, box, make, trace);
}
