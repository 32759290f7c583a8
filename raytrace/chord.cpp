#include "raytrace/chord.h"

#include <cmath>

namespace {

// Refractive index of the rod.
constexpr double kRodIndex = 1.52;

} // namespace

double VectorCosine(double x1, double y1, double z1, double x2, double y2, double z2) {
    const double len1 = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    const double len2 = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    const double ux1 = x1 / len1;
    const double uy1 = y1 / len1;
    const double uz1 = z1 / len1;
    const double ux2 = x2 / len2;
    const double uy2 = y2 / len2;
    const double uz2 = z2 / len2;
    return ux1 * ux2 + uy1 * uy2 + uz1 * uz2;
}

ChordCrossing PrepareChord(const CavityState& s, double x, double y, double dx, double dy,
                           double dz) {
    const double c = s.FocalHalf;
    const double d2 = s.TargetShift;
    const double r2 = s.TargetRadius;

    // outward normal of the rod at the entry point
    const double u = x + c - d2;
    const double lenN = std::sqrt(u * u + y * y);
    const double nx = u / lenN;
    const double ny = y / lenN;
    const double nz = 0.0;

    // split the direction into its parts along and across the normal
    const double lenD = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double m = VectorCosine(dx, dy, dz, nx, ny, nz) * lenD;
    const double normX = m * nx;
    const double normY = m * ny;
    const double normZ = 0.0;

    // bend: keep the normal part, divide the tangential part by the index (not Snell's law)
    const double vx = normX + (dx - normX) / kRodIndex;
    const double vy = normY + (dy - normY) / kRodIndex;
    const double vz = normZ + (dz - normZ) / kRodIndex;

    // cross the rod's circle in the plane, to its far side
    const double k = c - d2;
    const double qa = vx * vx + vy * vy;
    const double qb = 2 * vx * x + 2 * vy * y + 2 * vx * k;
    const double qc = x * x + k * k + 2 * k * x + y * y - r2 * r2;
    const double disc = qb * qb - 4 * qa * qc;
    double t = 0;
    if (disc > 0) {
        t = (std::sqrt(disc) - qb) * 0.5 / qa;
    }

    ChordCrossing crossing;
    crossing.crosses = !(t <= 0); // a t that is not a number goes on
    crossing.rise = vz * t;
    crossing.planeSq = (vx * t) * (vx * t) + (vy * t) * (vy * t);
    crossing.halfHeight = s.CavityHeight / 2;
    return crossing;
}

double FinishChord(const ChordCrossing& crossing, double z) {
    if (!crossing.crosses) {
        return 0;
    }

    // exit height, held within the rod's length
    double zExit = z + crossing.rise;
    if (zExit > crossing.halfHeight) {
        zExit = crossing.halfHeight;
    }
    if (zExit < -crossing.halfHeight) {
        zExit = -crossing.halfHeight;
    }
    return std::sqrt(crossing.planeSq + (zExit - z) * (zExit - z));
}

double CalculateChord(const CavityState& s, double x, double y, double z, double dx, double dy,
                      double dz) {
    return FinishChord(PrepareChord(s, x, y, dx, dy, dz), z);
}
