#include "raytrace/intersect.h"
#include "raytrace/reflect.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Table values are given to six decimals.
constexpr double kTol = 1e-6;

struct IntersectCase {
    const char* name;
    double x, y, z, dx, dy, dz;
    bool cutoff;
    HitKind kind;
    double hitX, hitY, hitZ, result;
};

CavityState Cavity(double a, double b, double r1, double r2) {
    return testcav::Cavity(a, b, r1, r2, 10, 1, 1);
}

void CheckCase(CavityState s, bool oval, const IntersectCase& row) {
    SCOPED_TRACE(row.name);
    s.CutoffOn = row.cutoff;
    double hitX = 99;
    double hitY = 99;
    double hitZ = 99;
    HitKind kind = HitWall;
    const double result =
        Intersect(s, oval, row.x, row.y, row.z, row.dx, row.dy, row.dz, hitX, hitY, hitZ, kind);
    EXPECT_EQ(kind, row.kind);
    EXPECT_NEAR(hitX, row.hitX, kTol);
    EXPECT_NEAR(hitY, row.hitY, kTol);
    EXPECT_NEAR(hitZ, row.hitZ, kTol);
    EXPECT_NEAR(result, row.result, kTol);

    // the plane part alone gives the same point, kind and result
    const PlaneHit plane = IntersectPlane(s, oval, row.x, row.y, row.dx, row.dy);
    EXPECT_EQ(plane.kind, kind);
    EXPECT_EQ(plane.x, hitX);
    EXPECT_EQ(plane.y, hitY);
    EXPECT_EQ(plane.result, result);
}

// a = 5, b = 4 (c = 3), r1 = r2 = 1: target centred at (-3, 0), source at (3, 0).
TEST(Intersect, EllipseTable) {
    const IntersectCase rows[] = {
        {"off the lamp outward: the root 0 on the lamp is dropped", 4, 0, 0, 1, 0, 0.5, false,
         HitWall, 5, 0, 0.5, 1},
        {"into the lamp: its far side", 4, 0, 0, -1, 0, 0.5, false, HitSource, 2, 0, 1, 2},
        {"direction normalised, rise not", 4, 0, 0, -2, 0, 0.5, false, HitSource, 2, 0, 1, 2},
        {"touching both circles misses them", 3, 1, 0, -1, 0, 0.5, false, HitWall, -4.841229, 1,
         3.920615, 7.841229},
        {"wall left of the cut line: cut, height of the wall point", 3, 1, 0, -1, 0, 0.5, true,
         HitNone, -3, 1, 3.920615, 6},
        {"outside, running away", 10, 0, 0, 1, 0, 0.5, false, HitNone, 0, 0, 0, -1},
        {"nothing ahead keeps the start height", 10, 0, 0.25, 1, 0, 0.5, true, HitNone, 0, 0, 0.25,
         -1},
        {"from the wall through the left focus", 3, 3.2, 0, -6 / 6.8, -3.2 / 6.8, 0.5, false,
         HitTarget, -2.117647, 0.470588, 2.9, 5.8},
        {"target right of the cut line is not cut", 3, 3.2, 0, -6, -3.2, 0.5, true, HitTarget,
         -2.117647, 0.470588, 2.9, 5.8},
        {"target's left half", -2.9, 2.9, 0, -0.3, -1, 0.5, false, HitTarget, -3.512371, 0.858764,
         1.065556, 2.131113},
        {"target's left half, cut", -2.9, 2.9, 0, -0.3, -1, 0.5, true, HitNone, -3, 2.566667,
         1.065556, 0.348010},
    };
    const CavityState s = Cavity(5, 4, 1, 1);
    for (const IntersectCase& row : rows) {
        CheckCase(s, false, row);
    }
}

