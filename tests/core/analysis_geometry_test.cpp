// The analysis's three-dimensional cavity: where rays meet the wall, the cylinders and the
// end caps, and how the wall turns them.
#include "analysis/fresnel.h"
#include "analysis/geometry.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// How far (x, y) is from the wall, relative to its size: 0 on the wall.
double WallResidual(const CavityGeometry& g, double x, double y) {
    if (!g.oval) {
        return std::fabs(std::hypot(x / g.a, y / g.b) - 1);
    }
    if (std::fabs(x) <= g.sideHalf) {
        return std::fabs(std::fabs(y) - g.b) / g.b;
    }
    return std::fabs(std::hypot(std::fabs(x) - g.sideHalf, y) - g.b) / g.b;
}

// Rays bounce from wall to wall in random cavities of every size; each leg ends on the wall,
// ahead of where it started, and the reflected ray heads back inside. No threshold is needed
// at any scale.
TEST(WallExit, LegsEndOnTheWallAtAnyScale) {
    const unsigned seed = 4242;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200; ++i) {
        const double scale = std::exp(std::log(1e-12) + unit(rng) * std::log(1e24));
        const double a = scale * (1 + unit(rng));
        const double b = a * (0.2 + 0.8 * unit(rng));
        CavityGeometry g = MakeGeometry(testcav::Cavity(a, b, 0.01 * a, 0.01 * a), false);
        g.oval = unit(rng) < 0.5;
        SCOPED_TRACE(testing::Message() << "a " << a << " b " << b << " oval " << g.oval);
        // a start inside, then 50 bounces
        double x = (unit(rng) - 0.5) * b;
        double y = (unit(rng) - 0.5) * b;
        const double angle = 2 * 3.141592653589793 * unit(rng);
        Vec3 d{std::cos(angle) * 0.6, std::sin(angle) * 0.6, 0.8};
        for (int leg = 0; leg < 50; ++leg) {
            const double t = WallExit(g, x, y, d.x, d.y);
            ASSERT_GT(t, 0) << "leg " << leg;
            x += t * d.x;
            y += t * d.y;
            ASSERT_LT(WallResidual(g, x, y), 1e-12) << "leg " << leg;
            double nx = 0;
            double ny = 0;
            WallNormal(g, x, y, nx, ny);
            d = ReflectDirection(d, nx, ny);
            ASSERT_GT(d.x * nx + d.y * ny, 0) << "leg " << leg; // inward again
            ASSERT_NEAR(d.z, 0.8, 1e-15);
        }
    }
}

// The ellipse's normal bisects the lines to its foci: light from one focus is reflected
// through the other, wherever it meets the wall.
TEST(WallNormal, EllipseReflectsFocusIntoFocus) {
    const CavityGeometry g = MakeGeometry(testcav::DefaultCavity(), false);
    const double c = std::sqrt(g.a * g.a - g.b * g.b);
    for (int k = 0; k < 360; k += 7) {
        const double angle = k * 3.141592653589793 / 180;
        const Vec3 d{std::cos(angle), std::sin(angle), 0};
        const double t = WallExit(g, c, 0, d.x, d.y);
        const double x = c + t * d.x;
        const double y = t * d.y;
        double nx = 0;
        double ny = 0;
        WallNormal(g, x, y, nx, ny);
        const Vec3 r = ReflectDirection(d, nx, ny);
        // the reflected ray's line passes through (-c, 0)
        EXPECT_NEAR((-c - x) * r.y - (0 - y) * r.x, 0, 1e-12 * g.a) << "angle " << k;
        EXPECT_GT((-c - x) * r.x + (0 - y) * r.y, 0) << "angle " << k;
    }
}

TEST(WallNormal, OvalSidesAndEnds) {
    // a = 6, b = 3: sides over |x| <= 3, end circles of radius 3 about (+-3, 0)
    const CavityGeometry g = MakeGeometry(testcav::Cavity(6, 3, 0.5, 0.5), true);
    struct Case {
        double x, y, nx, ny;
    };
    const Case rows[] = {
        {0, 3, 0, -1},
        {-2.5, -3, 0, 1},
        {6, 0, -1, 0},
        {3 + 3 / std::sqrt(2.0), 3 / std::sqrt(2.0), -1 / std::sqrt(2.0), -1 / std::sqrt(2.0)},
        {-6, 0, 1, 0},
    };
    for (const Case& row : rows) {
        double nx = 0;
        double ny = 0;
        WallNormal(g, row.x, row.y, nx, ny);
        EXPECT_NEAR(nx, row.nx, 1e-15) << row.x << ", " << row.y;
        EXPECT_NEAR(ny, row.ny, 1e-15) << row.x << ", " << row.y;
    }
    // through the joint of the top side and the right end: the side's line is met at x = 3
    EXPECT_NEAR(WallExit(g, 0, 0, 1, 1), 3, 1e-15);
    EXPECT_NEAR(WallExit(g, 0, 0, 1, 0), 6, 1e-15);
    EXPECT_TRUE(InsideWall(g, 5.9, 0));
    EXPECT_FALSE(InsideWall(g, 5.9, 1));
}

