// The analysis's sums: estimates with half-widths, and the rod's map, rings and arrival.
#include "analysis/rod_map.h"
#include "analysis/tally.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

RayOutcome Ray(double rod, double reached = 0, double path = 0) {
    RayOutcome r;
    r.Reset(kHeadQuantities);
    r.Add(kRod, rod);
    r.Add(kReached, reached);
    r.Add(kAbsorbedPath, path);
    return r;
}

TEST(Tally, MeanAndHalfWidth) {
    TallySums t;
    for (double v : {1.0, 0.0, 1.0, 0.0}) {
        t.Add(Ray(v));
    }
    const Estimate e = MeanOf(t, kRod);
    EXPECT_DOUBLE_EQ(e.value, 0.5);
    // sample variance 1/3, four rays
    EXPECT_NEAR(e.halfWidth, 1.959963984540054 * std::sqrt(1.0 / 3 / 4), 1e-15);

    TallySums one;
    one.Add(Ray(0.3));
    EXPECT_EQ(MeanOf(one, kRod).halfWidth, 0);
    EXPECT_EQ(MeanOf(TallySums{}, kRod).value, 0);
}

TEST(Tally, RatioByTheDeltaMethod) {
    // rod = 0.5 x reached exactly: the ratio is 0.5 with no spread
    TallySums t;
    for (double reached : {0.2, 0.9, 0.4, 1.0}) {
        t.Add(Ray(0.5 * reached, reached));
    }
    const Estimate exact = RatioOf(t, kRod, kReached, t.rodTimesReached);
    EXPECT_DOUBLE_EQ(exact.value, 0.5);
    EXPECT_NEAR(exact.halfWidth, 0, 1e-15);

    // with a constant denominator the ratio is a mean over the denominator
    TallySums c;
    for (double rod : {0.1, 0.7, 0.4}) {
        c.Add(Ray(rod, 2));
    }
    const Estimate ratio = RatioOf(c, kRod, kReached, c.rodTimesReached);
    const Estimate mean = MeanOf(c, kRod);
    EXPECT_DOUBLE_EQ(ratio.value, mean.value / 2);
    EXPECT_NEAR(ratio.halfWidth, mean.halfWidth / 2, 1e-15);
    EXPECT_EQ(RatioOf(TallySums{}, kRod, kReached, 0).value, 0);
}

TEST(Tally, MergingBlocksEqualsAddingRays) {
    TallySums whole;
    TallySums first;
    TallySums second;
    for (int i = 0; i < 10; ++i) {
        const RayOutcome r = Ray(0.1 * i, 0.05 * i, 0.3 * i);
        whole.Add(r);
        (i < 4 ? first : second).Add(r);
    }
    first.Merge(second);
    EXPECT_EQ(first.rays, whole.rays);
    for (int q = 0; q < kHeadQuantities; ++q) {
        EXPECT_DOUBLE_EQ(first.sum[q], whole.sum[q]);
        EXPECT_DOUBLE_EQ(first.sumSq[q], whole.sumSq[q]);
    }
    EXPECT_DOUBLE_EQ(first.rodTimesPath, whole.rodTimesPath);
}

TEST(CellAreaInDisk, KnownAreas) {
    const double r = 2;
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        double x0, x1, y0, y1, area;
    };
    const double y0 = 0.7;
    const Case rows[] = {
        {"the whole disk", -3, 3, -3, 3, pi * r * r},
        {"a quadrant", 0, 2, 0, 2, pi},
        {"the upper half", -2, 2, 0, 5, 2 * pi},
        {"a segment above y0", -2, 2, y0, 2,
         r * r * std::acos(y0 / r) - y0 * std::sqrt(r * r - y0 * y0)},
        {"a cell inside", 0.1, 0.3, -0.5, -0.2, 0.06},
        {"a cell outside", 1.9, 2.1, 1.9, 2.1, 0},
        {"empty", 1, 1, 0, 1, 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(CellAreaInDisk(row.x0, row.x1, row.y0, row.y1, r), row.area, 1e-13);
    }
    // the cells of a grid add up to the disk
    double sum = 0;
    for (int i = 0; i < 37; ++i) {
        for (int j = 0; j < 37; ++j) {
            sum += CellAreaInDisk(-r + i * 2 * r / 37, -r + (i + 1) * 2 * r / 37,
                                  -r + j * 2 * r / 37, -r + (j + 1) * 2 * r / 37, r);
        }
    }
    EXPECT_NEAR(sum, pi * r * r, 1e-12);
}

TEST(TurnShare, FollowsTheAngle) {
    for (int k = 0; k < 3600; ++k) {
        const double angle = (k + 0.37) * 2 * std::numbers::pi / 3600;
        const double share = TurnShare(3 * std::cos(angle), 3 * std::sin(angle));
        EXPECT_NEAR(share, angle / (2 * std::numbers::pi), 1e-8) << "k " << k;
    }
    EXPECT_EQ(TurnShare(1, 0), 0);
    EXPECT_EQ(TurnShare(0, 1), 0.25);
    EXPECT_EQ(TurnShare(-1, 0), 0.5);
    EXPECT_EQ(TurnShare(0, -1), 0.75);
}

