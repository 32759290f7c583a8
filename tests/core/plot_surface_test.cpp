/*
 * Checks how PlotSurface maps plot coordinates to pixels and rasterises lines on its bitmap. The
 * PlotTest fixture prepares a 500 by 500 surface and uses a = 10, so coordinates from -10 to 10
 * span the columns and rows around a centre of 250. Some tests draw through DrawLine and
 * DrawPixel, which map coordinates first. Others call LinePixels with pixel positions directly.
 * Results are read back through IsBlack, BlackCount and Pixels. An unprepared surface paints
 * nothing, so each drawing test calls Prepare first.
 */
#include "plot/plot_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

class PlotTest : public testing::Test {
  protected:
    void SetUp() override { surface.Prepare(500, 500); }
    // The half-range of the plot: a coordinate of a maps to the far edge, so on a 500-pixel
    // surface one unit is 25 pixels.
    static constexpr double a = 10;
    PlotSurface surface;
};

struct MapCase {
    double coordinate;
    double column; // = row for the same coordinate on the y axis, less the centre offset
};

class MappingTest : public PlotTest, public testing::WithParamInterface<MapCase> {};

// Worked through: -9.99 gives -9.99 * 25 = -249.75, truncated to -249, plus 250 is column 1, where
// flooring would give 0. Likewise ±0.03 gives ±0.75, which truncates to 0 on both sides of the
// centre.
TEST_P(MappingTest, TruncatesTowardZero) {
    EXPECT_EQ(surface.MapColumn(a, GetParam().coordinate), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Columns, MappingTest,
                         testing::Values(MapCase{0, 250}, MapCase{-10, 0}, MapCase{10, 500},
                                         MapCase{-9.99, 1}, MapCase{0.03, 250}, MapCase{-0.03, 250},
                                         MapCase{9.99, 499}));

// y = 2 is 50 pixels from the centre, and it lands on row 300, below row 250.
TEST_F(PlotTest, PlusYIsDrawnDownward) {
    EXPECT_EQ(surface.MapRow(a, 2), 300);
    EXPECT_EQ(surface.MapRow(a, -2), 200);
    EXPECT_EQ(surface.MapRow(a, 0), 250);
}

TEST_F(PlotTest, DrawPixelPaintsExactlyOnePixel) {
    surface.DrawPixel(a, 0, 0);
    EXPECT_EQ(surface.BlackCount(), 1);
    EXPECT_TRUE(surface.IsBlack(250, 250));
}

// From column 0 to column 500 the end pixel stays white, so exactly 500 pixels are painted. The
// backwards line from 400 to 100 paints 400 down to 101, so the open end follows the drawing
// direction, not the smaller coordinate.
TEST_F(PlotTest, LinePaintsStartButNotEnd) {
    surface.DrawLine(a, -10, 0, 10, 0);
    EXPECT_EQ(surface.BlackCount(), 500);
    for (int column = 0; column < 500; ++column) {
        ASSERT_TRUE(surface.IsBlack(column, 250)) << column;
    }
    PlotSurface backwards;
    backwards.Prepare(500, 500);
    backwards.LinePixels(400, 100, 100, 100);
    EXPECT_TRUE(backwards.IsBlack(400, 100));
    EXPECT_TRUE(backwards.IsBlack(101, 100));
    EXPECT_FALSE(backwards.IsBlack(100, 100));
    EXPECT_EQ(backwards.BlackCount(), 300);
}

// One pixel is painted per step along the longer axis: 10 for a rise of 10 against a run of 3, and
// 5 on the diagonal from (5,5), stopping before (0,0).
TEST_F(PlotTest, SteepAndDiagonalLinesHaveOnePixelPerStep) {
    surface.LinePixels(10, 10, 13, 20); // row-major: 10 rows painted
    EXPECT_EQ(surface.BlackCount(), 10);
    EXPECT_TRUE(surface.IsBlack(10, 10));
    EXPECT_FALSE(surface.IsBlack(13, 20));
    PlotSurface diagonal;
    diagonal.Prepare(500, 500);
    diagonal.LinePixels(5, 5, 0, 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(diagonal.IsBlack(i, i)) << i;
    }
    EXPECT_FALSE(diagonal.IsBlack(0, 0));
}

// Pixels are set, not toggled, so redrawing the same lines leaves the bitmap unchanged.
TEST_F(PlotTest, DrawingTwiceChangesNothing) {
    surface.DrawLine(a, -3, -7, 8, 2);
    surface.DrawLine(a, 1, 9, -9, -1);
    const auto once = surface.Pixels();
    surface.DrawLine(a, -3, -7, 8, 2);
    surface.DrawLine(a, 1, 9, -9, -1);
    EXPECT_EQ(surface.Pixels(), once);
}

TEST_F(PlotTest, ClearAndPrepareGiveWhite) {
    surface.DrawLine(a, -10, 0, 10, 0);
    surface.Clear();
    EXPECT_EQ(surface.BlackCount(), 0);
    EXPECT_EQ(surface.Width(), 500);
    surface.Prepare(20, 30);
    EXPECT_EQ(surface.Width(), 20);
    EXPECT_EQ(surface.Height(), 30);
    EXPECT_EQ(surface.Pixels().size(), 600u);
}

// A line that leaves the bitmap is clipped: its visible pixels are exactly those of the same
// line rasterised on a bitmap large enough to hold it.
TEST(PlotClipping, VisiblePartEqualsUnclippedRaster) {
    // The fixed seed makes every trial reproducible, and the trace reports it with the trial
    // number on failure.
    const unsigned seed = 20261217;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(-700, 1200);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial));
        const int c1 = coordinate(random), r1 = coordinate(random);
        const int c2 = coordinate(random), r2 = coordinate(random);
        PlotSurface small;
        small.Prepare(500, 500);
        small.LinePixels(c1, r1, c2, r2);
        PlotSurface big; // offset by 1000 so that every pixel of the line is on it
        big.Prepare(3000, 3000);
        big.LinePixels(c1 + 1000, r1 + 1000, c2 + 1000, r2 + 1000);
        // Coordinates from -700 to 1200 become 300 to 2200 on the big surface, inside its 3000
        // pixels, so only the small surface clips. Comparing its whole window with the big one
        // shows that clipping neither adds nor drops pixels.
        for (int row = 0; row < 500; ++row) {
            for (int column = 0; column < 500; ++column) {
                ASSERT_EQ(small.IsBlack(column, row), big.IsBlack(column + 1000, row + 1000))
                    << column << ',' << row << " line " << c1 << ',' << r1 << " -> " << c2 << ','
                    << r2;
            }
        }
    }
}

