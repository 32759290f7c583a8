#pragma once

#include "cavity/cavity_state.h"

/// Mirrors the in-plane direction (dx, dy) (any non-zero length) about the wall's normal at
/// the wall point (x, y); writes the result, of unit length, to (newDx, newDy), which may be
/// the very variables passed as dx and dy. Hands the call to ReflectByOval2D when `oval`.
void Reflect2D(const CavityState& s, bool oval, double x, double y, double dx, double dy,
               double& newDx, double& newDy);

/// Reflect2D at the oval wall: the side rule for |x| <= a - b, else the end's circle.
void ReflectByOval2D(const CavityState& s, double x, double y, double dx, double dy, double& newDx,
                     double& newDy);
