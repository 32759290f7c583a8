/*
 * FoldAtEndCaps and RayTrace are exercised on small cavities built by testcav::Cavity, whose sixth
 * argument is the wall reflectance and seventh the end-cap reflectance, as the expected weights
 * below show. FoldAtEndCaps takes a height above the upper cap, subtracts the cavity height per
 * crossing, scales the weight by the cap reflectance and books the loss in AbsorbedByReflector.
 * RayTrace follows one ray, splits its weight among the outcome tallies and the reflector, and
 * draws its legs on a PlotSurface. The cases check that weight is conserved, that tallies and
 * pixels match hand counts, and that non-finite input still returns.
 */
#include "raytrace/ray_trace.h"
#include "tests/support/cavities.h"

#include "raytrace/chord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979;

using testcav::Cavity;

// Sums the reflector loss and the three exits; after ZeroTallies, this should equal one ray's
// launch weight.
double OutcomeSum(const CavityState& s) {
    return s.AbsorbedByReflector + s.AbsorbedByTarget + s.LostToSource + s.LostToLimits;
}

// A random accepted cavity whose height is hOverA times its semi-major axis.
CavityState RandomCavity(std::mt19937_64& rng, double hOverA) {
    CavityState s = testcav::RandomAcceptedCavity(rng);
    // Only the height is overridden; every other parameter stays as RandomAcceptedCavity drew it.
    s.CavityHeight = s.SemiMajor * hOverA;
    return s;
}

TEST(FoldAtEndCaps, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double h, hitZ, hitZAfter;
        int folds;
    };
    // These rows use h = 10 and a cap reflectance of 0.5. A hitZ folds while it lies strictly
    // above h/2 = 5, so 25 goes to 15, then 5, and stops after two folds, while 26 reaches -4
    // after three. A height that is zero, negative, NaN or infinite, and a NaN or minus-infinite
    // hitZ, leave both hitZ and the weight untouched.
    const Case rows[] = {
        {"inside", 10, 4, 4, 0},
        {"on the upper cap: strict", 10, 5, 5, 0},
        {"one fold", 10, 7, -3, 1},
        {"two folds ending on the cap", 10, 25, 5, 2},
        {"three folds", 10, 26, -4, 3},
        {"below the lower cap is left alone", 10, -20, -20, 0},
        {"a thousand folds one by one", 1, 1000.25, 0.25, 1000},
        {"zero height", 0, 3, 3, 0},
        {"negative height", -2, 3, 3, 0},
        {"height not a number", nan, 3, 3, 0},
        {"infinite height", inf, 3, 3, 0},
        {"hitZ not a number", 10, nan, nan, 0},
        {"hitZ minus infinity", 10, -inf, -inf, 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = Cavity(5, 4, 1, 1, row.h, 1, 0.5);
        double hitZ = row.hitZ;
        double w = 3;
        FoldAtEndCaps(s, hitZ, w);
        if (std::isnan(row.hitZAfter)) {
            EXPECT_TRUE(std::isnan(hitZ));
        } else {
            EXPECT_EQ(hitZ, row.hitZAfter);
        }
        // Each fold halves the weight, so three folds take w = 3 to 0.375.
        EXPECT_EQ(w, std::ldexp(3.0, -row.folds));
        // Whatever the folds remove from w lands in AbsorbedByReflector, which starts at zero.
        EXPECT_NEAR(s.AbsorbedByReflector + w, 3, 1e-15);
    }
}