struct HostileCase {
    double x1, y1, x2, y2;
};

class HostileCoordinatesTest : public PlotTest, public testing::WithParamInterface<HostileCase> {};

// Only checks that NaN, infinite or huge coordinates return without failing; the painted pixels
// are not examined.
TEST_P(HostileCoordinatesTest, NeitherFailNorUndefined) {
    const HostileCase& c = GetParam();
    surface.DrawLine(a, c.x1, c.y1, c.x2, c.y2);
    surface.DrawPixel(a, c.x1, c.y1);
    surface.DrawPixel(a, c.x2, c.y2);
    SUCCEED();
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Coordinates, HostileCoordinatesTest,
    testing::Values(HostileCase{kNan, 0, 1, 1}, HostileCase{0, 0, kInf, 0},
                    HostileCase{-kInf, kInf, kInf, -kInf}, HostileCase{1e300, 0, 0, 0},
                    HostileCase{0, 1e300, -1e300, 1e300}, HostileCase{3e9, 3e9, -3e9, -3e9},
                    HostileCase{std::numeric_limits<double>::max(), 0, 0, 0},
                    HostileCase{std::numeric_limits<double>::denorm_min(), 0, 0, 0}));

// The line starts at column 250 and is clipped at the right edge, so columns 250 to 499 give 250
// pixels.
TEST_F(PlotTest, HugeEndpointStillDrawsTheVisiblePart) {
    surface.DrawLine(a, 0, 0, 1e300, 0); // from the centre to far off the right edge
    EXPECT_TRUE(surface.IsBlack(250, 250));
    EXPECT_TRUE(surface.IsBlack(499, 250));
    EXPECT_EQ(surface.BlackCount(), 250);
    surface.Clear();
    surface.DrawLine(a, 0, 0, kInf, kInf); // a diagonal to infinity
    EXPECT_TRUE(surface.IsBlack(250, 250));
    EXPECT_TRUE(surface.IsBlack(499, 499));
}

// These calls only need to return: an unprepared surface has no pixels to paint, and a = 0 turns
// the mapping into division by zero.
TEST(PlotDegenerate, ZeroAxisOrEmptySurfaceDrawsNothingHarmful) {
    PlotSurface surface;
    surface.DrawLine(10, 0, 0, 1, 1); // never prepared
    EXPECT_EQ(surface.BlackCount(), 0);
    surface.Prepare(500, 500);
    surface.DrawLine(0, 1, 1, 2, 2); // a = 0: every coordinate maps to infinity
    surface.DrawPixel(0, 0, 0);      // 0/0: not a number
    SUCCEED();
}

} // namespace
