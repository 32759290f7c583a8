#include "scene/walls/double_ellipse_wall.h"

#include "scene/walls/ellipse_foot.h"
#include "scene/walls/far_root.h"
#include "scene/walls/on_wall.h"

#include <algorithm>
#include <cmath>

namespace {

// The length of (x, y), in the same steps at every scale.
double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

} // namespace

DoubleEllipseWall::DoubleEllipseWall(double a, double b)
    : a_(a), b_(b), c_(std::sqrt((a - b) * (a + b))), corner_(b * (b / a)), invA_(1 / a),
      invB_(1 / b), ratio_(b / a) {}

double DoubleEllipseWall::Exit(double x, double y, double dx, double dy) const {
    const double side = Side(x);
    const double ex = dx * invA_;
    const double ey = dy * invB_;
    const double py = y * invB_;
    const double own = walls::FarRootOfUnitCircle((x - side) * invA_, py, ex, ey);

    // The other ellipse: when the ray is inside it by the time it leaves its own, it goes on
    // to the other's far side (the other holds no point of this side outside the own one).
    const double px = (x + side) * invA_;
    const double qa = ex * ex + ey * ey;
    const double bh = px * ex + py * ey;
    const double qc = px * px + py * py - 1;
    const double disc = bh * bh - qa * qc;
    if (disc > 0) {
        const double root = std::sqrt(disc);
        const double far = bh <= 0 ? (root - bh) / qa : -qc / (bh + root);
        const double near = bh >= 0 ? -(bh + root) / qa : qc / (root - bh);
        if (near <= own && far > own) {
            return far;
        }
    }
    return own;
}

Point2 DoubleEllipseWall::Normal(double x, double y) const {
    const double u = (x - Side(x)) * invA_ * ratio_;
    const double v = y * invB_;
    const double inv = 1 / std::sqrt(u * u + v * v);
    return {u * inv, v * inv};
}

bool DoubleEllipseWall::Contains(double x, double y) const {
    const double px = (x - Side(x)) * invA_;
    const double py = y * invB_;
    return px * px + py * py - 1 <= walls::kOnWallShare;
}

double DoubleEllipseWall::Clearance(double x, double y) const {
    // The nearest point of the boundary is a corner or a local minimum of the distance to one
    // ellipse lying on that ellipse's arc (its own side of x = 0).
    double best = std::min(Length(x, y - corner_), Length(x, y + corner_));
    for (const bool right : {true, false}) {
        const double centre = right ? c_ : -c_;
        const auto onArc = [&](const walls::EllipseFoot& foot) {
            return right ? foot.x + centre >= 0 : foot.x + centre <= 0;
        };
        const walls::EllipseFoot nearest = walls::NearestOnEllipse(a_, b_, x - centre, y);
        if (onArc(nearest)) {
            best = std::min(best, nearest.distance);
            continue; // the other local minimum is no nearer
        }
        const auto other = walls::OtherNearestOnEllipse(a_, b_, x - centre, y);
        if (other && onArc(*other)) {
            best = std::min(best, other->distance);
        }
    }
    return best;
}

double DoubleEllipseWall::Tolerance() const {
    return walls::kOnWallShare * (a_ + c_);
}
