#include "raytrace/sweep.h"

#include "raytrace/chord.h"
#include "raytrace/hit_kind.h"
#include "raytrace/intersect.h"
#include "raytrace/ray_trace.h"
#include "raytrace/reflect.h"

#include <cmath>
#include <vector>

namespace {

// Angles in radians, as decimal constants.
constexpr double kAngleStep = 6.2831852 * 0.5 * 0.0625; // a 32nd of a turn
static_assert(kAngleStep == 0.1963495375, "the angle step is the decimal 0.1963495375");
constexpr double kQuarterTurn = 1.5707963;
constexpr double kElevationStep = 0.1963495375;
constexpr double kHalfTurn = 3.1415926;

// Index ranges of the automatic sweep.
constexpr int kFirstHeight = -9;
constexpr int kLastHeight = 9;
constexpr int kElevations = 8;
constexpr int kPoints = 17;     // points on the upper half of the source circle
constexpr int kDirections = 17; // directions across the outward half-turn

// One launch point on the source circle.
struct LaunchPoint {
    double x;
    double y;
};

LaunchPoint PointOnSource(double xc, double r1, int n) {
    const double phi = n * kAngleStep;
    return {xc + r1 * std::cos(phi), r1 * std::sin(phi)};
}

// Launch direction k at point n: (cos theta, sin theta).
void LaunchDirection(int n, int k, double& dx, double& dy) {
    const double phi = n * kAngleStep;
    const double theta = (phi - kQuarterTurn) + k * kAngleStep;
    dx = std::cos(theta);
    dy = std::sin(theta);
}

double LaunchHeight(double h, int m) {
    const double z = m * h * 0.5 / 10;
    // Within a factor 9 of the largest double, m * h overflows although the launch height
    // itself (at most 0.45 h) does not; an infinite height would fold into NaN at the end caps.
    if (std::isinf(z) && std::isfinite(h)) {
        return m * (h * 0.5 / 10);
    }
    return z;
}

double LaunchRise(int j) {
    return std::sin(j * kElevationStep) / std::cos(j * kElevationStep);
}

// The path of one (point, direction) pair in the cavity plane. It does not depend on the
// launch height or rise, so the automatic sweep replays it for all of them.
struct PlanePath {
    int legs = 0;           // legs traced, 1 .. kMaxLegs
    HitKind last = HitNone; // kind of the last leg
    double launchX = 0;     // launch point and direction
    double launchY = 0;
    double launchDx = 0;
    double launchDy = 0;
    double endX = 0; // last hit point and the direction arriving there
    double endY = 0;
    double endDx = 0;
    double endDy = 0;
    bool hasCandidate[kMaxLegs] = {}; // false: the height stays where the leg started
    double distance[kMaxLegs] = {};   // distance the height is carried along, per leg
    // per elevation j: the launch weight, and the rod crossing when the path ends on the rod
    double weight[kElevations] = {};
    ChordCrossing chord[kElevations] = {};
};

// Traces the plane part of a ray as RayTrace does, drawing each leg once.
void TracePlanePath(const CavityState& s, bool oval, PlotSurface& surface, PlanePath& path) {
    double x = path.launchX;
    double y = path.launchY;
    double dx = path.launchDx;
    double dy = path.launchDy;
    HitKind from = HitSource; // the launch point lies on the source, later ones on the wall
    for (int leg = 1;; ++leg) {
        const PlaneHit hit = IntersectPlane(s, oval, x, y, dx, dy, from);
        surface.DrawLine(s.SemiMajor, x, y, hit.x, hit.y);
        path.hasCandidate[leg - 1] = hit.hasCandidate;
        path.distance[leg - 1] = hit.heightDistance;
        if (hit.kind != HitWall || leg >= kMaxLegs) {
            path.legs = leg;
            path.last = hit.kind;
            path.endX = hit.x;
            path.endY = hit.y;
            path.endDx = dx;
            path.endDy = dy;
            return;
        }

        // reflect at the wall
        Reflect2D(s, oval, hit.x, hit.y, dx, dy, dx, dy);
        const double len = std::sqrt(dx * dx + dy * dy);
        dx = dx / len;
        dy = dy / len;
        x = hit.x;
        y = hit.y;
        from = HitWall;
    }
}

// Replays a traced path for launch height z and elevation j (rise dz): the same tally
// additions, in the same order and with the same arithmetic, as RayTrace.
void ReplayPath(CavityState& s, const PlanePath& path, double z, int j, double dz) {
    double w = path.weight[j];
    for (int leg = 0; leg < path.legs; ++leg) {
        // carry the height along the leg and fold it at the end caps
        double hitZ = path.hasCandidate[leg] ? z + dz * path.distance[leg] : z;
        FoldAtEndCaps(s, hitZ, w);
        if (leg + 1 < path.legs) {
            // a wall reflection on the way
            s.AbsorbedByReflector += (1 - s.WallRefl) * w;
            w = w * s.WallRefl;
            z = hitZ;
            continue;
        }

        // settle the outcome of the last leg
        if (path.last == HitTarget) {
            s.AbsorbedByTarget += w;
            s.ChordSum += w * FinishChord(path.chord[j], hitZ);
        } else if (path.last == HitSource) {
            s.LostToSource += w;
        } else {
            s.LostToLimits += w;
        }
    }
}

void LaunchManual(CavityState& s, PlotSurface& surface, const SweepOptions& options) {
    const double xc = s.SourceShift + s.FocalHalf;
    const LaunchPoint p = PointOnSource(xc, s.SourceRadius, options.point);
    const double z = 0;
    const double dz = 0;
    for (int k = 0; k < kDirections; ++k) {
        double dx = 0;
        double dy = 0;
        LaunchDirection(options.point, k, dx, dy);
        const double w = options.lambert ? ManualLambertWeight(k) : 1;
        RayTrace(s, options.oval, surface, p.x, p.y, z, dx, dy, dz, w);
    }
}

} // namespace

