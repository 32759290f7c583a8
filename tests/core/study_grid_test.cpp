// The study's grid: the --vary and --vary LO:HI texts it reads or refuses, the values of an
// axis (ends exact, evenly spaced, texts that read back exactly) and the points' order.
#include "numbers/text_number.h"
#include "study/study_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct AxisCase {
    const char* text;
    bool good;
    StudyParameter parameter = StudyParameter::A;
    double from = 0, to = 0;
    int count = 0;
};

class StudyAxisTest : public testing::TestWithParam<AxisCase> {};

TEST_P(StudyAxisTest, ReadsOrRefuses) {
    const AxisCase& c = GetParam();
    std::string error;
    const auto axis = ParseStudyAxis(c.text, error);
    ASSERT_EQ(axis.has_value(), c.good) << c.text << ": " << error;
    if (c.good) {
        EXPECT_EQ(axis->parameter, c.parameter);
        EXPECT_EQ(axis->from, c.from);
        EXPECT_EQ(axis->to, c.to);
        EXPECT_EQ(axis->count, c.count);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StudyAxisTest,
    testing::Values(
        AxisCase{"r2=1.5:3.5:5", true, StudyParameter::R2, 1.5, 3.5, 5},
        AxisCase{"end-refl=0.5:1:3", true, StudyParameter::EndRefl, 0.5, 1, 3},
        AxisCase{"b=10:8:3", true, StudyParameter::B, 10, 8, 3}, // descending
        AxisCase{"d1=-1e0:+2:1", true, StudyParameter::D1, -1, 2, 1},
        AxisCase{"rod-index=1.5:2:10000", true, StudyParameter::RodIndex, 1.5, 2, 10000},
        AxisCase{"x=1:2:3", false}, AxisCase{"B=1:2:3", false}, AxisCase{"r2", false},
        AxisCase{"r2=1:2", false}, AxisCase{"r2=1:2:3:4", false}, AxisCase{"r2=a:2:3", false},
        AxisCase{"r2=1:2,5:3", false}, AxisCase{"r2=1:inf:3", false}, AxisCase{"r2=1:2:0", false},
        AxisCase{"r2=1:2:-3", false}, AxisCase{"r2=1:2:2.5", false},
        AxisCase{"r2=1:2:10001", false}, AxisCase{"r2=1:2:", false}, AxisCase{"=1:2:3", false}));

struct RangeCase {
    const char* text;
    bool good;
    double low = 0, high = 0;
};

class ParameterRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ParameterRangeTest, ReadsOrRefuses) {
    const RangeCase& c = GetParam();
    std::string error;
    const auto range = ParseParameterRange(c.text, error);
    ASSERT_EQ(range.has_value(), c.good) << c.text << ": " << error;
    if (c.good) {
        EXPECT_EQ(range->low, c.low);
        EXPECT_EQ(range->high, c.high);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParameterRangeTest,
                         testing::Values(RangeCase{"b=8:10.5", true, 8, 10.5},
                                         RangeCase{"h=23:23", true, 23, 23},
                                         RangeCase{"d2=-1:1", true, -1, 1},
                                         RangeCase{"b=10.5:8", false}, // LO above HI
                                         RangeCase{"b=8:10.5:3", false}, RangeCase{"b=8", false},
                                         RangeCase{"q=1:2", false}, RangeCase{"b=x:2", false}));

struct SpacingCase {
    double from, to;
    int count;
};

class AxisValuesTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(AxisValuesTest, IncludeBothEndsEvenlySpacedWithTextsThatReadBack) {
    const auto [from, to, count] = GetParam();
    const StudyAxis axis{StudyParameter::B, from, to, count};
    const double step = (to - from) / (count - 1);
    for (int i = 0; i < count; ++i) {
        const ParameterValue v = AxisValue(axis, i);
        EXPECT_EQ(v.parameter, StudyParameter::B);
        EXPECT_EQ(TextToFloat(v.text), v.value) << v.text;
        // rounded to 15 significant digits at most
        EXPECT_NEAR(v.value, from + i * step, 1e-14 * std::max(std::fabs(from), std::fabs(to)));
    }
    EXPECT_EQ(AxisValue(axis, 0).value, from);
    EXPECT_EQ(AxisValue(axis, count - 1).value, to);
}

INSTANTIATE_TEST_SUITE_P(Axes, AxisValuesTest,
                         testing::Values(SpacingCase{8, 10, 21}, SpacingCase{10.5, 8, 6},
                                         SpacingCase{-1, 1, 7}, SpacingCase{0.1, 0.7, 7},
                                         SpacingCase{1e-6, 3e-6, 5}, SpacingCase{2, 2, 3}));

TEST(AxisValues, DecimalStepsReadAsTheirDecimals) {
    const StudyAxis axis{StudyParameter::B, 8, 10, 21};
    EXPECT_EQ(AxisValue(axis, 1).text, "8.1");
    EXPECT_EQ(AxisValue(axis, 3).text, "8.3");
    EXPECT_EQ(AxisValue({StudyParameter::Refl, 0.1, 0.7, 7}, 2).text, "0.3");
    EXPECT_EQ(AxisValue({StudyParameter::D1, -1, 1, 3}, 1).text, "0");
}

TEST(AxisValues, OneValueIsFrom) {
    const ParameterValue v = AxisValue({StudyParameter::R2, 2.5, 9, 1}, 0);
    EXPECT_EQ(v.value, 2.5);
    EXPECT_EQ(v.text, "2.5");
}

TEST(StudyGrid, FirstAxisVariesSlowest) {
    const StudyGrid grid{{{StudyParameter::A, 10, 12, 3}, {StudyParameter::R2, 1, 2, 2}}};
    ASSERT_EQ(grid.Size(), 6u);
    const char* expected[][2] = {{"10", "1"}, {"10", "2"}, {"11", "1"},
                                 {"11", "2"}, {"12", "1"}, {"12", "2"}};
    for (std::size_t i = 0; i < grid.Size(); ++i) {
        const auto point = grid.Point(i);
        ASSERT_EQ(point.size(), 2u);
        EXPECT_EQ(point[0].parameter, StudyParameter::A);
        EXPECT_EQ(point[0].text, expected[i][0]) << i;
        EXPECT_EQ(point[1].parameter, StudyParameter::R2);
        EXPECT_EQ(point[1].text, expected[i][1]) << i;
    }
}

struct GridCase {
    const char* name;
    std::vector<StudyAxis> axes;
    bool good;
};

class GridProblemTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridProblemTest, RefusesWhatIsNotAGrid) {
    EXPECT_EQ(GridProblem(GetParam().axes).empty(), GetParam().good) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridProblemTest,
    testing::Values(
        GridCase{"none", {}, false}, GridCase{"one", {{StudyParameter::B, 8, 10, 10000}}, true},
        GridCase{"two", {{StudyParameter::B, 8, 10, 100}, {StudyParameter::A, 11, 12, 100}}, true},
        GridCase{"too many points",
                 {{StudyParameter::B, 8, 10, 100}, {StudyParameter::A, 11, 12, 101}},
                 false},
        GridCase{"repeated", {{StudyParameter::B, 8, 9, 2}, {StudyParameter::B, 9, 10, 2}}, false},
        GridCase{"three",
                 {{StudyParameter::B, 8, 9, 2},
                  {StudyParameter::A, 11, 12, 2},
                  {StudyParameter::H, 1, 2, 2}},
                 false}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(ParameterNames, ReadBack) {
    for (StudyParameter p :
         {StudyParameter::A, StudyParameter::B, StudyParameter::R1, StudyParameter::R2,
          StudyParameter::Refl, StudyParameter::EndRefl, StudyParameter::H, StudyParameter::D1,
          StudyParameter::D2, StudyParameter::RodIndex, StudyParameter::RodAbsorption}) {
        EXPECT_EQ(ParameterNamed(ParameterName(p)), p) << ParameterName(p);
    }
}

} // namespace
