// A study's rows as a table: the columns, exact numbers, CSV quoting by RFC 4180, empty
// figures of a refused point, the figures in watts only when a row has them, and the aligned
// text.
#include "study/study_table.h"

#include "numbers/text_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

StudyRow RanRow(const char* text, double value, double first) {
    StudyRow row;
    row.values = {{StudyParameter::R2, value, text}};
    row.figures.assign(FigureNames(StudyModel::Sweep).size(), 0.5);
    row.figures[0] = first;
    return row;
}

TEST(StudyTable, ColumnsAreTheVariedThenTheFiguresThenTheMessages) {
    const StudyTable table =
        MakeStudyTable(StudyModel::Sweep, {StudyParameter::B, StudyParameter::EndRefl}, {});
    const std::vector<std::string>& figures = FigureNames(StudyModel::Sweep);
    ASSERT_EQ(table.header.size(), figures.size() + 3);
    EXPECT_EQ(table.header[0], "b");
    EXPECT_EQ(table.header[1], "end-refl");
    EXPECT_EQ(table.header[2], "c");
    EXPECT_EQ(table.header.back(), "messages");
}

TEST(StudyTable, NumbersAreExactUnlessRoundedForReading) {
    const std::vector<StudyRow> rows{RanRow("2.5", 2.5, 0.1 + 0.2)};
    EXPECT_EQ(MakeStudyTable(StudyModel::Sweep, {StudyParameter::R2}, rows).rows[0][1],
              "0.30000000000000004");
    EXPECT_EQ(MakeStudyTable(StudyModel::Sweep, {StudyParameter::R2}, rows, TableStyle::Reading)
                  .rows[0][1],
              "0.300");
}

TEST(StudyTable, ForReadingHalfWidthsJoinTheirValues) {
    StudyRow row;
    row.values = {{StudyParameter::RodIndex, 1.5, "1.5"}};
    row.figures.assign(FigureNames(StudyModel::Analyse).size(), 0);
    row.figures[0] = 0.492096;   // rod
    row.figures[1] = 0.00177924; // its half-width
    const StudyTable exact = MakeStudyTable(StudyModel::Analyse, {StudyParameter::RodIndex}, {row});
    EXPECT_EQ(exact.header[2], "rod_half_width");
    EXPECT_EQ(exact.rows[0][2], "0.00177924");
    const StudyTable reading =
        MakeStudyTable(StudyModel::Analyse, {StudyParameter::RodIndex}, {row}, TableStyle::Reading);
    EXPECT_EQ(reading.header[1], "rod");
    EXPECT_EQ(reading.header[2], "lamp");
    EXPECT_EQ(reading.rows[0][1], "0.49210 \u00b1 0.00178");
    EXPECT_EQ(reading.header.size(), reading.rows[0].size());
}

TEST(StudyTable, RefusedRowHasEmptyFiguresAndItsMessages) {
    StudyRow refused;
    refused.values = {{StudyParameter::R1, 6, "6"}};
    refused.messages = {"r1 too large", "correct the data and try again"};
    const StudyTable table = MakeStudyTable(StudyModel::Sweep, {StudyParameter::R1}, {refused});
    const std::vector<std::string>& cells = table.rows[0];
    EXPECT_EQ(cells.front(), "6");
    for (std::size_t k = 1; k + 1 < cells.size(); ++k) {
        EXPECT_EQ(cells[k], "") << table.header[k];
    }
    EXPECT_EQ(cells.back(), "r1 too large; correct the data and try again");
}

// An analysis row of rod-index `text`: every figure 0.25, then with `power` the first rod's
// watts, heat and lens (`power` values, NaN for a figure the rod lacks).
StudyRow AnalysisRow(const char* text, std::vector<double> power = {}) {
    StudyRow row;
    row.values = {{StudyParameter::RodIndex, 1.5, text}};
    row.figures.assign(FigureNames(StudyModel::Analyse).size(), 0.25);
    row.figures.insert(row.figures.end(), power.begin(), power.end());
    return row;
}

