#pragma once

#include "cavity/cavity_state.h"

/// Cosine of the angle between (x1, y1, z1) and (x2, y2, z2); neither may be zero.
double VectorCosine(double x1, double y1, double z1, double x2, double y2, double z2);

/// Length of the path inside the rod of a ray arriving at (x, y) on the target circle at
/// height z along (dx, dy, dz) (dz the rise per unit in-plane distance); 0 when no path in.
double CalculateChord(const CavityState& s, double x, double y, double z, double dx, double dy,
                      double dz);

/// The part of the absorption chord that does not depend on the entry height: the crossing of
/// the rod's circle by the bent ray, for the entry point (x, y) and direction (dx, dy, dz).
struct ChordCrossing {
    bool crosses = false;  ///< false: no path into the rod, the chord is 0
    double rise = 0;       ///< height gained across the rod, Vz * t
    double planeSq = 0;    ///< (Vx * t)^2 + (Vy * t)^2, the squared in-plane crossing
    double halfHeight = 0; ///< h / 2, the rod's ends
};

/// CalculateChord without the entry height; FinishChord(PrepareChord(...), z) is bit for bit
/// CalculateChord(s, x, y, z, dx, dy, dz).
ChordCrossing PrepareChord(const CavityState& s, double x, double y, double dx, double dy,
                           double dz);

/// The chord of a prepared crossing entered at height z: the exit height held within
/// [-h/2, h/2], then the length of the path in space.
double FinishChord(const ChordCrossing& crossing, double z);
