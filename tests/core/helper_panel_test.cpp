#include "ellipse/helper_panel.h"
#include "numbers/text_number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Field names in failure output.
void PrintTo(PanelField field, std::ostream* os) {
    static const char* const kNames[] = {"C (Edit10)", "A (Edit11)", "B (Edit12)", "P (Edit14)"};
    *os << kNames[static_cast<int>(field)];
}

namespace {

// The four field texts as the window holds them: c (Edit10), a (Edit11), b (Edit12),
// p (Edit14).
struct Texts {
    const char* c;
    const char* a;
    const char* b;
    const char* p;
};

// One press of Calculate: the texts converted as the window converts them, then solved.
PanelOutcome Press(const Texts& t) {
    PanelInput in{t.c, t.a, t.b, t.p};
    in.c = TextToFloat(t.c).value();
    in.a = TextToFloat(t.a).value();
    in.b = TextToFloat(t.b).value();
    in.p = TextToFloat(t.p).value();
    return SolvePanel(in);
}

using FieldText = std::pair<PanelField, std::string>;

// The writes as the window shows them, in order.
std::vector<FieldText> WrittenTexts(const PanelOutcome& outcome) {
    std::vector<FieldText> texts;
    for (const PanelWrite& write : outcome.writes) {
        texts.emplace_back(write.field, FloatToText(write.value));
    }
    return texts;
}

std::string Name(const char* name) {
    return name;
}

// The ellipse a = 5, b = 4, c = 3.
constexpr const char* kP345 = "28.3616674051764";

// ---------------------------------------------------------------------------------------------
// The direct cases 4 to 6: exact texts, in the order written.

struct ExactCase {
    const char* name;
    Texts in;
    std::vector<FieldText> written;
};

class ExactWriteTest : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactWriteTest, WritesTextsInOrder) {
    const ExactCase& row = GetParam();
    const PanelOutcome outcome = Press(row.in);
    ASSERT_EQ(outcome.kind, PanelOutcome::Kind::Write) << outcome.message;
    EXPECT_EQ(WrittenTexts(outcome), row.written);
}

const ExactCase kExactCases[] = {
    {"DefaultTexts",
     {"5", "10.71", "0", "0"},
     {{PanelField::B, "9.47122484159256"}, {PanelField::P, "63.4609217335508"}}},
    {"Case4_345", {"3", "5", "0", "0"}, {{PanelField::B, "4"}, {PanelField::P, kP345}}},
    {"Case5_345", {"0", "5", "4", "0"}, {{PanelField::C, "3"}, {PanelField::P, kP345}}},
    {"Case6_345", {"3", "0", "4", "0"}, {{PanelField::A, "5"}, {PanelField::P, kP345}}},
    // The limits the checks let through: a circle (c = 0) and a flat ellipse (b = 0).
    {"Case5_Circle", {"0", "5", "5", "0"}, {{PanelField::C, "0"}, {PanelField::P, "31.415926"}}},
    {"Case4_Flat",
     {"5", "5", "0", "0"},
     {{PanelField::B, "0"}, {PanelField::P, "19.9919529090909"}}},
};

