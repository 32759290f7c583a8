#include "raytrace/intersect.h"

#include <cmath>
#include <limits>

namespace {

// Stands for a missing candidate. Only a missing candidate is infinite, so no real distance
// is ever taken for none, whatever the unit of length.
constexpr double kMissing = std::numeric_limits<double>::infinity();

// True for the missing candidate.
bool IsMissing(double t) {
    return t > std::numeric_limits<double>::max();
}

// Distance along the unit direction (ux, uy) from (x, y) to the far side of the ellipse
// b^2 x^2 + a^2 y^2 = a^2 b^2, or kMissing. A ray that leaves the wall (`onWall`) has a root
// at its start: it meets the wall again only when it heads inward, at the larger root.
double EllipseWallDistance(double a, double b, double x, double y, double ux, double uy,
                           bool onWall) {
    const double a2 = a * a;
    const double b2 = b * b;
    const double qa = b2 * (ux * ux) + a2 * (uy * uy);
    const double qb = 2 * b2 * x * ux + 2 * a2 * y * uy;
    const double qc = b2 * (x * x) + a2 * (y * y) - a2 * b2;
    const double disc = qb * qb - 4 * qa * qc;
    if (onWall && !(qb < 0)) {
        return kMissing; // heading out of the wall it stands on: its root is the start point
    }
    double t = kMissing;
    if (disc > 0) {
        t = (std::sqrt(disc) - qb) * 0.5 / qa; // the larger root: the exit point
    }
    if (t <= 0) {
        t = kMissing;
    }
    return t;
}

// Larger root along (ux, uy) from (x, y) on the full circle of radius r about (xE, 0), or -1
// when the ray does not cross it.
double FarCircleRoot(double xE, double r, double x, double y, double ux, double uy) {
    const double qa = ux * ux + uy * uy;
    const double qb = 2 * ux * (x - xE) + 2 * uy * y;
    const double qc = (x - xE) * (x - xE) + y * y - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc > 0) {
        return (std::sqrt(disc) - qb) * 0.5 / qa;
    }
    return -1;
}

// Distance along (ux, uy) from (x, y) to the oval wall: the side the ray heads for, else the
// later exit from the two end circles.
double OvalWallDistance(double a, double b, double x, double y, double ux, double uy) {
    double t = kMissing;

    // the straight side the ray heads towards
    if (uy > 0) {
        const double xc = (b - y) * ux / uy + x;
        if (b - a < xc && xc < a - b) {
            t = (b - y) / uy;
        }
    } else if (uy < 0) {
        const double xc = (-b - y) * ux / uy + x;
        if (b - a < xc && xc < a - b) {
            t = (-b - y) / uy;
        }
    }
    if (!(t < 0 || IsMissing(t))) {
        return t;
    }

    // the end half-circles, as full circles of radius b
    const double left = FarCircleRoot(-(a - b), b, x, y, ux, uy);
    const double right = FarCircleRoot(a - b, b, x, y, ux, uy);
    const double far = left > right ? left : right;
    if (far > 0 && far < t) {
        t = far;
    }
    return t;
}

// Nearer root ahead along (ux, uy) from (x, y) on the circle of radius r about (xC, 0), or
// kMissing; tangent rays miss. A ray that leaves the circle (`onCircle`) has a root at its
// start: heading outward it cannot meet the convex circle again, heading inward it meets
// the far side.
double CircleDistance(double xC, double r, double x, double y, double ux, double uy,
                      bool onCircle) {
    if (onCircle && !((x - xC) * ux + y * uy < 0)) {
        return kMissing;
    }
    const double qa = ux * ux + uy * uy;
    const double qb = 2 * ux * x + 2 * uy * y - 2 * ux * xC;
    const double qc = x * x + xC * xC - 2 * xC * x + y * y - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    double t1 = kMissing;
    double t2 = kMissing;
    if (disc > 0) {
        t1 = (std::sqrt(disc) - qb) * 0.5 / qa;
        t2 = onCircle ? kMissing : (-qb - std::sqrt(disc)) * 0.5 / qa;
    }
    if (t1 <= 0) {
        t1 = kMissing;
    }
    if (t2 <= 0) {
        t2 = kMissing;
    }
    return t1 < t2 ? t1 : t2;
}

} // namespace

PlaneHit IntersectPlane(const CavityState& s, bool oval, double x, double y, double dx, double dy,
                        HitKind from) {
    PlaneHit hit;

    // unit direction in the plane
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / len;
    const double uy = dy / len;

    // candidate distances: wall, target, source
    const double a = s.SemiMajor;
    const double b = s.SemiMinor;
    const double c = s.FocalHalf;
    const double tW = oval ? OvalWallDistance(a, b, x, y, ux, uy)
                           : EllipseWallDistance(a, b, x, y, ux, uy, from == HitWall);
    const double tT =
        CircleDistance(s.TargetShift - c, s.TargetRadius, x, y, ux, uy, from == HitTarget);
    const double tS =
        CircleDistance(c + s.SourceShift, s.SourceRadius, x, y, ux, uy, from == HitSource);

    // the nearest candidate, strictly nearer than the others
    double t = 0;
    if (IsMissing(tW) && IsMissing(tT) && IsMissing(tS)) {
        return hit; // nothing ahead
    } else if (tW < tT && tW < tS) {
        hit.kind = HitWall;
        t = tW;
    } else if (tT < tW && tT < tS) {
        hit.kind = HitTarget;
        t = tT;
    } else if (tS < tW && tS < tT) {
        hit.kind = HitSource;
        t = tS;
    } else {
        return hit; // a tie (or a distance that is not a number)
    }
    hit.hasCandidate = true;
    hit.heightDistance = t;
    hit.x = x + ux * t;
    hit.y = y + uy * t;
    hit.result = t;

    // the cut at the line through the target's centre
    if (s.CutoffOn && hit.x < s.TargetShift - c) {
        hit.x = s.TargetShift - c;
        hit.kind = HitNone;
        const double cut = (hit.x - x) / ux;
        hit.y = y + uy * cut;
        hit.result = cut;
    }
    return hit;
}

namespace {

// Writes a plane hit to the callers' outputs, carrying the height along to the candidate's
// point (it stays z when there was no candidate), and returns the distance.
double Report(const PlaneHit& hit, double z, double dz, double& hitX, double& hitY, double& hitZ,
              HitKind& hitKind) {
    hitX = hit.x;
    hitY = hit.y;
    hitZ = hit.hasCandidate ? z + dz * hit.heightDistance : z;
    hitKind = hit.kind;
    return hit.result;
}

} // namespace

double Intersect(const CavityState& s, bool oval, double x, double y, double z, double dx,
                 double dy, double dz, double& hitX, double& hitY, double& hitZ, HitKind& hitKind,
                 HitKind from) {
    if (oval) {
        return IntersectOval(s, x, y, z, dx, dy, dz, hitX, hitY, hitZ, hitKind, from);
    }
    return Report(IntersectPlane(s, false, x, y, dx, dy, from), z, dz, hitX, hitY, hitZ, hitKind);
}

double IntersectOval(const CavityState& s, double x, double y, double z, double dx, double dy,
                     double dz, double& hitX, double& hitY, double& hitZ, HitKind& hitKind,
                     HitKind from) {
    return Report(IntersectPlane(s, true, x, y, dx, dy, from), z, dz, hitX, hitY, hitZ, hitKind);
}
