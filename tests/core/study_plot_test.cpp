// What a study's plot shows: the shares' lines broken at refused points, which are kept for
// their marks, each of the analysis's fates under its own name, the columns chosen as the CSV
// has them (an unknown one refused with the list of those there are), the axes' ranges and
// titles with units (a scene's lengths in its unit), error bars only for the analysis; the
// heat map's cells, edges and colour scale with round ticks, and round ticks themselves.
#include "plot/round_ticks.h"
#include "study/study_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the figure called `name` of a row of `model`: the model's own figures not set are 0,
// and the row has the others (watts, heat, lens) up to this one, NaN where not set.
void SetFigure(StudyRow& row, StudyModel model, const std::string& name, double value) {
    const std::size_t k = FigureIndex(model, name).value();
    if (row.figures.size() < FigureNames(model).size()) {
        row.figures.resize(FigureNames(model).size(), 0);
    }
    if (row.figures.size() <= k) {
        row.figures.resize(k + 1, std::nan(""));
    }
    row.figures[k] = value;
}

// Rows of `grid` with the rod's share i + 30 % at point i (lamp 10, the reflector or the wall
// 50 - i, the losses 0, the analysis's each with half-width 0.5), except the refused points.
std::vector<StudyRow> Rows(const StudyGrid& grid, const std::vector<std::size_t>& refused,
                           StudyModel model = StudyModel::Sweep) {
    std::vector<StudyRow> rows;
    for (std::size_t i = 0; i < grid.Size(); ++i) {
        StudyRow row;
        row.values = grid.Point(i);
        if (std::find(refused.begin(), refused.end(), i) == refused.end()) {
            const double d = static_cast<double>(i);
            const bool sweep = model == StudyModel::Sweep;
            const std::pair<const char*, double> figures[] = {
                {sweep ? "target_percent" : "rod", 30 + d},
                {sweep ? "source_percent" : "lamp", 10},
                {sweep ? "reflector_percent" : "wall", 50 - d},
                {sweep ? "limits_percent" : "limit", 0}};
            for (const auto& [name, percent] : figures) {
                SetFigure(row, model, name, sweep ? percent : percent / 100);
                if (!sweep) {
                    SetFigure(row, model, std::string(name) + "_half_width", 0.005);
                }
            }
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
    const LineChart chart =
        MakeLineChart(setup, descending, Rows(descending, {}, StudyModel::Analyse));
    EXPECT_TRUE(chart.errorBars);
    EXPECT_TRUE(chart.refused.empty());
    EXPECT_DOUBLE_EQ(chart.lines[0].runs[0][0].halfWidth, 0.5);
    EXPECT_EQ(chart.xLow, 9);
    EXPECT_EQ(chart.xHigh, 10);

    const StudyGrid lone{{{StudyParameter::H, 20, 20, 1}}};
    const LineChart one = MakeLineChart(setup, lone, Rows(lone, {}, StudyModel::Analyse));
    EXPECT_LT(one.xLow, 20);
    EXPECT_GT(one.xHigh, 20);
}

// The analysis's fates each under its own name, in percent with their half-widths: the
// tubes' absorption is not the reflector's, nor are the caps' or the wall's.
TEST(LineChart, TheAnalysisPlotsEachFateUnderItsOwnName) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    const StudyGrid grid{{{StudyParameter::ScenePath("tubes.0.inner"), 3.5, 5, 4}}};
    std::vector<StudyRow> rows = Rows(grid, {}, StudyModel::Analyse);
    for (StudyRow& row : rows) {
        SetFigure(row, StudyModel::Analyse, "caps", 0.125);
        SetFigure(row, StudyModel::Analyse, "tubes", 0.0625);
        SetFigure(row, StudyModel::Analyse, "tubes_half_width", 0.002);
    }
    const LineChart chart = MakeLineChart(setup, grid, rows);
    std::vector<std::string> names;
    for (const PlotLine& line : chart.lines) {
        names.push_back(line.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"rod", "lamp", "wall", "caps", "escaped", "limit",
                                               "tubes"}));
    EXPECT_DOUBLE_EQ(chart.lines[2].runs[0][1].y, 49);   // the wall alone
    EXPECT_DOUBLE_EQ(chart.lines[3].runs[0][1].y, 12.5); // the caps
    EXPECT_DOUBLE_EQ(chart.lines[6].runs[0][1].y, 6.25); // the tubes, with their half-width
    EXPECT_DOUBLE_EQ(chart.lines[6].runs[0][1].halfWidth, 0.2);
    EXPECT_TRUE(chart.shares);
    EXPECT_EQ(chart.yTitle, "share of the emitted power (%)");
}

