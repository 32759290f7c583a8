#pragma once

// The pieces of the cavity in three dimensions that the physical analysis meets in closed form:
// upright circular cylinders running from end cap to end cap, and the end caps at z = -h/2 and
// z = +h/2. (The wall is the scene's: see scene/wall.h.)
//
// A ray is a point and a unit direction; distances are path lengths in space. The cylinders
// are vertical, so their equations involve only the in-plane part (dx, dy) of the direction,
// and the end caps are crossed in closed form (PassCaps) instead of being searched for.
// Nothing here uses an absolute distance threshold: a ray that leaves a convex surface is
// simply not tested against it again, and the wall, from the inside, is left at its far root.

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

/// Path length along (dx, dy, .) from (x, y), on or outside the circle of radius r about
/// (cx, cy), to where the ray enters it; kNoHit when it misses, touches or moves away.
inline double CircleEntry(double cx, double cy, double r, double x, double y, double dx,
                          double dy) {
    const double ox = x - cx;
    const double oy = y - cy;
    const double bh = ox * dx + oy * dy; // half the linear coefficient
    if (bh >= 0) {
        return kNoHit;
    }
    const double qa = dx * dx + dy * dy;
    const double qc = ox * ox + oy * oy - r * r;
    const double disc = bh * bh - qa * qc;
    if (disc <= 0) {
        return kNoHit;
    }
    // the nearer root, written without cancellation
    const double t = qc / (std::sqrt(disc) - bh);
    return t >= 0 ? t : 0;
}

/// Path length along (dx, dy, .) from (x, y), inside the circle of radius r about (cx, cy) or
/// on it, to where the ray leaves it (the far root); 0 for a ray that does not cross it.
inline double CircleExit(double cx, double cy, double r, double x, double y, double dx, double dy) {
    const double ox = x - cx;
    const double oy = y - cy;
    const double bh = ox * dx + oy * dy;
    const double qa = dx * dx + dy * dy;
    const double qc = ox * ox + oy * oy - r * r;
    double disc = bh * bh - qa * qc;
    disc = disc > 0 ? std::sqrt(disc) : 0;
    const double t = bh <= 0 ? (disc - bh) / qa : -qc / (bh + disc);
    return t > 0 ? t : 0;
}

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