// a = 6, b = 3 (c = 5.196152), r1 = r2 = 0.5: sides from x = -3 to 3, ends centred at +-3.
TEST(Intersect, OvalTable) {
    const IntersectCase rows[] = {
        {"top side", 0, 0, 0, 0, 1, 0, false, HitWall, 0, 3, 0, 3},
        {"bottom side", 0, 0, 0, 0, -1, 0, false, HitWall, 0, -3, 0, 3},
        {"joint of side and end, found by the end circles", 0, 0, 0, 1, 1, 0, false, HitWall, 3, 3,
         0, 4.242641},
        {"along the axis: no side tried, the lamp is nearer", 0, 0, 0, 1, 0, 0, false, HitSource,
         4.696152, 0, 0, 4.696152},
        {"left end: the later of the two circle exits", 0, 2.5, 0, -1, -0.1, 0.5, false, HitWall,
         -5.258963, 1.974104, 2.642596, 5.285193},
        {"left end beyond the cut line", 0, 2.5, 0, -1, -0.1, 0.5, true, HitNone, -5.196152,
         1.980385, 2.642596, 5.222069},
    };
    const CavityState s = Cavity(6, 3, 0.5, 0.5);
    for (const IntersectCase& row : rows) {
        CheckCase(s, true, row);
    }
}

TEST(Intersect, OvalFlagChoosesTheWall) {
    const CavityState s = Cavity(6, 3, 0.5, 0.5);
    double x = 0, y = 0, z = 0;
    HitKind kind = HitNone;
    EXPECT_NEAR(Intersect(s, false, 0, 0, 0, 0, 1, 0, x, y, z, kind), 3, kTol); // (0, b) both
    EXPECT_NEAR(Intersect(s, false, 0, 2, 0, 1, 0, 0, x, y, z, kind), 4.472136, kTol); // ellipse
    EXPECT_NEAR(Intersect(s, true, 0, 2, 0, 1, 0, 0, x, y, z, kind), 5.236068, kTol);  // oval end
    double ox = 0, oy = 0, oz = 0;
    HitKind okind = HitNone;
    const double viaOval = IntersectOval(s, 0, 2, 0, 1, 0, 0, ox, oy, oz, okind);
    EXPECT_EQ(viaOval, Intersect(s, true, 0, 2, 0, 1, 0, 0, x, y, z, kind));
    EXPECT_EQ(ox, x);
    EXPECT_EQ(oy, y);
    EXPECT_EQ(okind, kind);
}

// Equal distances to two surfaces: the wall and the near side of a circle set on it.
TEST(Intersect, ExactTieIsNone) {
    struct TieCase {
        const char* name;
        double d1, d2, dx;
    };
    const TieCase rows[] = {
        {"wall and source at x = 5", 3, 0, 1},    // source centred at (6, 0), radius 1
        {"wall and target at x = -5", 0, -3, -1}, // target centred at (-6, 0), radius 1
    };
    for (const TieCase& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = Cavity(5, 4, 1, 1);
        s.SourceShift = row.d1;
        s.TargetShift = row.d2;
        double x = 9, y = 9, z = 9;
        HitKind kind = HitWall;
        EXPECT_EQ(Intersect(s, false, 0, 0, 0.75, row.dx, 0, 2, x, y, z, kind), -1.0);
        EXPECT_EQ(kind, HitNone);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(z, 0.75);
    }
}

// The surface a ray leaves: its root at the start point is removed, and no other.
TEST(Intersect, TheSurfaceLeftIsNotHitAgain) {
    const CavityState s = Cavity(5, 4, 1, 1); // source centred at (3, 0), target at (-3, 0)
    struct FromCase {
        const char* name;
        double x, y, dx, dy;
        HitKind from;
        HitKind kind;
        double result;
    };
    const FromCase rows[] = {
        {"off the lamp outward", 4, 0, 1, 0, HitSource, HitWall, 1},
        {"off the lamp into it: its far side", 4, 0, -1, 0, HitSource, HitSource, 2},
        {"along the lamp's tangent: no graze of the lamp", 3, 1, -1, 0, HitSource, HitWall,
         7.841229},
        {"off the wall inward: the far side", 5, 0, -1, 0, HitWall, HitSource, 1},
        {"off the wall outward: nothing ahead", 5, 0, 1, 0, HitWall, HitNone, -1},
        {"off the rod outward", -4, 0, -1, 0, HitTarget, HitWall, 1},
    };
    for (const FromCase& row : rows) {
        SCOPED_TRACE(row.name);
        const PlaneHit hit = IntersectPlane(s, false, row.x, row.y, row.dx, row.dy, row.from);
        EXPECT_EQ(hit.kind, row.kind);
        EXPECT_NEAR(hit.result, row.result, kTol);
    }
}