// A point of rod-index `text` that did not run.
StudyRow RefusedRow(const char* text) {
    StudyRow row;
    row.values = {{StudyParameter::RodIndex, 0.5, text}};
    row.messages = {"refused"};
    return row;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PowerColumnsCase {
    const char* name;
    std::vector<StudyRow> rows;
    std::vector<std::string> added; // after the model's figures, before the messages
};

class PowerColumnsTest : public testing::TestWithParam<PowerColumnsCase> {};

TEST_P(PowerColumnsTest, AColumnOnlyWhenARowHasItAndEmptyCellsWhereARowLacksIt) {
    const PowerColumnsCase& c = GetParam();
    const StudyTable table =
        MakeStudyTable(StudyModel::Analyse, {StudyParameter::RodIndex}, c.rows);
    std::vector<std::string> header{"rod-index"};
    header.insert(header.end(), FigureNames(StudyModel::Analyse).begin(),
                  FigureNames(StudyModel::Analyse).end());
    header.insert(header.end(), c.added.begin(), c.added.end());
    header.emplace_back("messages");
    EXPECT_EQ(table.header, header);
    const std::vector<std::string>& all = AllFigureNames(StudyModel::Analyse);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        ASSERT_EQ(table.rows[r].size(), header.size());
        for (std::size_t col = 1 + FigureNames(StudyModel::Analyse).size(); col + 1 < header.size();
             ++col) {
            const std::size_t k = *FigureIndex(StudyModel::Analyse, header[col]);
            const double v = FigureAt(c.rows[r], k);
            EXPECT_EQ(table.rows[r][col], std::isnan(v) ? "" : ShortestText(v))
                << c.rows[r].values[0].text << " " << all[k];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PowerColumnsTest,
    testing::Values(
        PowerColumnsCase{"no_watts", {AnalysisRow("1.5"), AnalysisRow("2")}, {}},
        PowerColumnsCase{"every_figure",
                         {AnalysisRow("1.5", {764.4, 1.7, 267.5, 24.3, 27.9, 34.4})},
                         {"rod_w", "rod_w_half_width", "heat_w", "delta_t_k", "focal_radial_cm",
                          "focal_tangential_cm"}},
        // watts without heat figures, beside a refused point
        PowerColumnsCase{"watts_only",
                         {AnalysisRow("1.5", {500, 2, kNaN, kNaN, kNaN, kNaN}), RefusedRow("0.5")},
                         {"rod_w", "rod_w_half_width"}},
        // one point of several has the lens (a material without C_theta), one has no watts
        PowerColumnsCase{"some_rows",
                         {AnalysisRow("1.5"), AnalysisRow("2", {500, 2, 175, 9.5, 80, kNaN})},
                         {"rod_w", "rod_w_half_width", "heat_w", "delta_t_k", "focal_radial_cm"}},
        // a focal length of no lens at all
        PowerColumnsCase{"no_lens",
                         {AnalysisRow("1.5", {500, 2, 0, 0, std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity()})},
                         {"rod_w", "rod_w_half_width", "heat_w", "delta_t_k", "focal_radial_cm",
                          "focal_tangential_cm"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StudyTable, ForReadingTheWattsJoinTheirHalfWidth) {
    const StudyTable table =
        MakeStudyTable(StudyModel::Analyse, {StudyParameter::RodIndex},
                       {AnalysisRow("1.5", {764.4008927, 1.7042398, kNaN, kNaN, kNaN, kNaN})},
                       TableStyle::Reading);
    ASSERT_EQ(table.header.size(), 1 + 10 + 1 + 1); // the half-widths joined, then rod_w
    EXPECT_EQ(table.header[11], "rod_w");
    EXPECT_EQ(table.rows[0][11], "764.40089 \u00b1 1.70424");
}

struct CsvCase {
    const char* cell;
    const char* written;
};

class CsvFieldTest : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvFieldTest, QuotesWhatRfc4180Quotes) {
    const StudyTable table{{"x", "y"}, {{GetParam().cell, "1"}}};
    EXPECT_EQ(CsvText(table), std::string("x,y\r\n") + GetParam().written + ",1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CsvFieldTest,
    testing::Values(CsvCase{"plain", "plain"}, CsvCase{"", ""}, CsvCase{"a, b", "\"a, b\""},
                    CsvCase{"\"1.5\" is an invalid float", "\"\"\"1.5\"\" is an invalid float\""},
                    CsvCase{"two\nlines", "\"two\nlines\""}, CsvCase{"cr\r", "\"cr\r\""}));

TEST(AlignedText, CountsCharactersNotBytes) {
    const StudyTable table{{"n", "rod", "messages"},
                           {{"1.5", "0.5 \u00b1 0.1", ""}, {"2", "", ""}}};
    EXPECT_EQ(AlignedText(table), "  n        rod  messages\n"
                                  "1.5  0.5 \u00b1 0.1\n"
                                  "  2          -\n");
}

TEST(AlignedText, RightAlignsColumnsAndShowsADashForNoFigure) {
    const StudyTable table{{"b", "target", "messages"},
                           {{"8", "15773.481", ""}, {"10.5", "", "source and target overlap"}}};
    EXPECT_EQ(AlignedText(table), "   b     target  messages\n"
                                  "   8  15773.481\n"
                                  "10.5          -  source and target overlap\n");
}

} // namespace