// Columns chosen by name: as the CSV has them, with their half-widths where they have them,
// broken where a row has no value (without marking it refused), on an axis over their span.
TEST(LineChart, ChosenColumnsAsTheCsvHasThem) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    const StudyGrid grid{{{StudyParameter::R2, 1, 4, 4}}};
    std::vector<StudyRow> rows = Rows(grid, {}, StudyModel::Analyse);
    const double watts[] = {210, 250, std::nan(""), 330};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetFigure(rows[i], StudyModel::Analyse, "rod_w", watts[i]);
        SetFigure(rows[i], StudyModel::Analyse, "rod_w_half_width", 4);
        SetFigure(rows[i], StudyModel::Analyse, "cv", 0.3);
    }
    std::string error;
    const auto columns = NamedColumns(StudyModel::Analyse, {"rod_w", "cv"}, error);
    ASSERT_TRUE(columns) << error;
    const LineChart chart = MakeLineChart(setup, grid, rows, *columns);
    ASSERT_EQ(chart.lines.size(), 2u);
    EXPECT_EQ(chart.lines[0].name, "rod_w");
    ASSERT_EQ(chart.lines[0].runs.size(), 2u); // points 0, 1 | 3
    EXPECT_EQ(chart.lines[0].runs[1][0].y, 330);
    EXPECT_EQ(chart.lines[0].runs[1][0].halfWidth, 4);
    EXPECT_EQ(chart.lines[1].runs[0][0].halfWidth, 0); // cv has none
    EXPECT_TRUE(chart.refused.empty());
    EXPECT_FALSE(chart.shares);
    EXPECT_TRUE(chart.errorBars);
    EXPECT_EQ(chart.yTitle, "rod_w, cv");
    EXPECT_EQ(chart.title, "rod_w, cv against r2 (bars: 95% half-widths)");
    EXPECT_EQ(chart.yLow, 0); // from 0.3 down to 0
    EXPECT_GT(chart.yHigh, 334);
    EXPECT_LT(chart.yHigh, 360);
    EXPECT_TRUE(ColumnsWithoutValues(*columns, rows).empty());
    EXPECT_EQ(ColumnsWithoutValues(*NamedColumns(StudyModel::Analyse, {"heat_w"}, error), rows),
              std::vector<std::string>{"heat_w"});
}

// The names a plot may show are the CSV's columns of the model; any other is refused with
// the list of those there are.
struct ColumnCase {
    const char* name;
    StudyModel model;
    std::vector<std::string> columns;
    const char* error; ///< a part of the message, or empty when the columns are known
};

class NamedPlotColumns : public testing::TestWithParam<ColumnCase> {};

