#pragma once

// The exit from the unit circle, the kernel of every conic wall once its axes are scaled away.

#include <algorithm>
#include <cmath>

namespace walls {

/// The larger root t >= 0 of |p + t e|^2 = 1 (e != 0): where a ray from p along e leaves the
/// unit circle. The root is taken on the side where it does not cancel, so a ray from a point
/// of the circle heading inward (p.e < 0) gets the far side and one heading out gets 0.
inline double FarRootOfUnitCircle(double px, double py, double ex, double ey) {
    const double qa = ex * ex + ey * ey;
    const double bh = px * ex + py * ey;
    const double qc = px * px + py * py - 1;
    const double root = std::sqrt(std::max(bh * bh - qa * qc, 0.0));
    const double t = bh <= 0 ? (root - bh) / qa : -qc / (bh + root);
    return std::max(t, 0.0);
}

} // namespace walls
