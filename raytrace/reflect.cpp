#include "raytrace/reflect.h"

#include <cmath>

namespace {

// Mirrors (dx, dy) about the unit normal (nx, ny) and scales the result to unit length.
void MirrorAbout(double nx, double ny, double dx, double dy, double& newDx, double& newDy) {
    const double p = nx * dx + ny * dy;
    const double rx = dx - 2 * p * nx;
    const double ry = dy - 2 * p * ny;
    const double len = std::sqrt(rx * rx + ry * ry);
    newDx = rx / len;
    newDy = ry / len;
}

} // namespace

void Reflect2D(const CavityState& s, bool oval, double x, double y, double dx, double dy,
               double& newDx, double& newDy) {
    if (oval) {
        ReflectByOval2D(s, x, y, dx, dy, newDx, newDy);
        return;
    }
    const double c = s.FocalHalf;

    // unit vectors towards the left and the right focus
    double u1x = -c - x;
    double u1y = -y;
    const double len1 = std::sqrt(u1x * u1x + u1y * u1y);
    u1x = u1x / len1;
    u1y = u1y / len1;
    double u2x = c - x;
    double u2y = -y;
    const double len2 = std::sqrt(u2x * u2x + u2y * u2y);
    u2x = u2x / len2;
    u2y = u2y / len2;

    // their bisector is the inward normal
    double nx = u1x + u2x;
    double ny = u1y + u2y;
    const double lenN = std::sqrt(nx * nx + ny * ny);
    nx = nx / lenN;
    ny = ny / lenN;

    // reflect about the normal
    MirrorAbout(nx, ny, dx, dy, newDx, newDy);
}

void ReflectByOval2D(const CavityState& s, double x, double y, double dx, double dy, double& newDx,
                     double& newDy) {
    const double a = s.SemiMajor;
    const double b = s.SemiMinor;

    // a straight side (joints included): only dy turns
    if (std::fabs(x) <= a - b) {
        const double rx = dx;
        const double ry = -dy;
        const double len = std::sqrt(rx * rx + ry * ry);
        newDx = rx / len;
        newDy = ry / len;
        return;
    }

    // an end: the normal points at the end's centre
    const double xE = x >= 0 ? a - b : -(a - b);
    double nx = xE - x;
    double ny = -y;
    const double lenN = std::sqrt(nx * nx + ny * ny);
    nx = nx / lenN;
    ny = ny / lenN;
    MirrorAbout(nx, ny, dx, dy, newDx, newDy);
}
