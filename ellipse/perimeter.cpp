#include "ellipse/perimeter.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
constexpr double kFlatShape = 0.999;
constexpr double kClampShape = 0.99999;
constexpr double kInfinitePerimeter = 1e30;
constexpr double kTolerance = 1e-7;
constexpr double kNoSolution = -1;

// Ramanujan's correction factor R(s) = 1 + 3s / (10 + sqrt(4 - 3s)).
double Correction(double s) {
    return 1 + 3 * s / (10 + std::sqrt(4 - 3 * s));
}

enum class Slope { Falling, Rising };

// The one bisection behind the three solvers: the s in [0, 1] with perimeterAt(s) = p.
//
// It stops when the perimeters at the two ends agree within kTolerance, and returns -1 when p
// is not strictly between them. Two more exits keep it finite; both return the current
// mid-point, which is the best shape found so far and always lies in [0, 1]:
//  - fMid is neither above nor below p (equal to it, or NaN), so no end would move;
//  - the mid-point equals lo or hi, i.e. lo and hi are neighbouring doubles. With perimeters of
//    about 1e7 and more the end perimeters can still differ by more than kTolerance there.
template <class PerimeterAt> double BisectShape(PerimeterAt perimeterAt, double p, Slope slope) {
    // Step 1: the whole shape range and the perimeters at its ends.
    double result = kNoSolution;
    double lo = 0;
    double hi = 1;
    double fLo = perimeterAt(lo);
    double fHi = perimeterAt(hi);

    // Step 2: halve the range until the end perimeters agree within the tolerance.
    while (std::fabs(fLo - fHi) > kTolerance) {
        // Step 2.1: bracket test, strict on both sides.
        const bool bracketed =
            slope == Slope::Falling ? (fLo > p && fHi < p) : (fLo < p && fHi > p);
        if (!bracketed) {
            return result;
        }

        // Step 2.2: the mid-point.
        const double mid = (hi + lo) * 0.5;
        result = mid;
        const double fMid = perimeterAt(mid);
        if (mid == lo || mid == hi) {
            return mid;
        }

        // Step 2.3: move the end on the same side of p as the mid-point.
        const bool above = fMid > p;
        const bool below = fMid < p;
        if (!above && !below) {
            return mid;
        }
        if (slope == Slope::Falling) {
            (above ? lo : hi) = mid;
        } else {
            (above ? hi : lo) = mid;
        }

        // Step 2.4: the perimeters at the new ends.
        fLo = perimeterAt(lo);
        fHi = perimeterAt(hi);
    }
    return result;
}

} // namespace

double EllipsePerimeter(double a, double b) {
    const double s = (a - b) * (a - b) / (a + b) / (a + b);
    return Correction(s) * kPi * (a + b);
}

double PerimeterFromA(double a, double s) {
    const double b = (1 - std::sqrt(s)) * a / (1 + std::sqrt(s));
    if (s > kFlatShape) {
        return 4 * a;
    }
    if (s == 0) {
        return kTwoPi * a;
    }
    return Correction(s) * kPi * (a + b);
}

double PerimeterFromB(double b, double s) {
    // At and above the clamp the shape falls back to kFlatShape itself, which takes the general
    // formula below, not the 4a branch.
    if (s >= kClampShape) {
        s = kFlatShape;
    }
    const double a = (1 + std::sqrt(s)) * b / (1 - std::sqrt(s));
    if (s > kFlatShape) {
        return 4 * a;
    }
    if (s == 0) {
        return kTwoPi * a;
    }
    return Correction(s) * kPi * (a + b);
}

double PerimeterFromC(double c, double s) {
    if (s == 0) {
        return kInfinitePerimeter;
    }
    return Correction(s) * (kPi * c / std::sqrt(std::sqrt(s)));
}

double SolveShapeFromA(double a, double p) {
    return BisectShape([a](double s) { return PerimeterFromA(a, s); }, p, Slope::Falling);
}

double SolveShapeFromB(double b, double p) {
    return BisectShape([b](double s) { return PerimeterFromB(b, s); }, p, Slope::Rising);
}

double SolveShapeFromC(double p, double c) {
    return BisectShape([c](double s) { return PerimeterFromC(c, s); }, p, Slope::Falling);
}

double SemiMinorFromC(double s, double c) {
    // Step 1: a^2 and b^2 are the roots of 2x^2 - (u + v)x + 2D = 0.
    const double u = c * c / std::sqrt(s);
    const double v = c * c * std::sqrt(s);
    const double quarter = (u - v) * 0.25;
    const double d = quarter * quarter;
    const double qa = 2;
    const double qb = -(u + v);
    const double qc = 2 * d;
    const double delta = qb * qb - 4 * qa * qc;

    // Step 2: the smaller positive root is b^2.
    if (delta > 0) {
        const double x1 = (-qb + std::sqrt(delta)) * 0.5 / qa;
        const double x2 = (-qb - std::sqrt(delta)) * 0.5 / qa;
        return x2 > 0 ? std::sqrt(x2) : std::sqrt(x1);
    }

    // Step 3: no root was computed. The discriminant equals 4c^4, so this happens at c = 0,
    // where the only ellipse of shape s is the point a = b = 0, and when s = 0 or c is so large
    // that the squares overflow (the discriminant is then NaN). Fall back to the closed form
    // b = c (s^(-1/4) - s^(1/4)) / 2, which is +infinity at s = 0: a circle has no separate foci.
    if (c == 0) {
        return 0;
    }
    if (s == 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double root4 = std::sqrt(std::sqrt(s));
    return c * (1 / root4 - root4) * 0.5;
}
