// The analysis's three-dimensional cavity: where rays meet the wall, the cylinders and the
// end caps, and how the wall turns them.
#include "analysis/fresnel.h"
#include "analysis/geometry.h"
#include "scene/wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

WallSpec Ellipse(double a, double b) {
    WallSpec form;
    form.a = a;
    form.b = b;
    return form;
}

// The ellipse's normal bisects the lines to its foci: light from one focus is reflected
// through the other, wherever it meets the wall.
TEST(WallNormal, EllipseReflectsFocusIntoFocus) {
    const double a = 10.71;
    const double b = 9.471;
    const std::unique_ptr<Wall> wall = MakeWall(Ellipse(a, b));
    const double c = std::sqrt(a * a - b * b);
    for (int k = 0; k < 360; k += 7) {
        const double angle = k * 3.141592653589793 / 180;
        const Vec3 d{std::cos(angle), std::sin(angle), 0};
        const double t = wall->Exit(c, 0, d.x, d.y);
        const double x = c + t * d.x;
        const double y = t * d.y;
        const Point2 n = wall->Normal(x, y);
        const Vec3 r = ReflectDirection(d, n.x, n.y);
        // the reflected ray's line passes through (-c, 0)
        EXPECT_NEAR((-c - x) * r.y - (0 - y) * r.x, 0, 1e-12 * a) << "angle " << k;
        EXPECT_GT((-c - x) * r.x + (0 - y) * r.y, 0) << "angle " << k;
    }
}

TEST(WallNormal, OvalSidesAndEnds) {
    // a = 6, b = 3: sides over |x| <= 3, end circles of radius 3 about (+-3, 0)
    WallSpec form = Ellipse(6, 3);
    form.shape = WallShape::Oval;
    const std::unique_ptr<Wall> wall = MakeWall(form);
    struct Case {
        double x, y, nx, ny; // the outward normal
    };
    const Case rows[] = {
        {0, 3, 0, 1},
        {-2.5, -3, 0, -1},
        {6, 0, 1, 0},
        {3 + 3 / std::sqrt(2.0), 3 / std::sqrt(2.0), 1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
        {-6, 0, -1, 0},
    };
    for (const Case& row : rows) {
        const Point2 n = wall->Normal(row.x, row.y);
        EXPECT_NEAR(n.x, row.nx, 1e-15) << row.x << ", " << row.y;
        EXPECT_NEAR(n.y, row.ny, 1e-15) << row.x << ", " << row.y;
    }
    // through the joint of the top side and the right end: the side's line is met at x = 3
    EXPECT_NEAR(wall->Exit(0, 0, 1, 1), 3, 1e-15);
    EXPECT_NEAR(wall->Exit(0, 0, 1, 0), 6, 1e-15);
    EXPECT_TRUE(wall->Contains(5.9, 0));
    EXPECT_FALSE(wall->Contains(5.9, 1));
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
        const double entry = CircleEntry(2, 0, 1, row.x, row.y, row.dx, row.dy);
        if (row.entry == kNoHit) {
            EXPECT_EQ(entry, kNoHit);
            continue;
        }
        EXPECT_NEAR(entry, row.entry, 1e-15);
        const double x = row.x + entry * row.dx;
        const double y = row.y + entry * row.dy;
        EXPECT_NEAR(CircleExit(2, 0, 1, x, y, row.dx, row.dy), row.exit, 1e-15);
    }
    // from the centre, and from the far side outwards (nothing left to cross)
    EXPECT_NEAR(CircleExit(2, 0, 1, 2, 0, 0, -3), 1.0 / 3, 1e-15);
    EXPECT_EQ(CircleExit(2, 0, 1, 3, 0, 1, 0), 0);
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