// The default cavity's height.
constexpr double kHeight = 23;

// The rod of the default cavity: radius 2.5 about (-5.00042588186247, 0).
class RodDepositsTest : public testing::Test {
  protected:
    struct {
        double rodX = -5.000425881862466;
        double rodRadius = 2.5;
    } g;
};

// Power spread in proportion to each cell's area inside the disk is uniform: every cell and
// ring reads 1.
TEST_F(RodDepositsTest, UniformPowerMapsToOnes) {
    RodDeposits deposits(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72);
    const double r = g.rodRadius;
    // sample points on a fine lattice over the disk, each with the same power
    const int steps = 1024;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            const double x = -r + (i + 0.5) * 2 * r / steps;
            const double y = -r + (j + 0.5) * 2 * r / steps;
            // every group of rays gets the same lattice
            for (int group = 0; x * x + y * y < r * r && group < deposits.Groups(); ++group) {
                deposits.StartRay(static_cast<std::uint64_t>(group));
                deposits.Absorb(g.rodX + x, y, 0, 1e-6);
            }
        }
    }
    const RodMapFigures f = MakeRodMapFigures(deposits);
    double weighted = 0;
    double area = 0;
    for (std::size_t i = 0; i < f.map.size(); ++i) {
        weighted += f.map[i] * f.cellInDisk[i];
        area += f.cellInDisk[i];
        if (f.cellInDisk[i] >= 0.5) {
            EXPECT_NEAR(f.map[i], 1, 0.02) << "cell " << i; // the lattice's own grain
        } else if (f.cellInDisk[i] == 0) {
            EXPECT_EQ(f.map[i], 0) << "cell " << i;
        }
    }
    EXPECT_NEAR(weighted / area, 1, 1e-12);
    for (double ring : f.radialProfile) {
        EXPECT_NEAR(ring, 1, 0.01);
    }
    EXPECT_NEAR(f.mapUniformity.maxOverMean, 1, 0.02);
    EXPECT_NEAR(f.mapUniformity.minOverMean, 1, 0.02);
    EXPECT_LT(f.mapUniformity.cv, 0.02);
}

// Row 0 is y = -r2, column 0 the side away from the lamp; angles run counter-clockwise; axial
// bins run from the bottom cap up.
TEST_F(RodDepositsTest, WhereDepositsLand) {
    RodDeposits deposits(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72, 20);
    const double r = g.rodRadius;
    deposits.Absorb(g.rodX - 0.9 * r, -0.9 * r * 0.1, 0, 0.5); // left of the axis
    deposits.Absorb(g.rodX + 0.01, 0.95 * r, 11, 0.25);        // top of the disk, +y, top end
    deposits.Arrive(g.rodX, r, 0.75);                          // a quarter turn
    EXPECT_EQ(deposits.CellPower(29, 3), 0.5);
    EXPECT_EQ(deposits.CellPower(62, 32), 0.25);
    EXPECT_EQ(deposits.RingPower(0), 0);
    EXPECT_EQ(deposits.RingPower(19), 0.25);
    EXPECT_EQ(deposits.RingPower(18), 0.5);
    EXPECT_EQ(deposits.ArrivalPower(18), 0.75);
    EXPECT_EQ(deposits.AxialPower(0), 0);
    EXPECT_EQ(deposits.AxialPower(0 + deposits.AxialBins() / 2), 0.5);
    EXPECT_EQ(deposits.AxialPower(deposits.AxialBins() - 1), 0.25);
    // the extremes' 8 x 8 grid over the same square, and their 24 angles
    EXPECT_EQ(deposits.ExtremesCellPower(0, 3, 0), 0.5);
    EXPECT_EQ(deposits.ExtremesCellPower(0, 7, 4), 0.25);
    EXPECT_EQ(deposits.ExtremesArrivalPower(0, 6), 0.75);
}

// Power in proportion to a density on the extremes' cells: `density(group, row, column)` per
// unit area over each cell's part inside the disk, for every group.
template <class Density>
void DepositOnExtremesGrid(RodDeposits& deposits, double rodX, const Density& density) {
    const int n = deposits.ExtremesGrid();
    const double r = deposits.Radius();
    const double side = 2 * r / n;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const double x0 = -r + column * side;
            const double y0 = -r + row * side;
            const double area = CellAreaInDisk(x0, x0 + side, y0, y0 + side, r);
            // the cell's point nearest the axis, nudged into the cell
            const double nudge = 1e-6 * side;
            const double cx = std::clamp(0.0, x0 + nudge, x0 + side - nudge);
            const double cy = std::clamp(0.0, y0 + nudge, y0 + side - nudge);
            for (int group = 0; area > 0 && group < deposits.ExtremesGroups(); ++group) {
                deposits.StartRay(static_cast<std::uint64_t>(group));
                deposits.Absorb(rodX + cx, cy, 0, 1e-3 * area * density(group, row, column));
            }
        }
    }
}

