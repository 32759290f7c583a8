#include "raytrace/ray_trace.h"

#include "raytrace/chord.h"
#include "raytrace/intersect.h"
#include "raytrace/reflect.h"

#include <cmath>

namespace {

// Up to this many folds the end caps are crossed one by one; beyond, in closed form.
constexpr double kFoldsOneByOne = 1024;

} // namespace

void FoldCrossedEndCaps(CavityState& s, double& hitZ, double& w) {
    const double h = s.CavityHeight;

    // an ordinary number of crossings: one reflection at a time
    const double over = hitZ - h / 2;
    if (over / h <= kFoldsOneByOne) {
        while (hitZ > h / 2) {
            s.AbsorbedByReflector += (1 - s.EndRefl) * w;
            w = w * s.EndRefl;
            hitZ = hitZ - h;
        }
        return;
    }

    // very many crossings (or an infinite height): all at once. hitZ - N h lands in
    // (-h/2, h/2]; r = over mod h is exact, and r == 0 means the last fold ends on the cap.
    const double r = std::fmod(over, h);
    const double folds =
        std::isfinite(over) ? std::round((over - r) / h) + (r == 0 ? 0 : 1) : HUGE_VAL;
    hitZ = r == 0 ? h / 2 : r - h / 2;
    const double left = w * std::pow(s.EndRefl, folds);
    s.AbsorbedByReflector += w - left;
    w = left;
}

void RayTrace(CavityState& s, bool oval, PlotSurface& surface, double x, double y, double z,
              double dx, double dy, double dz, double weight) {
    double w = weight;
    HitKind from = HitSource; // the launch point lies on the source, later ones on the wall
    for (int leg = 1;; ++leg) {
        // find the leg
        double hitX = 0;
        double hitY = 0;
        double hitZ = 0;
        HitKind kind = HitNone;
        Intersect(s, oval, x, y, z, dx, dy, dz, hitX, hitY, hitZ, kind, from);

        // fold the height at the end caps, then draw the leg whatever it met
        FoldAtEndCaps(s, hitZ, w);
        surface.DrawLine(s.SemiMajor, x, y, hitX, hitY);

        // settle the outcome
        if (kind == HitTarget) {
            s.AbsorbedByTarget += w;
            s.ChordSum += w * CalculateChord(s, hitX, hitY, hitZ, dx, dy, dz);
            return;
        }
        if (kind == HitSource) {
            s.LostToSource += w;
            return;
        }
        if (kind != HitWall || leg >= kMaxLegs) {
            s.LostToLimits += w; // lost, cut off, or given up at the last leg
            return;
        }

        // reflect at the wall
        Reflect2D(s, oval, hitX, hitY, dx, dy, dx, dy);
        s.AbsorbedByReflector += (1 - s.WallRefl) * w;
        w = w * s.WallRefl;
        const double len = std::sqrt(dx * dx + dy * dy);
        dx = dx / len;
        dy = dy / len;

        // the next leg starts at the wall point
        x = hitX;
        y = hitY;
        z = hitZ;
        from = HitWall;
    }
}
