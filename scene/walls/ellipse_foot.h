#pragma once

// The points of an ellipse's boundary nearest to a given point, found by bisection on the root
// of the distance equation (Eberly's method), in ratios of lengths only, so exact for any scale.

#include <optional>

namespace walls {

/// A point of an ellipse's boundary and its distance from the point asked about.
struct EllipseFoot {
    double x = 0;
    double y = 0;
    double distance = 0;
};

/// The point of the ellipse x^2/a^2 + y^2/b^2 = 1 (a >= b > 0) nearest to (x, y), either side.
EllipseFoot NearestOnEllipse(double a, double b, double x, double y);

/// The other local minimum of the distance from (x, y) to that ellipse, across the major axis
/// from the nearest point, when there is one.
std::optional<EllipseFoot> OtherNearestOnEllipse(double a, double b, double x, double y);

} // namespace walls