// Two cells share the largest density, 2 against 1 elsewhere; the first half of the groups
// sees the one higher and the other lower by 10%, the second half the other way round. The
// cell that the other groups choose is the one that the group valuing it sees low: the figure
// falls short of the extreme, and the half-width holds the gap between what the choosing
// groups found and what the valuing group gave, so that it reaches the extreme.
TEST_F(RodDepositsTest, ExtremeHiddenByNoiseIsWithinItsHalfWidth) {
    RodDeposits deposits(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72);
    ASSERT_EQ(deposits.ExtremesGrid(), kExtremesGrid);
    const int groups = deposits.ExtremesGroups();
    DepositOnExtremesGrid(deposits, g.rodX, [groups](int group, int row, int column) {
        const double tilt = group < groups / 2 ? 0.2 : -0.2;
        if (row == 3 && column == 3) {
            return 2 + tilt;
        }
        return row == 4 && column == 4 ? 2 - tilt : 1.0;
    });
    const Uniformity u = MakeRodMapFigures(deposits).mapUniformity;
    EXPECT_EQ(u.extremesGrid, kExtremesGrid);
    EXPECT_FALSE(u.byAngle);
    // the smallest density, 1 in every group, is exact: `one` over the mean
    const double one = u.minOverMean;
    EXPECT_NEAR(u.minHalfWidth, 0, 1e-12);
    EXPECT_LT(u.maxOverMean, 2 * one - 0.01);
    EXPECT_GE(u.maxOverMean + u.maxHalfWidth, 2 * one);
    EXPECT_LT(u.maxHalfWidth, 0.4 * one);
    EXPECT_EQ(ExtremesOver(u), "8 x 8 cells over the rod");
}

// The sums are the same whatever the order in which threads add and merge them.
TEST_F(RodDepositsTest, SumsDoNotDependOnOrder) {
    const unsigned seed = 9;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::array<double, 3>> points(5000);
    for (auto& p : points) {
        const double radius = g.rodRadius * std::sqrt(unit(rng));
        const double angle = 2 * std::numbers::pi * unit(rng);
        p = {g.rodX + radius * std::cos(angle), radius * std::sin(angle), std::pow(unit(rng), 8)};
    }
    RodDeposits forward(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72);
    for (std::size_t i = 0; i < points.size(); ++i) {
        forward.StartRay(i);
        forward.Absorb(points[i][0], points[i][1], 0, points[i][2]);
    }
    RodDeposits odd(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72);
    RodDeposits even(g.rodX, 0, g.rodRadius, kHeight, 64, 20, 72);
    for (std::size_t i = points.size(); i-- > 0;) {
        RodDeposits& to = i % 2 ? odd : even;
        to.StartRay(i);
        to.Absorb(points[i][0], points[i][1], 0, points[i][2]);
    }
    even.Merge(odd);
    const RodMapFigures a = MakeRodMapFigures(forward);
    const RodMapFigures b = MakeRodMapFigures(even);
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.radialProfile, b.radialProfile);
    EXPECT_EQ(a.mapUniformity.cv, b.mapUniformity.cv);
    EXPECT_EQ(a.mapUniformity.maxOverMean, b.mapUniformity.maxOverMean);
}

// Groups whose deviations cancel between pairs (some groups high where others are low, summing
// to nothing) give a negative cv^2: cv is 0, and its half-width bounds it.
TEST_F(RodDepositsTest, NegativeCvSquaredIsZeroWithItsBound) {
    const int n = 16;
    RodDeposits deposits(g.rodX, 0, g.rodRadius, kHeight, n, 4, 8);
    const double r = g.rodRadius;
    const double side = 2 * r / n;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const double x0 = -r + column * side;
            const double y0 = -r + row * side;
            const double area = CellAreaInDisk(x0, x0 + side, y0, y0 + side, r);
            if (area <= 0) {
                continue;
            }
            const double pattern = (row + column) % 2 == 0 ? 0.1 : -0.1;
            for (int group = 0; group < deposits.Groups(); ++group) {
                constexpr double kAmplitude[] = {1, -1, 2, -2, 1, -1, 3, -3};
                const double sign = kAmplitude[group];
                deposits.StartRay(static_cast<std::uint64_t>(group));
                // a point of the cell: its point nearest the axis, nudged into the cell
                const double nudge = 1e-6 * side;
                const double cx = std::clamp(0.0, x0 + nudge, x0 + side - nudge);
                const double cy = std::clamp(0.0, y0 + nudge, y0 + side - nudge);
                deposits.Absorb(g.rodX + cx, cy, 0, 1e-3 * area * (1 + sign * pattern));
            }
        }
    }
    ASSERT_EQ(deposits.Groups(), 8);
    const Uniformity u = MakeRodMapFigures(deposits).mapUniformity;
    EXPECT_EQ(u.cv, 0);
    EXPECT_GT(u.cvHalfWidth, 0);
}

} // namespace
