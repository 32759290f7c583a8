#include "cavity/setup.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kSteps = 1024; // points of the outline and of each circle

// The square root of a value that rounding may have left slightly below 0.
double RootOfNonNegative(double v) {
    return std::sqrt(v < 0 ? 0.0 : v);
}

} // namespace

double NormaliseAxis(double axis) {
    return axis < 0 ? -axis : axis;
}

void OrderAxes(double& a, double& b) {
    if (b > a) {
        std::swap(a, b);
    }
}

double FocalHalfOf(double a, double b) {
    return std::sqrt(a * a - b * b);
}

double ClampReflectivity(double refl) {
    if (refl > 1) {
        refl = 1;
    }
    if (refl <= 0) {
        refl = 0.01;
    }
    return refl;
}

const char* GeometryRefusal(double a, double c) {
    if (a == 0) {
        return kNoSize;
    }
    if (!std::isfinite(c)) {
        return kAxesTooLarge;
    }
    if (a > kLargestAxis) {
        return kAxesTooLargeToTrace;
    }
    if (a < kSmallestAxis) {
        return kAxesTooSmallToTrace;
    }
    return nullptr;
}

double WallClearance(double a, double b, double c, double x0) {
    const double off = std::fabs(x0);
    if (!(off < a)) {
        return 0;
    }
    // The squared distance to the wall point (a cos t, b sin t) is, in u = cos t,
    // c^2 u^2 - 2 a x0 u + x0^2 + b^2: least at u = a x0 / c^2 when that lies within [-1, 1],
    // else at the end of the major axis on the centre's side.
    if (c > 0 && a * off < c * c) {
        return b * std::sqrt((c - off) * (c + off)) / c;
    }
    return a - off;
}

std::vector<std::string> RadiusCheckFailures(const CavityState& s) {
    const double a = s.SemiMajor;
    const double c = s.FocalHalf;
    const double r1 = s.SourceRadius;
    const double r2 = s.TargetRadius;
    const double d1 = s.SourceShift;
    const double d2 = s.TargetShift;
    std::vector<std::string> failures;
    const bool r1TooLarge = r1 >= a - c - d1;
    const bool r1TooSmall = r1 <= 0.001 * a;
    const bool r2TooLarge = r2 >= a - c + d2;
    const bool r2TooSmall = r2 <= 0.01 * a;
    if (r1TooLarge) {
        failures.emplace_back(kR1TooLarge);
    }
    if (r1TooSmall) {
        failures.emplace_back(kR1TooSmall);
    }
    if (r2TooLarge) {
        failures.emplace_back(kR2TooLarge);
    }
    if (r2TooSmall) {
        failures.emplace_back(kR2TooSmall);
    }
    if (r1 + r2 >= 2 * c + d1 - d2) {
        failures.emplace_back(kOverlap);
    }

    // Each circle must lie inside the wall everywhere, not only along the axis. The oval
    // contains the ellipse, so the ellipse serves both. A relative margin of 1e-9 keeps every
    // launch point inside the wall after rounding.
    const double b = s.SemiMinor;
    auto reachesWall = [&](double x0, double r) {
        return std::isfinite(x0) && std::isfinite(c) &&
               r >= WallClearance(a, b, c, x0) * (1 - 1e-9);
    };
    if (!r1TooLarge && !r1TooSmall && reachesWall(c + d1, r1)) {
        failures.emplace_back(kLampOutside);
    }
    if (!r2TooLarge && !r2TooSmall && reachesWall(d2 - c, r2)) {
        failures.emplace_back(kRodOutside);
    }
    // A bound that overflowed would let a check pass that means nothing.
    if (std::isfinite(c) && (!std::isfinite(a - c - d1) || !std::isfinite(a - c + d2) ||
                             !std::isfinite(2 * c + d1 - d2) || !std::isfinite(r1 + r2))) {
        failures.emplace_back(kTooLargeToCheck);
    }
    return failures;
}

void DrawFocusMarkers(PlotSurface& surface, double a, double c) {
    surface.DrawLine(a, c - 0.1 * a, 0, c + 0.1 * a, 0);
    surface.DrawLine(a, c, -0.1 * a, c, 0.1 * a);
    surface.DrawLine(a, -c - 0.1 * a, 0, -c + 0.1 * a, 0);
    surface.DrawLine(a, -c, -0.1 * a, -c, 0.1 * a);
}

void DrawOutline(PlotSurface& surface, double a, double b, bool oval) {
    for (int i = 0; i < kSteps; ++i) {
        const double x = -a + (2 * i) * a / kSteps;
        double y;
        if (!oval) {
            y = b * RootOfNonNegative(1 - (x * x / a) / a);
        } else if (x < -(a - b)) {
            const double u = x + (a - b);
            y = b * RootOfNonNegative(1 - (u * u / b) / b);
        } else if (x > a - b) {
            const double u = x - (a - b);
            y = b * RootOfNonNegative(1 - (u * u / b) / b);
        } else {
            y = b;
        }
        surface.DrawPixel(a, x, y);
        surface.DrawPixel(a, x, -y);
    }
}

void DrawCircle(PlotSurface& surface, double a, double xc, double r) {
    for (int i = 0; i < kSteps; ++i) {
        const double x = (xc - r) + (2 * i) * r / kSteps;
        const double u = x - xc;
        const double y = std::sqrt(std::fabs(r * r - u * u));
        surface.DrawPixel(a, x, y);
        surface.DrawPixel(a, x, -y);
    }
}

double CavityPerimeter(double a, double b) {
    const double h = (a - b) * (a - b) / (a + b) / (a + b);
    return (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))) * ((b + a) * 3.1415926);
}
