#include "raytrace/sweep.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using testcav::DefaultCavity;

// A random accepted cavity with a height drawn log-uniformly from 1e-9 to 1e6, whatever the
// size of the cavity.
CavityState RandomCavity(std::mt19937_64& rng) {
    CavityState s = testcav::RandomAcceptedCavity(rng);
    std::uniform_real_distribution<double> unit(0, 1);
    s.CavityHeight = std::exp(std::log(1e-9) + unit(rng) * std::log(1e15));
    return s;
}

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Runs both sweeps on copies of `s` and expects the same tallies, bit for bit, and the same
// picture.
void ExpectSameSweep(const CavityState& s, const SweepOptions& options) {
    CavityState plain = s;
    CavityState fast = s;
    ZeroTallies(plain);
    ZeroTallies(fast);
    PlotSurface plainPicture;
    PlotSurface fastPicture;
    plainPicture.Prepare(500, 500);
    fastPicture.Prepare(500, 500);
    LaunchRaysPlain(plain, plainPicture, options);
    LaunchRays(fast, fastPicture, options);
    EXPECT_TRUE(SameBits(plain.AbsorbedByTarget, fast.AbsorbedByTarget))
        << plain.AbsorbedByTarget << " vs " << fast.AbsorbedByTarget;
    EXPECT_TRUE(SameBits(plain.LostToSource, fast.LostToSource))
        << plain.LostToSource << " vs " << fast.LostToSource;
    EXPECT_TRUE(SameBits(plain.LostToLimits, fast.LostToLimits))
        << plain.LostToLimits << " vs " << fast.LostToLimits;
    EXPECT_TRUE(SameBits(plain.AbsorbedByReflector, fast.AbsorbedByReflector))
        << plain.AbsorbedByReflector << " vs " << fast.AbsorbedByReflector;
    EXPECT_TRUE(SameBits(plain.ChordSum, fast.ChordSum))
        << plain.ChordSum << " vs " << fast.ChordSum;
    EXPECT_TRUE(SameBits(plain.TotalEmitted, fast.TotalEmitted));
    EXPECT_TRUE(plainPicture.Pixels() == fastPicture.Pixels());
    EXPECT_GT(fastPicture.BlackCount(), 0);
}

TEST(LaunchRays, MatchesPlainSweepOnDefaultCavity) {
    struct Case {
        const char* name;
        bool lambert, oval, cutoff;
    };
    const Case rows[] = {
        {"default", false, false, false},
        {"Lambert", true, false, false},
        {"oval", false, true, false},
        {"cutoff", false, false, true},
        {"oval, Lambert, cutoff", true, true, true},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = DefaultCavity();
        s.CutoffOn = row.cutoff;
        SweepOptions options;
        options.lambert = row.lambert;
        options.oval = row.oval;
        ExpectSameSweep(s, options);
    }
}

TEST(LaunchRays, MatchesPlainSweepOnRandomCavities) {
    const unsigned seed = 31415;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 24; ++i) {
        const CavityState s = RandomCavity(rng);
        SweepOptions options;
        options.lambert = unit(rng) < 0.5;
        options.oval = unit(rng) < 0.5;
        SCOPED_TRACE(testing::Message()
                     << "cavity " << i << ": a " << s.SemiMajor << " b " << s.SemiMinor << " h "
                     << s.CavityHeight << " cutoff " << s.CutoffOn << " lambert " << options.lambert
                     << " oval " << options.oval);
        ExpectSameSweep(s, options);
    }
}

double Cut(double v) {
    return std::trunc(v * 1000) / 1000;
}

// Figures of an independent calculation for the default cavity, after cutting each tally, and
// the total of the four outcome tallies, to three decimals.
TEST(LaunchRays, ReferenceFigures) {
    struct Case {
        const char* name;
        bool automatic;
        bool fast;
        double total, target, source, limits, reflector, meanChord;
    };
    const Case rows[] = {
        {"automatic", true, true, 43927.999, 17531.319, 4658.438, 0, 21738.242, 5.40732846725402},
        {"automatic, one RayTrace per ray", true, false, 43927.999, 17531.319, 4658.438, 0,
         21738.242, 5.40732846725402},
        {"manual from point 8", false, true, 17, 9.19, 2.8, 0, 5.009, 4.54169787091653},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = DefaultCavity();
        PlotSurface surface;
        surface.Prepare(500, 500);
        SweepOptions options;
        options.automatic = row.automatic;
        options.point = 8;
        if (row.fast) {
            LaunchRays(s, surface, options);
        } else {
            LaunchRaysPlain(s, surface, options);
        }
        const double total =
            Cut(s.LostToSource + s.AbsorbedByTarget + s.LostToLimits + s.AbsorbedByReflector);
        const double target = Cut(s.AbsorbedByTarget);
        EXPECT_EQ(total, row.total);
        EXPECT_EQ(target, row.target);
        EXPECT_EQ(Cut(s.LostToSource), row.source);
        EXPECT_EQ(Cut(s.LostToLimits), row.limits);
        EXPECT_EQ(Cut(s.AbsorbedByReflector), row.reflector);
        EXPECT_NEAR(s.ChordSum / target, row.meanChord, 1e-10 * row.meanChord);
    }
}

// With lossless walls and caps every launch weight ends whole in one outcome tally, so the
// tallies add up to the sum of the launch weights.
TEST(LaunchRays, LaunchWeights) {
    struct Case {
        const char* name;
        bool automatic, lambert;
        long rays;
        double weightSum, tolerance;
    };
    const Case rows[] = {
        {"manual, unit", false, false, 17, 17, 1e-12},
        {"manual, Lambert", false, true, 17, 10.1532, 1e-4},
        {"automatic, unit", true, false, 43928, 43928, 1e-8},
        {"automatic, Lambert", true, true, 43928, 18288.27, 0.005},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = DefaultCavity();
        s.WallRefl = 1;
        s.EndRefl = 1;
        PlotSurface surface;
        surface.Prepare(500, 500);
        SweepOptions options;
        options.automatic = row.automatic;
        options.lambert = row.lambert;
        EXPECT_EQ(SweepRayCount(options), row.rays);
        LaunchRays(s, surface, options);
        EXPECT_EQ(s.AbsorbedByReflector, 0);
        EXPECT_NEAR(s.LostToSource + s.AbsorbedByTarget + s.LostToLimits, row.weightSum,
                    row.tolerance);
    }

    // the tangent rays of the manual fan keep a tiny weight: 3.1415926 is short of pi
    for (int k : {0, 16}) {
        EXPECT_GT(ManualLambertWeight(k), 2.6e-8);
        EXPECT_LT(ManualLambertWeight(k), 2.8e-8);
    }
    EXPECT_EQ(ManualLambertWeight(8), 1);
}

} // namespace