// Beyond a thousand or so folds the caps are crossed all at once; the result must be what the
// crossings one at a time give.
TEST(FoldAtEndCaps, ManyFoldsMatchOneByOne) {
    struct Case {
        double h, hitZ, refl;
    };
    const Case rows[] = {
        {1, 1025.75, 0.999},      {1, 2000.5, 0.999},  {1, 5000.25, 0.9999},
        {0.3, 4321.1, 0.9995},    {23, 1e5, 0.99999},  {1e-3, 17.3, 0.9999},
        {2.5, 1e4 + 1.25, 0.999}, {1, 1e5 + 0.5, 1.0}, {7, 123456.7, 0.99995},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(testing::Message() << "h " << row.h << " hitZ " << row.hitZ);
        double loopZ = row.hitZ;
        double loopW = 1;
        long folds = 0;
        // Reference answer, one crossing per pass, which the bulk path must reproduce.
        while (loopZ > row.h / 2) {
            loopW = loopW * row.refl;
            loopZ = loopZ - row.h;
            ++folds;
        }
        CavityState s = Cavity(5, 4, 1, 1, row.h, 1, row.refl);
        double hitZ = row.hitZ;
        double w = 1;
        FoldAtEndCaps(s, hitZ, w);
        // Guards the row itself, so every case really has more than 1024 folds.
        EXPECT_GT(folds, 1024);
        // The tolerances scale with hitZ and loopW because the loop's repeated subtraction and
        // multiplication accumulate rounding.
        EXPECT_NEAR(hitZ, loopZ, 1e-9 * row.hitZ);
        EXPECT_GT(hitZ, -row.h / 2);
        EXPECT_LE(hitZ, row.h / 2);
        EXPECT_NEAR(w, loopW, 1e-10 * loopW);
        EXPECT_NEAR(s.AbsorbedByReflector + w, 1, 1e-15);
    }
}

TEST(FoldAtEndCaps, EndlessHeightsEndAtOnce) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double h, hitZ, refl, wAfter;
    };
    // When the fold count is unbounded or unrepresentable, the weight must end at once: at zero,
    // or at 1 with lossless caps.
    const Case rows[] = {
        {"infinite hitZ", 23, inf, 0.7, 0},
        {"infinite hitZ, lossless caps", 23, inf, 1, 1},
        {"huge hitZ over a tiny h", 1e-12, 1e300, 0.7, 0},
        {"denormal h", 5e-324, 1, 0.7, 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = Cavity(5, 4, 1, 1, row.h, 1, row.refl);
        double hitZ = row.hitZ;
        double w = 1;
        FoldAtEndCaps(s, hitZ, w);
        EXPECT_EQ(w, row.wAfter);
        EXPECT_EQ(s.AbsorbedByReflector, 1 - row.wAfter);
        // Written as not-greater so that a NaN hitZ after folding also passes.
        EXPECT_FALSE(hitZ > row.h / 2);
    }
}

// Every ray hands its whole launch weight to the four outcome tallies and the reflector.
TEST(RayTrace, ConservesWeight) {
    const unsigned seed = 8675309;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    PlotSurface surface;
    surface.Prepare(200, 200);
    for (int cavity = 0; cavity < 200; ++cavity) {
        // Heights run from 0.1 to 10.1 times the semi-major axis.
        CavityState base = RandomCavity(rng, 0.1 + 10 * unit(rng));
        const bool oval = unit(rng) < 0.5;
        // Centre of the lamp circle; each launch point lies on its rim at angle phi.
        const double xc = base.SourceShift + base.FocalHalf;
        const double h = base.CavityHeight;
        for (int ray = 0; ray < 100; ++ray) {
            const double phi = 2 * kPi * unit(rng);
            // Theta lies within a quarter turn of phi, so the direction never points into the
            // lamp.
            const double theta = phi - kPi / 2 + kPi * unit(rng);
            // Start heights stay just inside the caps, and about a fifth of the rays run flat with
            // dz = 0.
            const double z = h * (unit(rng) - 0.5) * 0.999;
            const double dz = unit(rng) < 0.2 ? 0 : 5 * unit(rng);
            const double weight = 2 * unit(rng);
            CavityState s = base;
            ZeroTallies(s);
            RayTrace(s, oval, surface, xc + base.SourceRadius * std::cos(phi),
                     base.SourceRadius * std::sin(phi), z, std::cos(theta), std::sin(theta), dz,
                     weight);
            ASSERT_NEAR(OutcomeSum(s), weight, 1e-12 * weight)
                << "cavity " << cavity << " ray " << ray << " oval " << oval;
            // RayTrace must not touch TotalEmitted.
            ASSERT_EQ(s.TotalEmitted, 0);
            // With both reflectances equal to 1, nothing can be absorbed on the way.
            if (base.WallRefl == 1 && base.EndRefl == 1) {
                ASSERT_EQ(s.AbsorbedByReflector, 0) << "cavity " << cavity << " ray " << ray;
            }
        }
    }
}

