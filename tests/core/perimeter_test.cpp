#include "ellipse/perimeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------
// Reference values: each call against its expected result, to half a unit of the last digit
// given (tolerance 0 means bit for bit).

struct ReferenceCase {
    const char* name;
    double value;
    double expected;
    double tolerance;
};

class ReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceTest, MatchesReference) {
    const ReferenceCase& row = GetParam();
    if (row.tolerance == 0) {
        EXPECT_EQ(row.value, row.expected);
    } else {
        EXPECT_NEAR(row.value, row.expected, row.tolerance);
    }
}

const double kSolvedC = SolveShapeFromC(63, 5);

const ReferenceCase kReferenceCases[] = {
    // The plain formula; R(0) = 1 makes the circle exact.
    {"Ellipse_DefaultPanel", EllipsePerimeter(10.71, 9.47122484159256), 63.4609, 5e-5},
    {"Ellipse_Circle", EllipsePerimeter(10.71, 10.71), 6.2831852 * 10.71, 0},
    {"Ellipse_SmallCircle", EllipsePerimeter(1e-3, 1e-3), 6.2831852 * 1e-3, 0},
    // From a: circle branch, the 4a branch strictly above 0.999, the dip just below it.
    {"FromA_Circle", PerimeterFromA(10.71, 0), 6.2831852 * 10.71, 0},
    {"FromA_Flat", PerimeterFromA(1, 1), 4, 0},
    {"FromA_JustAboveFlatThreshold", PerimeterFromA(1, 0.9991), 4, 0},
    {"FromA_AtFlatThreshold", PerimeterFromA(1, 0.999), 3.99842, 5e-6},
    {"FromA_JustBelowFlatThreshold", PerimeterFromA(1, 0.9989), 3.99842, 5e-6},
    // From b: the 4a branch between 0.999 and the clamp, then back to the value at 0.999.
    {"FromB_Circle", PerimeterFromB(2, 0), 6.2831852 * 2, 0},
    {"FromB_FourABranch", PerimeterFromB(1, 0.9995), 31992.0, 0.05},
    {"FromB_Flat", PerimeterFromB(1, 1), 15985.7, 0.05},
    {"FromB_AtClamp", PerimeterFromB(1, 0.99999), 15985.7, 0.05},
    {"FromB_ClampEqualsFlatThreshold", PerimeterFromB(1, 1), PerimeterFromB(1, 0.999), 0},
    // From c: "infinite" at the circle, 14/11 pi c at the flat end.
    {"FromC_Circle", PerimeterFromC(5, 0), 1e30, 0},
    {"FromC_Flat", PerimeterFromC(1, 1), 3.99839, 5e-6},
    // The solvers.
    {"SolveC_Panel", kSolvedC, 0.00387973, 5e-9},
    {"SemiMinorC_Panel", SemiMinorFromC(kSolvedC, 5), 9.39311, 5e-6},
    {"SolveA_Panel", SolveShapeFromA(10.71, 63), 0.00482040, 5e-9},
    {"SolveB_Panel", SolveShapeFromB(9.471, 63), 0.00299434, 5e-9},
    // Not bracketed: beyond an end, equal to an end, or no loop at all (both ends 0).
    {"SolveC_BelowFlat", SolveShapeFromC(3, 1), -1, 0},
    {"SolveC_AboveInfinite", SolveShapeFromC(2e30, 1), -1, 0},
    {"SolveA_AboveCircle", SolveShapeFromA(1, 7), -1, 0},
    {"SolveA_EqualToCircle", SolveShapeFromA(1, 6.2831852), -1, 0},
    {"SolveA_EqualToFlat", SolveShapeFromA(1, 4), -1, 0},
    {"SolveA_ZeroAxis", SolveShapeFromA(0, 5), -1, 0},
    {"SolveB_BelowCircle", SolveShapeFromB(1, 6), -1, 0},
    {"SolveB_AboveFlat", SolveShapeFromB(1, 16000), -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Perimeter, ReferenceTest, testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The bisection's own exits. Each solver is named by the quantity it holds fixed.

enum class Known { A, B, C };

double PerimeterOf(Known known, double value, double s) {
    switch (known) {
    case Known::A:
        return PerimeterFromA(value, s);
    case Known::B:
        return PerimeterFromB(value, s);
    case Known::C:
        return PerimeterFromC(value, s);
    }
    return 0;
}

double SolveShape(Known known, double value, double p) {
    switch (known) {
    case Known::A:
        return SolveShapeFromA(value, p);
    case Known::B:
        return SolveShapeFromB(value, p);
    case Known::C:
        return SolveShapeFromC(p, value);
    }
    return 0;
}

struct ExitCase {
    const char* name;
    Known known;
    double value;
    double target; // a shape s for the exact-hit cases, a perimeter p for the others
};

// A target perimeter met exactly at a mid-point moves neither end. The solver must return that
// mid-point (the written loop would halve the same range for ever).
class ExactHitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(ExactHitTest, ReturnsTheMidPoint) {
    const ExitCase& row = GetParam();
    const double p = PerimeterOf(row.known, row.value, row.target);
    EXPECT_EQ(SolveShape(row.known, row.value, p), row.target);
}

const ExitCase kExactHitCases[] = {
    {"A_FirstMid", Known::A, 1, 0.5}, {"A_SecondMid", Known::A, 10.71, 0.25},
    {"B_FirstMid", Known::B, 1, 0.5}, {"B_SecondMid", Known::B, 9.471, 0.75},
    {"C_FirstMid", Known::C, 5, 0.5}, {"C_ThirdMid", Known::C, 1, 0.125},
};

INSTANTIATE_TEST_SUITE_P(Perimeter, ExactHitTest, testing::ValuesIn(kExactHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Large perimeters: the end perimeters can still differ by more than 1e-7 when the ends are
// neighbouring doubles. The solver must end there, with a shape whose perimeter is p to
// rounding.
class LargePerimeterTest : public testing::TestWithParam<ExitCase> {};

TEST_P(LargePerimeterTest, EndsAtTheRoot) {
    const ExitCase& row = GetParam();
    const double s = SolveShape(row.known, row.value, row.target);
    ASSERT_GE(s, 0);
    ASSERT_LE(s, 1);
    EXPECT_NEAR(PerimeterOf(row.known, row.value, s), row.target, 1e-13 * row.target);
}

const ExitCase kLargePerimeterCases[] = {
    {"A_1e7", Known::A, 1e7, 5e7},       {"A_1e8", Known::A, 1e8, 5e8},
    {"A_1e300", Known::A, 1e300, 5e300}, {"B_1e7", Known::B, 1e7, 1e8},
    {"B_1e300", Known::B, 1e300, 1e301}, {"C_1e11", Known::C, 1e11, 1e12},
    {"C_1e20", Known::C, 1e20, 1e29},
};

INSTANTIATE_TEST_SUITE_P(Perimeter, LargePerimeterTest, testing::ValuesIn(kLargePerimeterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A root below the smallest double: the range shrinks onto 0 and the solver ends there.
TEST(SolveShapeFromC, RootBelowSmallestDoubleEndsAtZero) {
    EXPECT_EQ(SolveShapeFromC(1e29, 1e-300), 0);
}

// ---------------------------------------------------------------------------------------------
// SemiMinorFromC against the closed form b = c (s^(-1/4) - s^(1/4)) / 2.

struct SemiMinorCase {
    const char* name;
    double s;
    double c;
};

class SemiMinorTest : public testing::TestWithParam<SemiMinorCase> {};

TEST_P(SemiMinorTest, MatchesClosedForm) {
    const SemiMinorCase& row = GetParam();
    const double root4 = std::pow(row.s, 0.25);
    const double expected = row.c * (1 / root4 - root4) / 2;
    EXPECT_NEAR(SemiMinorFromC(row.s, row.c), expected, 1e-9 * expected);
}

const SemiMinorCase kSemiMinorCases[] = {
    {"NearCircle", 1e-6, 1},
    {"Panel", 0.00387973, 5},
    {"Middle", 0.3, 1e-3},
    {"NearFlat", 0.999, 1e6},
    // The discriminant is lost to rounding (s tiny) or to overflow (c huge).
    {"DiscriminantRoundedAway", 1e-40, 3},
    {"SquaresOverflow", 0.5, 1e100},
};

INSTANTIATE_TEST_SUITE_P(Perimeter, SemiMinorTest, testing::ValuesIn(kSemiMinorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SemiMinorFromC, DegenerateArgumentsGiveDefinedValues) {
    EXPECT_EQ(SemiMinorFromC(0.5, 0), 0);
    EXPECT_EQ(SemiMinorFromC(0, 0), 0);
    EXPECT_EQ(SemiMinorFromC(0, 3), std::numeric_limits<double>::infinity());
}

} // namespace