TEST(Circle, EntryAndExit) {
    struct Case {
        const char* name;
        double x, y, dx, dy;
        double entry, exit; // along (dx, dy), in units of its length; exit from the entry
    };
    // the circle of radius 1 about (2, 0)
    const Case rows[] = {
        {"head on", 5, 0, -1, 0, 2, 2},
        {"head on, direction of length 2", 5, 0, -2, 0, 1, 1},
        {"chord at height 0.6", 0, 0.6, 1, 0, 1.2, 1.6},
        {"tangent", 0, 1, 1, 0, kNoHit, 0},
        {"moving away", 4, 0, 1, 0, kNoHit, 0},
        {"passing beside", 0, 1.5, 1, 0, kNoHit, 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const double entry = CircleEntry(2, 1, row.x, row.y, row.dx, row.dy);
        if (row.entry == kNoHit) {
            EXPECT_EQ(entry, kNoHit);
            continue;
        }
        EXPECT_NEAR(entry, row.entry, 1e-15);
        const double x = row.x + entry * row.dx;
        const double y = row.y + entry * row.dy;
        EXPECT_NEAR(CircleExit(2, 1, x, y, row.dx, row.dy), row.exit, 1e-15);
    }
    // from the centre, and from the far side outwards (nothing left to cross)
    EXPECT_NEAR(CircleExit(2, 1, 2, 0, 0, -3), 1.0 / 3, 1e-15);
    EXPECT_EQ(CircleExit(2, 1, 3, 0, 1, 0), 0);
}

TEST(PassCaps, FoldsTheHeight) {
    struct Case {
        const char* name;
        double z, dz, s;
        long long crossings;
        double endZ, endDz, firstAt;
    };
    // caps at z = -1 and z = +1, 2 apart
    const Case rows[] = {
        {"no cap on the way", 0, 0.5, 1, 0, 0.5, 0.5, 0},
        {"level", 0.3, 0, 100, 0, 0.3, 0, 0},
        {"one reflection", 0.5, 1, 1, 1, 0.5, -1, 0.5},
        {"two reflections", 0, 1, 4.5, 2, 0.5, 1, 1},
        {"downwards, three reflections", 0, -0.5, 11, 3, -0.5, 0.5, 2},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const CapPassage p = PassCaps(1, row.z, row.dz, row.s);
        EXPECT_EQ(p.crossings, row.crossings);
        EXPECT_NEAR(p.z, row.endZ, 1e-15);
        EXPECT_EQ(p.dz, row.endDz);
        if (row.crossings > 0) {
            EXPECT_NEAR(p.firstAt, row.firstAt, 1e-15);
            EXPECT_NEAR(p.spacing, 2 / std::fabs(row.dz), 1e-15);
        }
    }
}

// The closed form against reflecting one cap at a time.
TEST(PassCaps, AgreesWithReflectingStepByStep) {
    const unsigned seed = 77;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 1000; ++i) {
        const double half = 0.1 + unit(rng);
        const double z0 = (2 * unit(rng) - 1) * half;
        const double dz0 = 2 * unit(rng) - 1;
        const double s = 20 * unit(rng);
        // step by step: to the cap ahead, turn, and so on
        double z = z0;
        double dz = dz0;
        double left = s;
        long long crossings = 0;
        while (dz != 0) {
            const double toCap = ((dz > 0 ? half : -half) - z) / dz;
            if (toCap >= left) {
                break;
            }
            left -= toCap;
            z = dz > 0 ? half : -half;
            dz = -dz;
            ++crossings;
        }
        z += dz * left;
        const CapPassage p = PassCaps(half, z0, dz0, s);
        ASSERT_EQ(p.crossings, crossings) << "z " << z0 << " dz " << dz0 << " s " << s;
        ASSERT_NEAR(p.z, z, 1e-12) << "z " << z0 << " dz " << dz0 << " s " << s;
        ASSERT_EQ(p.dz, dz);
    }
}

} // namespace
