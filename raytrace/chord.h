#pragma once

#include "cavity/cavity_state.h"

/// Cosine of the angle between (x1, y1, z1) and (x2, y2, z2); neither may be zero.
double VectorCosine(double x1, double y1, double z1, double x2, double y2, double z2);

/// Length of the path inside the rod of a ray arriving at (x, y) on the target circle at
/// height z along (dx, dy, dz) (dz the rise per unit in-plane distance); 0 when no path in.
double CalculateChord(const CavityState& s, double x, double y, double z, double dx, double dy,
                      double dz);
