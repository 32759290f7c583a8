#pragma once

// The oval wall: half circles of radius b about (+-(a - b), 0) joined by the lines y = +-b.

#include "scene/wall.h"

/// The points within b of the segment from (-(a - b), 0) to (a - b, 0), a >= b > 0.
class OvalWall final : public Wall {
  public:
    /// The oval of half-length a and half-width b.
    OvalWall(double a, double b);

    /// The side the ray heads for when it meets it between the ends, else the end's circle.
    double Exit(double x, double y, double dx, double dy) const override;
    /// (0, +-1) along the sides, radial on the ends.
    Point2 Normal(double x, double y) const override;
    /// Whether (x, y) lies within b of the core segment, up to the on-wall share.
    bool Contains(double x, double y) const override;
    /// b less the distance to the core segment.
    double Clearance(double x, double y) const override;
    /// The on-wall share of the wall's size.
    double Tolerance() const override;

  private:
    double half_; // a - b: the ends' centres are (+-half_, 0)
    double b_;
    double invB_;
};
