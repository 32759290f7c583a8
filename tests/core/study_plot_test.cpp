// What a study's plot shows: the shares' lines broken at refused points, which are kept for
// their marks, the axes' ranges and titles with units, error bars only for the analysis; the
// heat map's cells, edges and colour scale with round ticks, and round ticks themselves.
#include "plot/round_ticks.h"
#include "study/study_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Rows of `grid` with the rod's share i + 30 at point i (lamp 10, reflector 50 - i, losses 0,
// each with half-width 0.5), except the refused points.
std::vector<StudyRow> Rows(const StudyGrid& grid, const std::vector<std::size_t>& refused) {
    std::vector<StudyRow> rows;
    for (std::size_t i = 0; i < grid.Size(); ++i) {
        StudyRow row;
        row.values = grid.Point(i);
        if (std::find(refused.begin(), refused.end(), i) == refused.end()) {
            row.figures = {1};
            const double d = static_cast<double>(i);
            row.shares = {Share{30 + d, 0.5}, Share{10, 0.5}, Share{50 - d, 0.5}, Share{0, 0.5}};
        } else {
            row.messages = {"source and target overlap"};
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(LineChart, SharesAgainstTheParameterBrokenWhereRefused) {
    const StudyGrid grid{{{StudyParameter::R2, 1, 3, 5}}};
    const LineChart chart = MakeLineChart({}, grid, Rows(grid, {2, 4}));
    ASSERT_EQ(chart.lines.size(), 4u);
    EXPECT_EQ(chart.lines[0].name, "rod");
    EXPECT_EQ(chart.lines[3].name, "losses");
    const auto& runs = chart.lines[0].runs; // points 0, 1 | 3
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);
    ASSERT_EQ(runs[1].size(), 1u);
    EXPECT_EQ(runs[0][1].x, 1.5);
    EXPECT_EQ(runs[0][1].y, 31);
    EXPECT_EQ(runs[1][0].x, 2.5);
    EXPECT_EQ(runs[1][0].y, 33);
    EXPECT_EQ(chart.refused, (std::vector<double>{2, 3})); // a gap and the end
    EXPECT_FALSE(chart.errorBars);
    EXPECT_EQ(chart.xLow, 1); // the whole range varied, refused ends included
    EXPECT_EQ(chart.xHigh, 3);
    EXPECT_EQ(chart.yHigh, 60); // the reflector's 50 with room
    EXPECT_EQ(chart.xTitle, "r2, rod radius (length unit)");
    EXPECT_EQ(chart.subtitle, FixedParametersText({}, {StudyParameter::R2}));
}

TEST(LineChart, ErrorBarsForTheAnalysisAndADescendingOrLoneValue) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    const StudyGrid descending{{{StudyParameter::B, 10, 9, 3}}};
    const LineChart chart = MakeLineChart(setup, descending, Rows(descending, {}));
    EXPECT_TRUE(chart.errorBars);
    EXPECT_TRUE(chart.refused.empty());
    EXPECT_EQ(chart.lines[0].runs[0][0].halfWidth, 0.5);
    EXPECT_EQ(chart.xLow, 9);
    EXPECT_EQ(chart.xHigh, 10);

    const StudyGrid lone{{{StudyParameter::H, 20, 20, 1}}};
    const LineChart one = MakeLineChart(setup, lone, Rows(lone, {}));
    EXPECT_LT(one.xLow, 20);
    EXPECT_GT(one.xHigh, 20);
}

TEST(HeatMap, CellsInGridOrderWithEdgesHalfwayAndTheScaleOverTheValues) {
    const StudyGrid grid{{{StudyParameter::B, 9, 10, 3}, {StudyParameter::R2, 2, 3, 2}}};
    const HeatMap map = MakeHeatMap({}, grid, Rows(grid, {5}));
    ASSERT_EQ(map.Columns(), 3u);
    ASSERT_EQ(map.Rows(), 2u);
    EXPECT_EQ(map.xEdges, (std::vector<double>{8.75, 9.25, 9.75, 10.25}));
    EXPECT_EQ(map.yEdges, (std::vector<double>{1.5, 2.5, 3.5}));
    ASSERT_EQ(map.values.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(map.values[i], 30.0 + static_cast<double>(i)); // column i / 2, row i % 2
    }
    EXPECT_FALSE(map.values[5].has_value());
    EXPECT_EQ(map.low, 30);
    EXPECT_EQ(map.high, 34);
    EXPECT_EQ(map.ticks, (std::vector<double>{30, 31, 32, 33, 34}));
    EXPECT_EQ(map.tickDecimals, 0);
    EXPECT_EQ(map.ScaleFraction(31), 0.25);
    EXPECT_EQ(map.ScaleFraction(99), 1);
    EXPECT_EQ(map.xTitle, "b, semi-minor axis (length unit)");
    EXPECT_EQ(map.yTitle, "r2, rod radius (length unit)");
}

TEST(HeatMap, TheColourScaleIsMarkedAtRoundValuesInsideItsEnds) {
    const StudyGrid grid{{{StudyParameter::B, 9, 10, 2}, {StudyParameter::R2, 2, 3, 2}}};
    std::vector<StudyRow> rows = Rows(grid, {});
    const double shares[] = {25.78, 33.4, 47.1, 52.85};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].shares[kRodShare].percent = shares[i];
    }
    const HeatMap map = MakeHeatMap({}, grid, rows);
    EXPECT_EQ(map.low, 25.78);
    EXPECT_EQ(map.high, 52.85);
    EXPECT_EQ(map.ticks, (std::vector<double>{30, 35, 40, 45, 50}));
    EXPECT_EQ(map.tickDecimals, 0);
}