// Every ray of the launch fan, and its next leg off the wall, meets the same surfaces at
// distances in proportion in any unit of length: no threshold or sentinel depends on the unit.
TEST(Intersect, LaunchFanIsTheSameInEveryUnit) {
    for (bool oval : {false, true}) {
        for (double scale : {1e-12, 1e-7, 1e-3, 1e3, 1e7, 1e12, 1e40}) {
            SCOPED_TRACE(testing::Message() << (oval ? "oval" : "ellipse") << ", scale " << scale);
            const CavityState unit = testcav::DefaultCavity();
            CavityState big = unit;
            for (double* v : {&big.SemiMajor, &big.SemiMinor, &big.SourceRadius, &big.TargetRadius,
                              &big.CavityHeight}) {
                *v *= scale;
            }
            big.FocalHalf =
                std::sqrt(big.SemiMajor * big.SemiMajor - big.SemiMinor * big.SemiMinor);
            for (int n = 0; n < 17; ++n) {
                const double phi = n * 0.1963495375;
                for (int k = 0; k < 17; ++k) {
                    const double theta = (phi - 1.5707963) + k * 0.1963495375;
                    const double dx = std::cos(theta);
                    const double dy = std::sin(theta);
                    const double x = unit.FocalHalf + unit.SourceRadius * std::cos(phi);
                    const double y = unit.SourceRadius * std::sin(phi);
                    const PlaneHit one = IntersectPlane(unit, oval, x, y, dx, dy, HitSource);
                    const PlaneHit many =
                        IntersectPlane(big, oval, x * scale, y * scale, dx, dy, HitSource);
                    ASSERT_EQ(many.kind, one.kind) << "point " << n << ", direction " << k;
                    ASSERT_NEAR(many.result / scale, one.result, 1e-9 * one.result);
                    if (one.kind != HitWall) {
                        continue;
                    }
                    // the leg after the reflection, from the wall
                    double rx = 0, ry = 0;
                    Reflect2D(unit, oval, one.x, one.y, dx, dy, rx, ry);
                    const PlaneHit next = IntersectPlane(unit, oval, one.x, one.y, rx, ry, HitWall);
                    const PlaneHit nextMany =
                        IntersectPlane(big, oval, many.x, many.y, rx, ry, HitWall);
                    ASSERT_EQ(nextMany.kind, next.kind) << "point " << n << ", direction " << k;
                }
            }
        }
    }
}

TEST(Intersect, NonFiniteArgumentsGiveNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Args {
        double x, y, dx, dy;
    };
    const Args rows[] = {{nan, 0, 1, 0}, {0, 0, nan, 1}, {inf, 0, 1, 0},
                         {0, 0, inf, 1}, {0, 0, 0, 0},   {0, -inf, 0, 1}};
    for (bool oval : {false, true}) {
        const CavityState s = oval ? Cavity(6, 3, 0.5, 0.5) : Cavity(5, 4, 1, 1);
        for (const Args& a : rows) {
            SCOPED_TRACE(testing::Message() << "oval " << oval << " at (" << a.x << ", " << a.y
                                            << ") along (" << a.dx << ", " << a.dy << ")");
            double x = 9, y = 9, z = 9;
            HitKind kind = HitWall;
            EXPECT_EQ(Intersect(s, oval, a.x, a.y, 0.5, a.dx, a.dy, 1, x, y, z, kind), -1.0);
            EXPECT_EQ(kind, HitNone);
            EXPECT_EQ(z, 0.5);
        }
    }
}

} // namespace