double ManualLambertWeight(int k) {
    return std::cos((k - 8) * kHalfTurn * 0.0625);
}

long SweepRayCount(const SweepOptions& options) {
    if (!options.automatic) {
        return kDirections;
    }
    return long{kLastHeight - kFirstHeight + 1} * kElevations * kPoints * kDirections;
}

void LaunchRaysPlain(CavityState& s, PlotSurface& surface, const SweepOptions& options) {
    if (!options.automatic) {
        LaunchManual(s, surface, options);
        return;
    }
    const double xc = s.SourceShift + s.FocalHalf;
    const double h = s.CavityHeight;
    for (int m = kFirstHeight; m <= kLastHeight; ++m) {
        const double z = LaunchHeight(h, m);
        for (int j = 0; j < kElevations; ++j) {
            const double dz = LaunchRise(j);
            for (int n = 0; n < kPoints; ++n) {
                const LaunchPoint p = PointOnSource(xc, s.SourceRadius, n);
                for (int k = 0; k < kDirections; ++k) {
                    double dx = 0;
                    double dy = 0;
                    LaunchDirection(n, k, dx, dy);
                    const double w =
                        options.lambert ? VectorCosine(dx, dy, dz, p.x - xc, p.y, 0) : 1;
                    RayTrace(s, options.oval, surface, p.x, p.y, z, dx, dy, dz, w);
                }
            }
        }
    }
}

void LaunchRays(CavityState& s, PlotSurface& surface, const SweepOptions& options) {
    if (!options.automatic) {
        LaunchManual(s, surface, options); // 17 rays: nothing repeats
        return;
    }
    const double xc = s.SourceShift + s.FocalHalf;
    const double h = s.CavityHeight;
    double rise[kElevations];
    for (int j = 0; j < kElevations; ++j) {
        rise[j] = LaunchRise(j);
    }

    // trace and draw the 17 x 17 plane paths once
    std::vector<PlanePath> paths(kPoints * kDirections);
    for (int n = 0; n < kPoints; ++n) {
        const LaunchPoint p = PointOnSource(xc, s.SourceRadius, n);
        for (int k = 0; k < kDirections; ++k) {
            PlanePath& path = paths[n * kDirections + k];
            path.launchX = p.x;
            path.launchY = p.y;
            LaunchDirection(n, k, path.launchDx, path.launchDy);
            TracePlanePath(s, options.oval, surface, path);

            // what depends on the elevation but not on the height
            for (int j = 0; j < kElevations; ++j) {
                const double dz = rise[j];
                path.weight[j] = options.lambert ? VectorCosine(path.launchDx, path.launchDy, dz,
                                                                path.launchX - xc, path.launchY, 0)
                                                 : 1;
                if (path.last == HitTarget) {
                    path.chord[j] =
                        PrepareChord(s, path.endX, path.endY, path.endDx, path.endDy, dz);
                }
            }
        }
    }

    // replay them for every height and rise, in the order of the plain sweep
    for (int m = kFirstHeight; m <= kLastHeight; ++m) {
        const double z = LaunchHeight(h, m);
        for (int j = 0; j < kElevations; ++j) {
            const double dz = rise[j];
            for (int n = 0; n < kPoints; ++n) {
                for (int k = 0; k < kDirections; ++k) {
                    ReplayPath(s, paths[n * kDirections + k], z, j, dz);
                }
            }
        }
    }
}