TEST(HeatMap, OneValueAlongAnAxisAndOneShareEverywhereStillSpan) {
    const StudyGrid grid{{{StudyParameter::Refl, 0.7, 0.7, 1}, {StudyParameter::D1, -1, 1, 2}}};
    std::vector<StudyRow> rows = Rows(grid, {});
    for (StudyRow& row : rows) {
        row.shares[kRodShare].percent = 40;
    }
    const HeatMap map = MakeHeatMap({}, grid, rows);
    ASSERT_EQ(map.xEdges.size(), 2u);
    EXPECT_LT(map.xEdges[0], 0.7);
    EXPECT_GT(map.xEdges[1], 0.7);
    EXPECT_LT(map.low, 40);
    EXPECT_GT(map.high, 40);
    EXPECT_EQ(map.ScaleFraction(40), 0.5);
}

// The axis title of each kind of parameter: lengths in the cavity's unit, the absorption per
// that unit, reflectivities and the index without one, a scene's path as it is.
struct TitleCase {
    StudyParameter parameter;
    const char* title;
};

class ParameterTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(ParameterTitles, NameTheUnitWhereThereIsOne) {
    EXPECT_EQ(ParameterTitle(GetParam().parameter), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParameterTitles,
    testing::Values(TitleCase{StudyParameter::A, "a, semi-major axis (length unit)"},
                    TitleCase{StudyParameter::H, "h, height (length unit)"},
                    TitleCase{StudyParameter::D1, "d1, lamp shift (length unit)"},
                    TitleCase{StudyParameter::RodAbsorption,
                              "rod-absorption, absorption of the rod per unit length "
                              "(per length unit)"},
                    TitleCase{StudyParameter::EndRefl, "end-refl, end-cap reflectivity"},
                    TitleCase{StudyParameter::RodIndex, "rod-index, refractive index of the rod"},
                    TitleCase{StudyParameter::ScenePath("wall.b"), "wall.b"}));

// Round ticks over a range: the largest step of 1, 2 or 5 times a power of ten that leaves
// enough of them, its multiples exactly as written in decimal, the ends included.
struct TicksCase {
    const char* name;
    double low, high;
    int fewest;
    double step;
    int decimals;
    std::vector<double> values;
};

class RoundTicksOver : public testing::TestWithParam<TicksCase> {};

TEST_P(RoundTicksOver, TheRange) {
    const TicksCase& c = GetParam();
    const AxisTicks ticks = RoundTicks(c.low, c.high, c.fewest);
    EXPECT_EQ(ticks.step, c.step);
    EXPECT_EQ(ticks.decimals, c.decimals);
    EXPECT_EQ(ticks.values, c.values);
    for (double v : ticks.values) {
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a tick at -0";
    }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Ranges, RoundTicksOver,
    testing::Values(TicksCase{"rod_map_scale", 0, 2.39, 4, 0.5, 1, {0, 0.5, 1, 1.5, 2}},
                    TicksCase{"temperatures", 19.2, 37.1, 4, 5, 0, {20, 25, 30, 35}},
                    TicksCase{"negative_to_positive", -4.1, 0.2, 4, 1, 0, {-4, -3, -2, -1, 0}},
                    TicksCase{"both_ends_on_ticks", 0, 1, 4, 0.2, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
                    TicksCase{"small",
                              0.00123,
                              0.00457,
                              4,
                              5e-4,
                              4,
                              {0.0015, 0.002, 0.0025, 0.003, 0.0035, 0.004, 0.0045}},
                    TicksCase{"large", 1e6, 5e6, 4, 1e6, 0, {1e6, 2e6, 3e6, 4e6, 5e6}},
                    TicksCase{"fewer_wanted", 0, 2.39, 2, 2, 0, {0, 2}},
                    TicksCase{"empty", 1, 1, 4, 0, 0, {}}, TicksCase{"reversed", 2, 1, 4, 0, 0, {}},
                    TicksCase{"not_a_number", kNan, 1, 4, 0, 0, {}},
                    TicksCase{"infinite", 0, kInf, 4, 0, 0, {}}),
    [](const testing::TestParamInfo<TicksCase>& info) { return info.param.name; });

} // namespace