// A circle a = b = 10 with the lamp at (5, 0) and the rod at (-5, 0): a chord 9 from the
// centre stays 9 from it after every reflection, so it never meets either.
class CircleCavity : public testing::Test {
  protected:
    void SetUp() override {
        s = Cavity(10, 10, 0.5, 0.5, 23, 0.5, 0.7);
        s.SourceShift = 5;
        s.TargetShift = -5;
        surface.Prepare(500, 500);
    }
    CavityState s;
    PlotSurface surface;
};

TEST_F(CircleCavity, ThirtySecondWallLegGoesToLimits) {
    // The ray starts at (0, 9) heading along +x with dz = 0, so it meets no cap and each wall
    // reflection halves its weight. After 31 halvings, 2^-31 remains for LostToLimits and the rest
    // has gone to the reflector.
    RayTrace(s, false, surface, 0, 9, 0, 1, 0, 0, 1);
    EXPECT_EQ(s.LostToLimits, std::ldexp(1.0, -31)); // 31 reflections, not 32
    EXPECT_NEAR(s.AbsorbedByReflector, 1 - std::ldexp(1.0, -31), 1e-15);
    EXPECT_EQ(s.AbsorbedByTarget + s.LostToSource, 0);

    s.WallRefl = 1;
    s.EndRefl = 1;
    ZeroTallies(s);
    // With lossless walls and caps, a rising ray carries its full weight to the limit.
    RayTrace(s, false, surface, 0, 9, 0, 1, 0, 0.1, 1);
    EXPECT_EQ(s.LostToLimits, 1);
    EXPECT_EQ(s.AbsorbedByReflector, 0);
}

TEST_F(CircleCavity, WeightZeroStillDraws) {
    PlotSurface unit;
    unit.Prepare(500, 500);
    // A weight of 0 leaves every tally and ChordSum at zero, yet the path is still drawn. The same
    // ray traced with weight 1 onto a fresh surface gives the same pixels.
    RayTrace(s, false, surface, 0, 9, 0, 1, 0, 0.3, 0);
    EXPECT_EQ(OutcomeSum(s) + s.ChordSum, 0);
    RayTrace(s, false, unit, 0, 9, 0, 1, 0, 0.3, 1);
    EXPECT_GT(surface.BlackCount(), 1000);
    EXPECT_EQ(surface.Pixels(), unit.Pixels());
}

// a = 5, b = 4 (c = 3), r1 = r2 = 1: the lamp centred at (3, 0), the rod at (-3, 0).
class SmallEllipse : public testing::Test {
  protected:
    void SetUp() override {
        s = Cavity(5, 4, 1, 1, 1, 0.8, 0.5);
        surface.Prepare(500, 500);
        expected.Prepare(500, 500);
    }
    CavityState s;
    PlotSurface surface;
    PlotSurface expected;
};

TEST_F(SmallEllipse, CutOffRayEndsAtTheCutLine) {
    s.CutoffOn = true;
    // With cutoff on, the leftward ray from (3, 1) stops at x = -3 and its whole weight goes to
    // LostToLimits.
    RayTrace(s, false, surface, 3, 1, 0, -1, 0, 0, 0.75); // the wall lies left of x = -3
    EXPECT_EQ(s.LostToLimits, 0.75);
    EXPECT_EQ(s.AbsorbedByReflector + s.AbsorbedByTarget + s.LostToSource, 0);
    // The reference image is a single line from (3, 1) to (-3, 1).
    expected.DrawLine(5, 3, 1, -3, 1);
    EXPECT_EQ(surface.Pixels(), expected.Pixels());
}