TEST_P(NamedPlotColumns, AreTheCsvsColumns) {
    const ColumnCase& c = GetParam();
    std::string error;
    const auto columns = NamedColumns(c.model, c.columns, error);
    EXPECT_EQ(columns.has_value(), std::string(c.error).empty()) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (columns) {
        ASSERT_EQ(columns->size(), c.columns.size());
        for (std::size_t k = 0; k < columns->size(); ++k) {
            EXPECT_EQ((*columns)[k].name, c.columns[k]);
            EXPECT_EQ(AllFigureNames(c.model).at((*columns)[k].figure), c.columns[k]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedPlotColumns,
    testing::Values(
        ColumnCase{
            "analysis_watts_and_lens", StudyModel::Analyse, {"rod_w", "focal_radial_cm"}, ""},
        ColumnCase{"sweep_percent", StudyModel::Sweep, {"target_percent"}, ""},
        ColumnCase{"none", StudyModel::Sweep, {}, ""},
        ColumnCase{"unknown",
                   StudyModel::Analyse,
                   {"rod", "reflector"},
                   "no column \"reflector\" in a study by analyse; the columns are rod, "
                   "rod_half_width, lamp,"},
        ColumnCase{"the_analysis_list_ends_with_the_lens",
                   StudyModel::Analyse,
                   {"x"},
                   "cv, rod_w, rod_w_half_width, heat_w, delta_t_k, focal_radial_cm, "
                   "focal_tangential_cm"},
        ColumnCase{"watts_in_the_sweep", StudyModel::Sweep, {"rod_w"}, "the columns are c, "}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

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
        SetFigure(rows[i], StudyModel::Sweep, "target_percent", shares[i]);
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
        SetFigure(row, StudyModel::Sweep, "target_percent", 40);
    }
    const HeatMap map = MakeHeatMap({}, grid, rows);
    ASSERT_EQ(map.xEdges.size(), 2u);
    EXPECT_LT(map.xEdges[0], 0.7);
    EXPECT_GT(map.xEdges[1], 0.7);
    EXPECT_LT(map.low, 40);
    EXPECT_GT(map.high, 40);
    EXPECT_EQ(map.ScaleFraction(40), 0.5);
}

// A column chosen over two parameters: its values on the colour scale, its name the scale's.
TEST(HeatMap, OfAChosenColumn) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    const StudyGrid grid{{{StudyParameter::B, 9, 10, 2}, {StudyParameter::R2, 2, 3, 2}}};
    std::vector<StudyRow> rows = Rows(grid, {3}, StudyModel::Analyse);
    for (std::size_t i = 0; i < 3; ++i) {
        SetFigure(rows[i], StudyModel::Analyse, "cv", 0.25 + 0.125 * static_cast<double>(i));
    }
    std::string error;
    const HeatMap map =
        MakeHeatMap(setup, grid, rows, NamedColumns(setup.model, {"cv"}, error)->front());
    EXPECT_EQ(map.values, (std::vector<std::optional<double>>{0.25, 0.375, 0.5, std::nullopt}));
    EXPECT_EQ(map.scaleTitle, "cv");
    EXPECT_EQ(map.title, "cv over b and r2");
}

// The axis title of each kind of parameter: lengths in the cavity's unit, the absorption per
// that unit, reflectivities and the index without one; a scene's lengths in the scene's unit
// and its absorption coefficients per that unit, its other numbers as they are, and a scene's
// path as it is without the scene.
struct TitleCase {
    StudyParameter parameter;
    const char* title;
    std::optional<LengthUnit> sceneUnit; ///< the scene's, when there is one
};

class ParameterTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(ParameterTitles, NameTheUnitWhereThereIsOne) {
    Scene scene;
    scene.unit = GetParam().sceneUnit.value_or(LengthUnit::Mm);
    EXPECT_EQ(ParameterTitle(GetParam().parameter, GetParam().sceneUnit ? &scene : nullptr),
              GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParameterTitles,
    testing::Values(
        TitleCase{StudyParameter::A, "a, semi-major axis (length unit)", std::nullopt},
        TitleCase{StudyParameter::H, "h, height (length unit)", std::nullopt},
        TitleCase{StudyParameter::D1, "d1, lamp shift (length unit)", std::nullopt},
        TitleCase{StudyParameter::RodAbsorption,
                  "rod-absorption, absorption of the rod per unit length "
                  "(per length unit)",
                  std::nullopt},
        TitleCase{StudyParameter::EndRefl, "end-refl, end-cap reflectivity", std::nullopt},
        TitleCase{StudyParameter::RodIndex, "rod-index, refractive index of the rod", std::nullopt},
        TitleCase{StudyParameter::ScenePath("wall.b"), "wall.b", std::nullopt},
        TitleCase{StudyParameter::ScenePath("tubes.0.inner"), "tubes.0.inner (mm)", LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("tubes.1.fill_absorption"),
                  "tubes.1.fill_absorption (per cm)", LengthUnit::Cm},
        TitleCase{StudyParameter::ScenePath("rods.0.absorption"), "rods.0.absorption (per in)",
                  LengthUnit::In},
        TitleCase{StudyParameter::ScenePath("wall.points.3.1"), "wall.points.3.1 (m)",
                  LengthUnit::M},
        TitleCase{StudyParameter::ScenePath("height"), "height (mm)", LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("aperture.x"), "aperture.x (mm)", LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("lamps.0.radius"), "lamps.0.radius (mm)",
                  LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("rods.0.index"), "rods.0.index", LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("caps.reflectance"), "caps.reflectance",
                  LengthUnit::Mm},
        TitleCase{StudyParameter::ScenePath("tubes.0.glass_index"), "tubes.0.glass_index",
                  LengthUnit::Mm}));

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
