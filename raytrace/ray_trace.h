#pragma once

#include "cavity/cavity_state.h"
#include "plot/plot_surface.h"

/// Most legs of one ray.
inline constexpr int kMaxLegs = 32;

/// FoldAtEndCaps for a height above the upper end cap (hitZ > h/2) of a cavity with h > 0.
void FoldCrossedEndCaps(CavityState& s, double& hitZ, double& w);

/// Folds the height hitZ back below the upper end cap (z = h/2), charging each end-cap
/// reflection's share (1 - EndRefl) * w to s.AbsorbedByReflector and scaling w by EndRefl.
/// Up to 1024 folds one at a time, beyond that (or for hitZ = +inf) in closed form, so it ends
/// in bounded time; does nothing unless h > 0 and hitZ > h/2 (NaN included).
inline void FoldAtEndCaps(CavityState& s, double& hitZ, double& w) {
    if (s.CavityHeight > 0 && hitZ > s.CavityHeight / 2) { // most legs cross no end cap
        FoldCrossedEndCaps(s, hitZ, w);
    }
}

/// Traces one ray launched from (x, y, z) on the source circle along the unit in-plane direction
/// (dx, dy) with rise dz >= 0 and the given weight, for at most kMaxLegs legs; draws every leg on
/// `surface` and adds the ray's weight to the tallies of `s`. `oval` chooses the wall.
void RayTrace(CavityState& s, bool oval, PlotSurface& surface, double x, double y, double z,
              double dx, double dy, double dz, double weight);
