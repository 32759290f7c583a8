#include "scene/walls/ellipse_foot.h"

#include <cmath>

namespace walls {

namespace {

// The length of (x, y), in the same steps at every scale (no rescaling inside).
double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Enough halvings to narrow any bracket of doubles to neighbouring values.
constexpr int kMaxHalvings = 2200;

// The distance equation of the point (y0, y1) >= 0, in the variable s = (t + b^2)/b^2 where
// t is the Lagrange multiplier: G(s) = (n0/(s + d))^2 + (z1/s)^2 - 1, with z = y/axis,
// n0 = (a/b)^2 z0 and d = (a/b)^2 - 1. The nearest point is at the root s > 0, the other
// local minimum at the larger root in (-d, 0). Near the major axis s is small and the nearest
// point's y is b z1 / s: bisecting in s (rather than t) finds it to full relative precision.
struct Equation {
    double n0;
    double z1;
    double d;

    double G(double s) const {
        const double u = n0 / (s + d);
        const double v = z1 / s;
        return u * u + v * v - 1;
    }
};

// The root of `eq` between `neg` (G < 0 there) and `pos` (G > 0 there, or a pole).
double Bisect(const Equation& eq, double neg, double pos) {
    for (int i = 0; i < kMaxHalvings; ++i) {
        const double mid = 0.5 * neg + 0.5 * pos;
        if (mid == neg || mid == pos) {
            break;
        }
        const double g = eq.G(mid);
        if (g < 0) {
            neg = mid;
        } else if (g > 0) {
            pos = mid;
        } else {
            return mid;
        }
    }
    return neg;
}

// The first-quadrant problem: the point (y0, y1) >= 0, semi-axes e0 >= e1 > 0.
struct Quadrant {
    double e0;
    double e1;
    double y0;
    double y1;

    double Z0() const { return y0 / e0; }
    double Z1() const { return y1 / e1; }
    double R0() const { return (e0 / e1) * (e0 / e1); }
    double D() const { return ((e0 - e1) / e1) * ((e0 + e1) / e1); }
    Equation Eq() const { return {R0() * Z0(), Z1(), D()}; }

    // The boundary point for the root s of Eq(), and its distance.
    EllipseFoot FootAt(double s) const {
        const Equation eq = Eq();
        EllipseFoot foot;
        foot.x = e0 * (eq.n0 / (s + eq.d));
        foot.y = e1 * (eq.z1 / s);
        foot.distance = Length(foot.x - y0, foot.y - y1);
        return foot;
    }
};

EllipseFoot NearestInQuadrant(const Quadrant& q) {
    EllipseFoot foot;
    if (q.y1 > 0) {
        if (q.y0 > 0) {
            const double z0 = q.Z0();
            const double z1 = q.Z1();
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0) {
                return {q.y0, q.y1, 0};
            }
            const Equation eq = q.Eq();
            // G(z1) >= 0 and G < 0 at 1 (inside) or at |(n0, z1)| (outside)
            const double neg = g < 0 ? 1.0 : Length(eq.n0, z1);
            return q.FootAt(Bisect(eq, neg, z1));
        }
        return {0, q.e1, std::abs(q.y1 - q.e1)};
    }
    // on the major axis: inside the evolute's cusp the nearest point is off the axis
    const double numer = q.e0 * q.y0;
    const double denom = (q.e0 - q.e1) * (q.e0 + q.e1);
    if (numer < denom) {
        const double xde = numer / denom;
        foot.x = q.e0 * xde;
        foot.y = q.e1 * std::sqrt(1 - xde * xde);
        foot.distance = Length(foot.x - q.y0, foot.y);
        return foot;
    }
    return {q.e0, 0, std::abs(q.y0 - q.e0)};
}

std::optional<EllipseFoot> OtherInQuadrant(const Quadrant& q) {
    const double d = q.D();
    if (!(d > 0)) {
        return std::nullopt; // a circle: one nearest point or the whole of it
    }
    if (q.y1 == 0) {
        // on the major axis the two nearest points mirror each other
        const EllipseFoot nearest = NearestInQuadrant(q);
        if (nearest.y > 0) {
            return EllipseFoot{nearest.x, -nearest.y, nearest.distance};
        }
        return std::nullopt;
    }
    if (q.y0 == 0) {
        // on the minor axis: the far end of that axis, when it is a minimum
        if (q.Z1() < d) {
            return EllipseFoot{0, -q.e1, q.y1 + q.e1};
        }
        return std::nullopt;
    }
    // G is convex on (-d, 0) with its minimum where (n0/(s+d))^3 = (z1/-s)^3
    const Equation eq = q.Eq();
    const double cube = std::cbrt(eq.n0 / eq.z1);
    const double w = cube * cube;
    if (!std::isfinite(w)) {
        const EllipseFoot nearest = NearestInQuadrant(q);
        return EllipseFoot{nearest.x, -nearest.y, nearest.distance};
    }
    const double lowest = -d / (1 + w);
    if (!(eq.G(lowest) < 0)) {
        return std::nullopt; // outside the evolute: no second minimum
    }
    EllipseFoot foot = q.FootAt(Bisect(eq, lowest, 0.0));
    return foot;
}

// Runs `solve` on the first-quadrant mirror of (x, y) and mirrors the foot back.
template <class Solve> auto Mirrored(double a, double b, double x, double y, Solve solve) {
    const double sx = std::signbit(x) ? -1.0 : 1.0;
    const double sy = std::signbit(y) ? -1.0 : 1.0;
    auto foot = solve(Quadrant{a, b, std::abs(x), std::abs(y)});
    if (foot) {
        foot->x *= sx;
        foot->y *= sy;
    }
    return foot;
}

} // namespace

EllipseFoot NearestOnEllipse(double a, double b, double x, double y) {
    return *Mirrored(a, b, x, y, [](const Quadrant& q) {
        return std::optional<EllipseFoot>(NearestInQuadrant(q));
    });
}

std::optional<EllipseFoot> OtherNearestOnEllipse(double a, double b, double x, double y) {
    return Mirrored(a, b, x, y, OtherInQuadrant);
}

} // namespace walls
