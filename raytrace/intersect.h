#pragma once

#include "cavity/cavity_state.h"
#include "raytrace/hit_kind.h"

/// Where a ray meets the cavity in the plane: the reported point, the kind of hit, the
/// candidate distance that the height is carried along (`heightDistance`, the distance to the
/// nearest candidate before any cut; 0 when there is no candidate) and the result (distance
/// to the reported point, -1 when nothing was hit). Independent of the ray's height and rise.
struct PlaneHit {
    double x = 0;
    double y = 0;
    HitKind kind = HitNone;
    bool hasCandidate = false; ///< false for "nothing ahead" and ties: the height stays z
    double heightDistance = 0; ///< t of the nearest candidate: hitZ = z + dz * t
    double result = -1.0;
};

/// The next hit of the ray from (x, y) along (dx, dy) (any non-zero length) in the plane of
/// cavity `s`, on the oval wall when `oval`, else on the ellipse; the Cutoff rule included.
/// `from` names the surface the ray leaves (HitWall, HitTarget or HitSource): its root at the
/// start point is removed, and no other, whatever the unit of length. With HitNone every
/// root ahead (distance > 0) counts.
PlaneHit IntersectPlane(const CavityState& s, bool oval, double x, double y, double dx, double dy,
                        HitKind from = HitNone);

/// The next hit of the ray from (x, y, z) along (dx, dy) with rise dz per unit of in-plane
/// distance. Hands the call to IntersectOval when `oval`. Returns the in-plane distance to
/// (hitX, hitY), or -1.0 when nothing was hit (then hitX = hitY = 0, hitZ = z, HitNone).
/// `from` as for IntersectPlane.
double Intersect(const CavityState& s, bool oval, double x, double y, double z, double dx,
                 double dy, double dz, double& hitX, double& hitY, double& hitZ, HitKind& hitKind,
                 HitKind from = HitNone);

/// Intersect for the oval wall: straight sides y = +-b for |x| < a - b, half circles of
/// radius b at the ends.
double IntersectOval(const CavityState& s, double x, double y, double z, double dx, double dy,
                     double dz, double& hitX, double& hitY, double& hitZ, HitKind& hitKind,
                     HitKind from = HitNone);
