#pragma once

// The cavity in three dimensions for the physical analysis: a vertical wall (ellipse or oval),
// two vertical cylinders (lamp and rod) running from end cap to end cap, the end caps at
// z = -h/2 and z = +h/2, and with Cutoff the open aperture x = d2 - c.
//
// A ray is a point and a unit direction; distances are path lengths in space. The cylinders
// are vertical, so their equations involve only the in-plane part (dx, dy) of the direction,
// and the end caps are crossed in closed form (PassCaps) instead of being searched for.
// Nothing here uses an absolute distance threshold: a ray that leaves a convex surface is
// simply not tested against it again, and the wall, from the inside, is left at its far root.

#include "cavity/cavity_state.h"

#include <cmath>
#include <limits>

/// A point or a direction in the cavity's frame.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

/// "No hit" as a distance: larger than every distance.
inline constexpr double kNoHit = std::numeric_limits<double>::infinity();

/// The surfaces a ray can meet.
enum class Surface : unsigned char { None, Wall, Lamp, Rod, Aperture };

/// The cavity's dimensions as the analysis uses them.
struct CavityGeometry {
    double a = 0;          ///< semi-major axis
    double b = 0;          ///< semi-minor axis
    bool oval = false;     ///< oval wall, else ellipse
    double sideHalf = 0;   ///< a - b: the oval's straight sides run over |x| <= a - b
    double lampX = 0;      ///< lamp axis at (lampX, 0)
    double lampRadius = 0; ///< r1
    double rodX = 0;       ///< rod axis at (rodX, 0)
    double rodRadius = 0;  ///< r2
    double halfHeight = 0; ///< h / 2: the end caps
    bool aperture = false; ///< Cutoff: the plane x = apertureX is open
    double apertureX = 0;  ///< d2 - c
    double wallRefl = 1;   ///< reflectivity of the wall
    double endRefl = 1;    ///< reflectivity of the end caps
};

/// The geometry of cavity `s` with the oval wall when `oval`, else the ellipse.
CavityGeometry MakeGeometry(const CavityState& s, bool oval);

/// Path length along (dx, dy, .) from (x, y), on or outside the circle of radius r about
/// (cx, 0), to where the ray enters it; kNoHit when it misses, touches or moves away.
inline double CircleEntry(double cx, double r, double x, double y, double dx, double dy) {
    const double ox = x - cx;
    const double bh = ox * dx + y * dy; // half the linear coefficient
    if (bh >= 0) {
        return kNoHit;
    }
    const double qa = dx * dx + dy * dy;
    const double qc = ox * ox + y * y - r * r;
    const double disc = bh * bh - qa * qc;
    if (disc <= 0) {
        return kNoHit;
    }
    // the nearer root, written without cancellation
    const double t = qc / (std::sqrt(disc) - bh);
    return t >= 0 ? t : 0;
}

/// Path length along (dx, dy, .) from (x, y), inside the circle of radius r about (cx, 0) or
/// on it, to where the ray leaves it (the far root); 0 for a ray that does not cross it.
inline double CircleExit(double cx, double r, double x, double y, double dx, double dy) {
    const double ox = x - cx;
    const double bh = ox * dx + y * dy;
    const double qa = dx * dx + dy * dy;
    const double qc = ox * ox + y * y - r * r;
    double disc = bh * bh - qa * qc;
    disc = disc > 0 ? std::sqrt(disc) : 0;
    const double t = bh <= 0 ? (disc - bh) / qa : -qc / (bh + disc);
    return t > 0 ? t : 0;
}

/// Path length along (dx, dy, .) from (x, y), inside the wall or on it, to where the ray meets
/// the wall ahead (the far root); dx and dy must not both be 0.
double WallExit(const CavityGeometry& g, double x, double y, double dx, double dy);

/// Whether (x, y) lies inside the wall (on it counts as inside).
bool InsideWall(const CavityGeometry& g, double x, double y);

/// The inward unit normal (nx, ny) of the wall at its point (x, y).
void WallNormal(const CavityGeometry& g, double x, double y, double& nx, double& ny);

/// What travelling a path length s from height z with vertical direction component dz does at
/// the end caps z = +-halfHeight (mirrors: each crossing turns dz over).
struct CapPassage {
    long long crossings = 0; ///< end-cap reflections on the way
    double z = 0;            ///< height at the end, within [-halfHeight, halfHeight]
    double dz = 0;           ///< vertical direction component at the end
    double firstAt = 0;      ///< path length to the first reflection (when crossings > 0)
    double spacing = 0;      ///< path length between reflections (when crossings > 0)
};

/// Crossings beyond this many are counted as this many (the ray is over its event budget).
inline constexpr long long kCrossingsCap = 1'000'000'000'000'000LL;

/// Folds a path of length s >= 0 at the end caps of half-height `half` > 0.
inline CapPassage PassCaps(double half, double z, double dz, double s) {
    CapPassage p;
    p.z = z;
    p.dz = dz;
    if (dz == 0) {
        return p;
    }
    const double up = dz > 0 ? 1.0 : -1.0;
    const double rise = std::fabs(dz) * s;
    double gap = half - up * z; // to the cap ahead
    gap = gap > 0 ? gap : 0;
    if (rise <= gap) {
        p.z = z + up * rise;
        return p;
    }
    // the caps are 2 half apart; q more crossings after the first
    const double h = 2 * half;
    const double beyond = rise - gap;
    const double q = std::floor(beyond / h);
    double rest = beyond - q * h;
    rest = rest < 0 ? 0 : (rest > h ? h : rest);
    p.crossings =
        q < static_cast<double>(kCrossingsCap) ? static_cast<long long>(q) + 1 : kCrossingsCap;
    const bool odd = (p.crossings & 1) != 0;
    p.dz = odd ? -dz : dz;
    const double lastCap = odd ? up * half : -up * half;
    p.z = lastCap + (odd ? -up : up) * rest;
    p.firstAt = gap / std::fabs(dz);
    p.spacing = h / std::fabs(dz);
    return p;
}
