#pragma once

// Cavities for the core's tests and benchmarks.

#include "cavity/cavity_state.h"

#include <cmath>
#include <random>

namespace testcav {

/// A centred cavity with semi-axes a >= b, radii r1 and r2, height h and reflectivities.
inline CavityState Cavity(double a, double b, double r1, double r2, double h = 23,
                          double wallRefl = 0.7, double endRefl = 0.7) {
    CavityState s;
    s.SemiMajor = a;
    s.SemiMinor = b;
    s.FocalHalf = std::sqrt(a * a - b * b);
    s.SourceRadius = r1;
    s.TargetRadius = r2;
    s.CavityHeight = h;
    s.WallRefl = wallRefl;
    s.EndRefl = endRefl;
    return s;
}

/// The window's default cavity: a = 10.71, b = 9.471, r1 = 2, r2 = 2.5, h = 23, both
/// reflectivities 0.7, no shifts.
inline CavityState DefaultCavity() {
    return Cavity(10.71, 9.471, 2, 2.5);
}

/// A random cavity that the setup accepts: a >= b > 0, c = sqrt(a*a - b*b),
/// 0.001a < r1 < a-c-d1, 0.01a < r2 < a-c+d2, r1+r2 < 2c+d1-d2, 0 < refl <= 1, with Cutoff
/// on or off and the height h = a (callers choose their own).
inline CavityState RandomAcceptedCavity(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    for (;;) {
        CavityState s;
        s.SemiMajor = std::exp(std::log(0.5) + unit(rng) * std::log(400.0));
        s.SemiMinor = s.SemiMajor * (0.2 + 0.799 * unit(rng));
        const double a = s.SemiMajor;
        s.FocalHalf = std::sqrt(a * a - s.SemiMinor * s.SemiMinor);
        const double c = s.FocalHalf;
        s.SourceShift = unit(rng) < 0.5 ? 0 : (unit(rng) - 0.5) * 0.6 * c;
        s.TargetShift = unit(rng) < 0.5 ? 0 : (unit(rng) - 0.5) * 0.6 * c;
        s.SourceRadius = a * (0.001 + 0.3 * unit(rng));
        s.TargetRadius = a * (0.01 + 0.3 * unit(rng));
        s.CavityHeight = a;
        s.WallRefl = unit(rng) < 0.2 ? 1 : 1 - unit(rng) * 0.999;
        s.EndRefl = unit(rng) < 0.2 ? 1 : 1 - unit(rng) * 0.999;
        s.CutoffOn = unit(rng) < 0.5;
        const double r1 = s.SourceRadius;
        const double r2 = s.TargetRadius;
        const double d1 = s.SourceShift;
        const double d2 = s.TargetShift;
        if (r1 > 0.001 * a && r2 > 0.01 * a && r1 < a - c - d1 && r2 < a - c + d2 &&
            r1 + r2 < 2 * c + d1 - d2) {
            return s;
        }
    }
}

} // namespace testcav
