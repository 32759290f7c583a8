#include "scene/walls/oval_wall.h"

#include "scene/walls/far_root.h"
#include "scene/walls/on_wall.h"

#include <algorithm>
#include <cmath>

OvalWall::OvalWall(double a, double b) : half_(a - b), b_(b), invB_(1 / b) {}

double OvalWall::Exit(double x, double y, double dx, double dy) const {
    // The oval is convex: where the ray leaves the band |y| <= b tells which piece it leaves by.
    double centre = dx > 0 ? half_ : -half_;
    if (dy != 0) {
        const double t = ((dy > 0 ? b_ : -b_) - y) / dy;
        const double xs = x + t * dx;
        if (std::abs(xs) <= half_) {
            return std::max(t, 0.0);
        }
        centre = xs > 0 ? half_ : -half_;
    }
    return walls::FarRootOfUnitCircle((x - centre) * invB_, y * invB_, dx * invB_, dy * invB_);
}

Point2 OvalWall::Normal(double x, double y) const {
    if (std::abs(x) <= half_) {
        return {0, y < 0 ? -1.0 : 1.0};
    }
    const double u = (x - (x > 0 ? half_ : -half_)) * invB_;
    const double v = y * invB_;
    const double inv = 1 / std::sqrt(u * u + v * v);
    return {u * inv, v * inv};
}

bool OvalWall::Contains(double x, double y) const {
    const double u = std::max(std::abs(x) - half_, 0.0) * invB_;
    const double v = y * invB_;
    return u * u + v * v - 1 <= walls::kOnWallShare;
}

double OvalWall::Clearance(double x, double y) const {
    const double over = std::abs(x) - half_;
    if (over <= 0) {
        return b_ - std::abs(y);
    }
    return b_ - std::sqrt(over * over + y * y);
}

double OvalWall::Tolerance() const {
    return walls::kOnWallShare * (half_ + b_);
}
