#include "raytrace/results.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CavityState Tallies(double source, double target, double limits, double reflector,
                    double chordSum) {
    CavityState s;
    s.LostToSource = source;
    s.AbsorbedByTarget = target;
    s.LostToLimits = limits;
    s.AbsorbedByReflector = reflector;
    s.ChordSum = chordSum;
    return s;
}

TEST(FinishSweep, CutsTalliesAndWritesShares) {
    CavityState s = Tallies(2.8002, 9.1902, 0, 5.0098, 41.74);
    const SweepLabels labels = FinishSweep(s);
    EXPECT_EQ(labels.total, "17");
    EXPECT_EQ(labels.target, "9.19 (54%)");
    EXPECT_EQ(labels.source, "2.8 (16%)");
    EXPECT_EQ(labels.limits, "0 (0%)");
    EXPECT_EQ(labels.reflector, "5.009 (29%)");
    EXPECT_EQ(s.TotalEmitted, 17.0);
    EXPECT_EQ(s.AbsorbedByTarget, 9.19);
    EXPECT_EQ(s.ChordSum, 41.74); // not cut
    EXPECT_DOUBLE_EQ(std::stod(labels.chord), 41.74 / 9.19);
}

TEST(FinishSweep, ExampleCaption) {
    // 12.345 of a total of 17 is 72 per cent, cut toward zero
    CavityState s = Tallies(4.655, 12.345, 0, 0, 1);
    EXPECT_EQ(FinishSweep(s).target, "12.345 (72%)");
}

TEST(FinishSweep, PercentagesAreCutSeparately) {
    CavityState s = Tallies(1, 1, 1, 0, 0);
    const SweepLabels labels = FinishSweep(s);
    EXPECT_EQ(labels.target, "1 (33%)");
    EXPECT_EQ(labels.source, "1 (33%)");
    EXPECT_EQ(labels.limits, "1 (33%)");
}

struct ChordCase {
    const char* name;
    double absorbed;
    double chordSum;
    const char* shown;
};

class MeanChordTest : public testing::TestWithParam<ChordCase> {};

// When less than 0.001 of weight reached the rod, the cut tally is 0: the mean chord is then
// taken over the uncut weight, and shown as 0 when nothing at all reached the rod.
TEST_P(MeanChordTest, NeverNotANumber) {
    const ChordCase& c = GetParam();
    CavityState s = Tallies(1, c.absorbed, 0, 0, c.chordSum);
    EXPECT_EQ(FinishSweep(s).chord, c.shown) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MeanChordTest,
                         testing::Values(ChordCase{"ordinary", 2, 7, "3.5"},
                                         ChordCase{"nothing reached", 0, 0, "0"},
                                         ChordCase{"below a thousandth", 0.0004, 0.0008, "2"},
                                         ChordCase{"a thousandth", 0.001, 0.005, "5"}));

TEST(CutToThousandths, CutsTowardZero) {
    EXPECT_EQ(CutToThousandths(43927.9999999), 43927.999);
    EXPECT_EQ(CutToThousandths(0.0009), 0.0);
    EXPECT_EQ(CutToThousandths(-1.2345), -1.234);
    EXPECT_EQ(CutToThousandths(1e300), 1e300); // beyond the 64-bit range: unchanged
}

} // namespace
