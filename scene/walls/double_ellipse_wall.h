#pragma once

// The double-elliptical wall: the union of two ellipses of semi-axes a >= b > 0 centred at
// (+-c, 0), c = sqrt(a^2 - b^2), sharing the focus (0, 0). Their boundaries cross at
// (0, +-b^2/a), two corners pointing into the cavity. For x >= 0 the union is the right
// ellipse alone, for x <= 0 the left one: each point's own ellipse is the one on its side.

#include "scene/wall.h"

/// The union of the ellipses ((x -+ c)/a)^2 + (y/b)^2 <= 1.
class DoubleEllipseWall final : public Wall {
  public:
    /// The pair of ellipses of semi-axes a >= b > 0.
    DoubleEllipseWall(double a, double b);

    /// Where the ray leaves its side's ellipse, or the other one when it is inside that one
    /// there and leaves it later.
    double Exit(double x, double y, double dx, double dy) const override;
    /// The normal of the ellipse on the point's side.
    Point2 Normal(double x, double y) const override;
    /// Whether (x, y) lies in its side's ellipse, up to the on-wall share.
    bool Contains(double x, double y) const override;
    /// The distance to the nearer of the two corners and the arcs of the union's boundary.
    double Clearance(double x, double y) const override;
    /// The on-wall share of the wall's size.
    double Tolerance() const override;

  private:
    double Side(double x) const { return x >= 0 ? c_ : -c_; }

    double a_;
    double b_;
    double c_;      // the centres' offset
    double corner_; // b^2 / a: the corners' height
    double invA_;
    double invB_;
    double ratio_; // b / a
};
