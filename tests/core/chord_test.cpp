/*
 * Tests two routines of the ray tracer: VectorCosine, on vector pairs whose angle is known, and
 * CalculateChord, the length a ray crosses inside a rod of radius r2 from a given entry point. Rod
 * builds the rod state, and each table row varies only the direction or the height against a value
 * worked by hand. A second test sweeps entry points and angles on a shifted rod against the
 * refraction formula with index 1.52. The last requires that non-finite input never yields a
 * negative length.
 */
#include "raytrace/chord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTol = 1e-6;

// Sets only the four fields the chord depends on here, in the order c, d2, r2, h that the comments
// use.
CavityState Rod(double c, double d2, double r2, double h) {
    CavityState s;
    s.FocalHalf = c;
    s.TargetShift = d2;
    s.TargetRadius = r2;
    s.CavityHeight = h;
    return s;
}

TEST(VectorCosine, Table) {
    struct Case {
        const char* name;
        double x1, y1, z1, x2, y2, z2, cosine;
    };
    const Case rows[] = {
        {"parallel, different lengths", 1, 2, 3, 2, 4, 6, 1},
        {"opposite", 0.5, -1, 2, -5, 10, -20, -1},
        {"perpendicular", 3, 0, 0, 0, 0.25, 0, 0},
        {"perpendicular out of the plane", 1, 1, 0, 0, 0, 7, 0},
        {"45 degrees", 2, 2, 0, 5, 0, 0, std::sqrt(0.5)},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows mix lengths and signs, so agreement within 1e-15 shows the result does not
        // depend on the vectors' lengths.
        EXPECT_NEAR(VectorCosine(row.x1, row.y1, row.z1, row.x2, row.y2, row.z2), row.cosine,
                    1e-15);
    }
}

// c = 5, d2 = 0, r2 = 1: the rod is centred at (-5, 0); the entry point is (-4, 0, 0).
TEST(CalculateChord, Table) {
    struct Case {
        const char* name;
        double dx, dy, dz, h, chord;
    };
    // Worked rows: at 45 degrees tan 1 bends to 1/1.52, giving 2 * 1.52 / sqrt(1.52^2 + 1) =
    // 1.670834; rising at 45 degrees crosses 2 in the plane and climbs 2 / 1.52 = 1.316, giving
    // sqrt(4 + 1.731) = 2.394014; with h = 2 the climb stops at 1, giving sqrt(5) = 2.236068.
    const Case rows[] = {
        {"along the inward normal: the diameter", -1, 0, 0, 10, 2},
        {"any positive multiple of the direction", -2, 0, 0, 10, 2},
        {"in the plane at 45 degrees: tan bent by 1.52", -1, 1, 0, 10, 1.670834},
        {"the same, scaled", -3, 3, 0, 10, 1.670834},
        {"rising, exit height within the rod", -1, 0, 1, 10, 2.394014},
        {"rising, exit height held at h/2", -1, 0, 1, 2, 2.236068},
        {"falling, exit height held at -h/2", -1, 0, -1, 2, 2.236068},
        {"leaving the circle", 1, 1, 0, 10, 0},
        {"grazing", 0, 1, 0, 10, 0},
        {"no part in the plane", 0, 0, 1, 10, 0},
    };
    const CavityState s = Rod(5, 0, 1, 10);
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState rod = s;
        rod.CavityHeight = row.h;
        EXPECT_NEAR(CalculateChord(rod, -4, 0, 0, row.dx, row.dy, row.dz), row.chord, kTol);
    }
}

// A shifted rod and an entry point off the axis: a ray at angle theta to the inward normal is
// bent to theta' with tan theta' = tan theta / 1.52 and crosses 2 r2 cos theta'.
TEST(CalculateChord, ShiftedRodInThePlane) {
    const double c = 3;
    const double d2 = 0.5;
    const double r2 = 0.8;
    const CavityState s = Rod(c, d2, r2, 4);
    for (double entry : {0.3, 1.0, 2.2, -1.4}) {
        for (double theta : {0.0, 0.4, -0.9, 1.3}) {
            SCOPED_TRACE(testing::Message() << "entry " << entry << " theta " << theta);
            const double x = d2 - c + r2 * std::cos(entry);
            const double y = r2 * std::sin(entry);
            // The point sits at angle entry from the rod's centre, so entry + pi points along the
            // inward normal.
            const double in = entry + 3.14159265358979 + theta; // inward normal turned by theta
            const double expected = 2 * r2 * std::cos(std::atan(std::tan(theta) / 1.52));
            EXPECT_NEAR(CalculateChord(s, x, y, 1.5, std::cos(in), std::sin(in), 0), expected,
                        1e-9);
        }
    }
}

TEST(CalculateChord, NonFiniteArgumentsDoNotFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CavityState s = Rod(5, 0, 1, 10);
    const double chords[] = {
        CalculateChord(s, nan, 0, 0, -1, 0, 0), CalculateChord(s, -4, 0, 0, nan, 0, 0),
        CalculateChord(s, -4, 0, inf, -1, 0, 0), CalculateChord(s, -4, 0, 0, -1, 0, inf),
        CalculateChord(s, -4, 0, 0, -inf, 0, 0)};
    for (double chord : chords) {
        // NaN compares false with everything, so only a negative result fails.
        EXPECT_FALSE(chord < 0) << chord; // 0, a length, or not a number
    }
}

} // namespace
