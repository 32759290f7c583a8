#pragma once

// The wall of a scene, seen from inside: one interface, a type per shape. Every query works in
// the plane of the cross-section; the wall is a prism, so a 3-D ray's in-plane part (dx, dy)
// is all a query needs, and path lengths come out per unit of that in-plane direction's scale
// (the caller passes the 3-D direction's x and y components and gets 3-D path lengths).
//
// No query uses an absolute distance threshold: each must give the same answers for a cavity
// scaled by any power of two from 2^-40 to 2^40.

#include "scene/scene.h"

#include <memory>

/// The reflector's cross-section as the tracer and the validator see it.
class Wall {
  public:
    virtual ~Wall() = default;

    /// Path length along (dx, dy) from (x, y), inside the wall or on it, to where the ray leaves
    /// through the wall ahead; (dx, dy) must not be (0, 0). A ray that starts on the wall and
    /// heads inwards is not stopped at its start.
    virtual double Exit(double x, double y, double dx, double dy) const = 0;

    /// The outward unit normal at the wall point (x, y) (as returned by Exit).
    virtual Point2 Normal(double x, double y) const = 0;

    /// Whether (x, y) lies inside the wall (on it counts as inside).
    virtual bool Contains(double x, double y) const = 0;

    /// The distance from (x, y), inside, to the nearest point of the wall (0 on it, negative
    /// outside is not required: callers check Contains first).
    virtual double Clearance(double x, double y) const = 0;

    /// How far outside the wall a point may lie and still count as on it (an upper bound).
    virtual double Tolerance() const = 0;
};

/// The wall that `form` describes (a valid one: see the scene's validation).
std::unique_ptr<Wall> MakeWall(const WallSpec& form);
