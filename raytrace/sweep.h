#pragma once

#include "cavity/cavity_state.h"
#include "plot/plot_surface.h"

/// How a sweep launches its rays.
struct SweepOptions {
    bool automatic = true; ///< 19 heights x 8 elevations x 17 points x 17 directions, else manual
    bool lambert = false;  ///< Lambert weights, else weight 1
    bool oval = false;     ///< oval wall, else ellipse
    int point = 8;         ///< source point index of the manual sweep
};

/// Lambert weight of direction k (0..16) in the manual sweep: cos((k - 8) * 3.1415926 * 0.0625).
double ManualLambertWeight(int k);

/// Number of rays a sweep with these options launches.
long SweepRayCount(const SweepOptions& options);

/// Launches the sweep's rays with one RayTrace each, adding to the tallies of `s` (which the
/// caller has zeroed) and drawing on `surface`. The reference the fast sweep is checked against.
void LaunchRaysPlain(CavityState& s, PlotSurface& surface, const SweepOptions& options);

/// The same tallies, bit for bit, and the same picture as LaunchRaysPlain, traced once per
/// distinct path in the plane.
void LaunchRays(CavityState& s, PlotSurface& surface, const SweepOptions& options);
