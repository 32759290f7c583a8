#include "scene/walls/ellipse_wall.h"

#include "scene/walls/ellipse_foot.h"
#include "scene/walls/far_root.h"
#include "scene/walls/on_wall.h"

#include <cmath>

EllipseWall::EllipseWall(double a, double b)
    : a_(a), b_(b), invA_(1 / a), invB_(1 / b), ratio_(b / a) {}

double EllipseWall::Exit(double x, double y, double dx, double dy) const {
    return walls::FarRootOfUnitCircle(x * invA_, y * invB_, dx * invA_, dy * invB_);
}

Point2 EllipseWall::Normal(double x, double y) const {
    // (x/a^2, y/b^2) times b
    const double u = x * invA_ * ratio_;
    const double v = y * invB_;
    const double inv = 1 / std::sqrt(u * u + v * v);
    return {u * inv, v * inv};
}

bool EllipseWall::Contains(double x, double y) const {
    const double px = x * invA_;
    const double py = y * invB_;
    return px * px + py * py - 1 <= walls::kOnWallShare;
}

double EllipseWall::Clearance(double x, double y) const {
    return walls::NearestOnEllipse(a_, b_, x, y).distance;
}

double EllipseWall::Tolerance() const {
    return walls::kOnWallShare * a_;
}
