#include "study/free_form_wall.h"

#include "numbers/text_number.h"
#include "scene/polygon_check.h"
#include "scene/wall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double FreeFormCurve::RadiusAt(double theta) const {
    double r = cosines.empty() ? 0 : cosines[0];
    for (std::size_t k = 1; k < cosines.size(); ++k) {
        const double kt = static_cast<double>(k) * theta;
        r += cosines[k] * std::cos(kt);
        if (k - 1 < sines.size()) {
            r += sines[k - 1] * std::sin(kt);
        }
    }
    return r;
}

FreeFormCurve FitEllipse(double a, double b, double cx, int terms, bool symmetric) {
    // Step: the ellipse's radius about (cx, 0) at equal angles: the positive root of
    // ((cx + r cos t) / a)^2 + ((r sin t) / b)^2 = 1
    constexpr int kSamples = 4096;
    std::vector<double> radius(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * std::numbers::pi * i / kSamples;
        const double c = std::cos(t);
        const double s = std::sin(t);
        const double qa = c * c / (a * a) + s * s / (b * b);
        const double qb = 2 * cx * c / (a * a);
        const double qc = cx * cx / (a * a) - 1;
        radius[i] = (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
    }

    // Step: Fourier coefficients by the trapezoid rule, exact for a periodic sample
    FreeFormCurve curve;
    curve.centre = {cx, 0};
    curve.cosines.assign(static_cast<std::size_t>(terms) + 1, 0);
    if (!symmetric) {
        curve.sines.assign(static_cast<std::size_t>(terms), 0);
    }
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * std::numbers::pi * i / kSamples;
        curve.cosines[0] += radius[i] / kSamples;
        for (int k = 1; k <= terms; ++k) {
            curve.cosines[k] += 2 * radius[i] * std::cos(k * t) / kSamples;
            if (!symmetric) {
                curve.sines[k - 1] += 2 * radius[i] * std::sin(k * t) / kSamples;
            }
        }
    }
    return curve;
}

std::vector<Point2> SampleCurve(const FreeFormCurve& curve, int facets) {
    std::vector<Point2> points(static_cast<std::size_t>(facets));
    for (int i = 0; i < facets; ++i) {
        const double t = 2 * std::numbers::pi * i / facets;
        const double r = curve.RadiusAt(t);
        points[i] = {curve.centre.x + r * std::cos(t), curve.centre.y + r * std::sin(t)};
    }
    return points;
}

namespace {

std::string Text(double value) {
    return ShortestText(value);
}

// A body as the rules see it: a disc of its outermost radius.
struct Disc {
    std::string name;
    double x = 0;
    double y = 0;
    double radius = 0;
};

std::vector<Disc> Discs(const Scene& scene) {
    std::vector<Disc> discs;
    const auto outer = [&](BodyKind kind, std::size_t i, double radius) {
        for (const TubeSpec& tube : scene.tubes) {
            if (tube.around == kind && static_cast<std::size_t>(tube.body) == i) {
                radius = std::max(radius, tube.outer);
            }
        }
        return radius;
    };
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        const LampSpec& l = scene.lamps[i];
        discs.push_back(
            {"lamp " + std::to_string(i), l.x, l.y, outer(BodyKind::Lamp, i, l.radius)});
    }
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        const RodSpec& r = scene.rods[i];
        discs.push_back({"rod " + std::to_string(i), r.x, r.y, outer(BodyKind::Rod, i, r.radius)});
    }
    return discs;
}

} // namespace

std::string RuleBroken(const Scene& scene, const std::vector<Point2>& points,
                       const WallRules& rules) {
    // Step: a simple polygon inside the box
    for (const Point2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return "the wall has a point that is not finite";
        }
        if (rules.halfWidth && std::fabs(p.x) > *rules.halfWidth) {
            return "the wall reaches x = " + Text(p.x) +
                   ", outside |x| <= " + Text(*rules.halfWidth);
        }
        if (rules.halfHeight && std::fabs(p.y) > *rules.halfHeight) {
            return "the wall reaches y = " + Text(p.y) +
                   ", outside |y| <= " + Text(*rules.halfHeight);
        }
    }
    if (const Problems problems = PolygonProblems(points, "wall.points"); !problems.empty()) {
        return problems.front().message;
    }

    // Step: every body inside, clear of the wall and of each other by the gap
    WallSpec form;
    form.shape = WallShape::Polygon;
    form.points = points;
    const std::unique_ptr<Wall> wall = MakeWall(form);
    const std::vector<Disc> discs = Discs(scene);
    for (std::size_t i = 0; i < discs.size(); ++i) {
        const Disc& d = discs[i];
        if (!wall->Contains(d.x, d.y) || wall->Clearance(d.x, d.y) < d.radius + rules.gap) {
            return d.name + " is not inside the wall with a gap of " + Text(rules.gap);
        }
        for (std::size_t j = i + 1; j < discs.size(); ++j) {
            const Disc& e = discs[j];
            if (std::hypot(d.x - e.x, d.y - e.y) < d.radius + e.radius + rules.gap) {
                return d.name + " and " + e.name + " are closer than the gap of " + Text(rules.gap);
            }
        }
    }
    return {};
}
