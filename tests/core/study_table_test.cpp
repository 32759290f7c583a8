// A study's rows as a table: the columns, exact numbers, CSV quoting by RFC 4180, empty
// figures of a refused point, and the aligned text.
#include "study/study_table.h"

#include <gtest/gtest.h>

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
