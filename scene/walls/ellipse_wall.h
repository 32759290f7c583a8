#pragma once

// The elliptical wall: semi-axes a >= b > 0 about the origin, the major axis along x.

#include "scene/wall.h"

/// The ellipse x^2/a^2 + y^2/b^2 = 1, worked in axis-scaled coordinates (x/a, y/b).
class EllipseWall final : public Wall {
  public:
    /// The ellipse of semi-axes a >= b > 0.
    EllipseWall(double a, double b);

    /// The far root of the scaled quadratic, written without cancellation.
    double Exit(double x, double y, double dx, double dy) const override;
    /// The unit gradient of x^2/a^2 + y^2/b^2 at (x, y).
    Point2 Normal(double x, double y) const override;
    /// Whether x^2/a^2 + y^2/b^2 <= 1, up to the on-wall share.
    bool Contains(double x, double y) const override;
    /// The distance to the nearest point of the ellipse.
    double Clearance(double x, double y) const override;
    /// The on-wall share of the wall's size.
    double Tolerance() const override;

  private:
    double a_;
    double b_;
    double invA_;
    double invB_;
    double ratio_; // b / a
};