INSTANTIATE_TEST_SUITE_P(HelperPanel, ExactWriteTest, testing::ValuesIn(kExactCases),
                         [](const auto& info) { return Name(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The solved cases 1 to 3: the right fields in order, to about seven digits (the bisection
// stops on a perimeter difference of 1e-7).

struct SolvedCase {
    const char* name;
    Texts in;
    PanelField first;
    double firstValue;
    PanelField second;
    double secondValue;
};

class SolvedWriteTest : public testing::TestWithParam<SolvedCase> {};

TEST_P(SolvedWriteTest, WritesTheEllipse) {
    const SolvedCase& row = GetParam();
    const PanelOutcome outcome = Press(row.in);
    ASSERT_EQ(outcome.kind, PanelOutcome::Kind::Write) << outcome.message;
    ASSERT_EQ(outcome.writes.size(), 2u);
    EXPECT_EQ(outcome.writes[0].field, row.first);
    EXPECT_NEAR(outcome.writes[0].value, row.firstValue, 1e-7 * row.firstValue);
    EXPECT_EQ(outcome.writes[1].field, row.second);
    EXPECT_NEAR(outcome.writes[1].value, row.secondValue, 1e-7 * row.secondValue);
}

const SolvedCase kSolvedCases[] = {
    {"Case1_345", {"3", "0", "0", kP345}, PanelField::B, 4, PanelField::A, 5},
    {"Case2_345", {"0", "5", "0", kP345}, PanelField::C, 3, PanelField::B, 4},
    {"Case3_345", {"0", "0", "4", kP345}, PanelField::C, 3, PanelField::A, 5},
    {"Case1_Default",
     {"5", "0", "0", "63.4609217335508"},
     PanelField::B,
     9.47122484159256,
     PanelField::A,
     10.71},
};

INSTANTIATE_TEST_SUITE_P(HelperPanel, SolvedWriteTest, testing::ValuesIn(kSolvedCases),
                         [](const auto& info) { return Name(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals: one message and no write.

struct MessageCase {
    const char* name;
    Texts in;
    std::string_view message;
};

class MessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, ShowsMessageAndWritesNothing) {
    const MessageCase& row = GetParam();
    const PanelOutcome outcome = Press(row.in);
    EXPECT_EQ(outcome.kind, PanelOutcome::Kind::Message);
    EXPECT_EQ(outcome.message, row.message);
    EXPECT_TRUE(outcome.writes.empty());
}

const MessageCase kMessageCases[] = {
    // Case 1: a and b from c and p.
    {"Case1_CNegative", {"-5", "0", "0", "10"}, kPanelNeedCP},
    {"Case1_CTypedAsZeroPointZero", {"0.0", "0", "0", "10"}, kPanelNeedCP},
    {"Case1_PNegative", {"5", "0", "0", "-1"}, kPanelNeedCP},
    {"Case1_CAboveHalfP", {"5", "0", "0", "8"}, kPanelBoundCP},
    {"Case1_CEqualToHalfP", {"4", "0", "0", "8"}, kPanelBoundCP},
    // Case 2: b and c from a and p.
    {"Case2_ANegative", {"0", "-1", "0", "40"}, kPanelNeedAP},
    {"Case2_PTypedAsMinusZero", {"0", "10", "0", "-0"}, kPanelNeedAP},
    {"Case2_AEqualToQuarterP", {"0", "10", "0", "40"}, kPanelBoundAP},
    // Case 3: a and c from b and p.
    {"Case3_BNegative", {"0", "0", "-2", "10"}, kPanelNeedBP},
    {"Case3_PTypedWithBlanks", {"0", "0", "2", " 0 "}, kPanelNeedBP},
    {"Case3_BAboveCircle", {"0", "0", "2", "10"}, kPanelBoundBP},
    // Cases 4 to 6: the direct ones.
    {"Case4_CNegative", {"-3", "5", "0", "0"}, kPanelNeedCA},
    {"Case4_ATypedAsZeroPointZero", {"3", "0.0", "0", "0"}, kPanelNeedCA},
    {"Case5_BAboveA", {"0", "4", "5", "0"}, kPanelNeedAB},
    {"Case5_BNegative", {"0", "5", "-4", "0"}, kPanelNeedAB},
    {"Case5_ATypedAsDoubleZero", {"0", "00", "4", "0"}, kPanelNeedAB},
    {"Case6_CTypedAsZeroPointZero", {"0.0", "0", "4", "0"}, kPanelNeedCB},
    {"Case6_BNegative", {"3", "0", "-4", "0"}, kPanelNeedCB},
    // Pairs that pass the checks and still fit no ellipse.
    {"Case1_PBelowFlat", {"1", "0", "0", "3"}, kPanelNoEllipseCP},
    {"Case1_PJustBelowFlat", {"1", "0", "0", "3.99839"}, kPanelNoEllipseCP},
    {"Case1_PAboveInfinite", {"1", "0", "0", "1e31"}, kPanelNoEllipseCP},
    {"Case2_PAboveCircle", {"0", "1", "0", "7"}, kPanelNoEllipseAP},
    {"Case2_PEqualToCircle", {"0", "1", "0", "6.2831852"}, kPanelNoEllipseAP},
    {"Case3_PAboveFlat", {"0", "0", "1", "16000"}, kPanelNoEllipseBP},
    {"Case3_PJustAboveFlat", {"0", "0", "1", "15985.68"}, kPanelNoEllipseBP},
    {"Case4_ABelowC", {"5", "3", "0", "0"}, kPanelNoEllipseCA},
    // Ellipses below the solver's 1e-7 resolution.
    {"Case2_TooSmall", {"0", "1e-8", "0", "5e-8"}, kPanelTooSmall},
    {"Case3_TooSmall", {"0", "0", "1e-12", "1e-11"}, kPanelTooSmall},
    // Results that overflow: none is written.
    {"Case5_SquaresOverflow", {"0", "1e200", "1e200", "0"}, kPanelNotFinite},
    {"Case6_SquaresOverflow", {"1e200", "0", "1e200", "0"}, kPanelNotFinite},
    {"Case1_ShapeBelowSmallestDouble", {"1e-300", "0", "0", "1e29"}, kPanelNotFinite},
};

INSTANTIATE_TEST_SUITE_P(HelperPanel, MessageTest, testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return Name(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Anything but exactly two fields reading "0" does nothing. Texts that merely look like zero
// are given values, not unknowns.

struct NothingCase {
    const char* name;
    Texts in;
};

class NothingTest : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingTest, DoesNothing) {
    const PanelOutcome outcome = Press(GetParam().in);
    EXPECT_EQ(outcome.kind, PanelOutcome::Kind::Nothing);
    EXPECT_TRUE(outcome.message.empty());
    EXPECT_TRUE(outcome.writes.empty());
}

const NothingCase kNothingCases[] = {
    {"NoUnknown", {"5", "10.71", "9", "60"}},
    {"OneUnknown", {"5", "10.71", "9", "0"}},
    {"ThreeUnknowns", {"5", "0", "0", "0"}},
    {"FourUnknowns", {"0", "0", "0", "0"}},
    {"ZeroPointZeroIsGiven", {"5", "10.71", "0.0", "0"}},
    {"DoubleZeroIsGiven", {"5", "10.71", "00", "0"}},
    {"MinusZeroIsGiven", {"5", "10.71", "-0", "0"}},
    {"BlankBeforeZeroIsGiven", {"5", "10.71", " 0", "0"}},
    {"BlankAfterZeroIsGiven", {"5", "10.71", "0 ", "0"}},
};

INSTANTIATE_TEST_SUITE_P(HelperPanel, NothingTest, testing::ValuesIn(kNothingCases),
                         [](const auto& info) { return Name(info.param.name); });

} // namespace