TEST_F(SmallEllipse, FirstLegOnTheTarget) {
    struct Case {
        const char* name;
        double dz, weightLeft, hitZ;
    };
    // From (2, 0) along -x the rod is met at (-2, 0), 4 away; h = 1.
    const Case rows[] = {
        {"flat: the full weight", 0, 0.6, 0},
        {"rising to 1: one end cap on the way", 0.25, 0.3, 0},
        {"rising to 2.2: two end caps", 0.55, 0.15, 0.2},
    };
    // With h = 1 the caps sit at ±0.5. A dz of 0.25 over the 4-unit leg rises to 1, folds once to
    // 0 and halves 0.6 to 0.3. A dz of 0.55 rises to 2.2, folds to 1.2 and then 0.2, and leaves
    // 0.15.
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        ZeroTallies(s);
        RayTrace(s, false, surface, 2, 0, 0, -1, 0, row.dz, 0.6);
        EXPECT_EQ(s.AbsorbedByTarget, row.weightLeft);
        EXPECT_NEAR(s.AbsorbedByReflector, 0.6 - row.weightLeft, 1e-15);
        // The chord is measured from the hit point (-2, 0) at the folded height. It is at least
        // the rod diameter 2, and ChordSum holds it multiplied by the arriving weight.
        const double chord = CalculateChord(s, -2, 0, row.hitZ, -1, 0, row.dz);
        EXPECT_GT(chord, 2 - 1e-12);
        EXPECT_NEAR(s.ChordSum, row.weightLeft * chord, 1e-12);
    }
    // All three rows draw onto the same surface; their plan view is the same line, so one line
    // reproduces it.
    expected.DrawLine(5, 2, 0, -2, 0);
    EXPECT_EQ(surface.Pixels(), expected.Pixels());
}

// A height of 1e-12 with a steep rise crosses the caps ~1e13 times per leg.
TEST(RayTrace, TinyHeightEndsAndConservesWeight) {
    PlotSurface surface;
    surface.Prepare(500, 500);
    for (double endRefl : {1.0, 0.9999999, 0.7}) {
        // Walls are lossless only when the caps are; otherwise the walls take 0.7.
        CavityState s = Cavity(10.71, 9.471, 2, 2.5, 1e-12, endRefl == 1 ? 1 : 0.7, endRefl);
        const double xc = s.FocalHalf;
        // Seventeen directions from +x through +y to -x, each launched from (FocalHalf, 2) with a
        // steep rise of 5.
        for (int k = 0; k <= 16; ++k) {
            SCOPED_TRACE(testing::Message() << "EndRefl " << endRefl << " direction " << k);
            ZeroTallies(s);
            const double theta = k * kPi / 16;
            RayTrace(s, false, surface, xc, 2, 0, std::cos(theta), std::sin(theta), 5, 1);
            EXPECT_NEAR(OutcomeSum(s), 1, 1e-12);
            if (endRefl == 1) {
                EXPECT_EQ(s.AbsorbedByReflector, 0); // lossless caps and walls
            }
        }
    }
}

TEST(RayTrace, NonFiniteArgumentsEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y, z, dx, dy, dz, weight, h;
    };
    // The rows put NaN or infinity into a position, direction or weight, give a dz of 1e308, or
    // give a height that is zero, negative, NaN or infinite. The last row starts at infinite x
    // heading back along -x.
    const Case rows[] = {
        {nan, 2, 0, 0, 1, 0, 1, 23},  {7, 2, nan, 0, 1, 1, 1, 23},   {7, 2, inf, 0, 1, 1, 1, 23},
        {7, 2, 0, 0, 1, inf, 1, 23},  {7, 2, 0, nan, 1, 0, 1, 23},   {7, 2, 0, 0, 1, 1, inf, 23},
        {7, 2, 0, 0, 1, 1, nan, 23},  {7, 2, 0, 0, 1, 1e308, 1, 23}, {7, 2, 0, 0, 1, 1, 1, 0},
        {7, 2, 0, 0, 1, 1, 1, -5},    {7, 2, 0, 0, 1, 1, 1, nan},    {7, 2, 0, 0, 1, 1, 1, inf},
        {inf, 0, 0, -1, 0, 0, 1, 23},
    };
    PlotSurface surface;
    surface.Prepare(500, 500);
    for (bool oval : {false, true}) {
        for (const Case& row : rows) {
            CavityState s = Cavity(10.71, 9.471, 2, 2.5, row.h, 0.7, 0.7);
            RayTrace(s, oval, surface, row.x, row.y, row.z, row.dx, row.dy, row.dz, row.weight);
        }
    }
    // Reaching here shows only that every call returned; the tallies are not checked.
    SUCCEED(); // every call returned
}

} // namespace
