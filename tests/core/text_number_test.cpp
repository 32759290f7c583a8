#include "numbers/text_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct FloatCase {
    const char* text;
    char separator;
    bool accepted;
    double value;
};

class TextToFloatTest : public testing::TestWithParam<FloatCase> {};

TEST_P(TextToFloatTest, ConvertsOrRefuses) {
    const FloatCase& c = GetParam();
    const auto value = TextToFloat(c.text, c.separator);
    ASSERT_EQ(value.has_value(), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
        EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextToFloatTest,
    testing::Values(
        // accepted
        FloatCase{"10.71", '.', true, 10.71}, FloatCase{"-10", '.', true, -10.0},
        FloatCase{"+2.5", '.', true, 2.5}, FloatCase{"  0.7\t", '.', true, 0.7},
        FloatCase{"1e3", '.', true, 1000.0}, FloatCase{"1.5E-2", '.', true, 0.015},
        FloatCase{"2.", '.', true, 2.0}, FloatCase{".5", '.', true, 0.5},
        FloatCase{"1e-400", '.', true, 0.0}, // underflow is a number, not an error
        FloatCase{"1,5", ',', true, 1.5},    // the user's separator
        FloatCase{"1.5", ',', true, 1.5},    // '.' is always accepted
        FloatCase{"-0", '.', true, -0.0},
        // refused
        FloatCase{"", '.', false, 0}, FloatCase{"   ", '.', false, 0},
        FloatCase{"abc", '.', false, 0}, FloatCase{"nan", '.', false, 0},
        FloatCase{"inf", '.', false, 0}, FloatCase{"-infinity", '.', false, 0},
        FloatCase{"1e400", '.', false, 0}, FloatCase{"-1e400", '.', false, 0},
        FloatCase{"0x10", '.', false, 0}, FloatCase{"1.5.2", '.', false, 0},
        FloatCase{"1,5", '.', false, 0}, FloatCase{"1,5.2", ',', false, 0},
        FloatCase{".", '.', false, 0}, FloatCase{"1e", '.', false, 0},
        FloatCase{"1e+", '.', false, 0}, FloatCase{"+-1", '.', false, 0},
        FloatCase{"1 2", '.', false, 0}, FloatCase{"\xd9\xa3", '.', false, 0}, // Arabic-Indic 3
        FloatCase{"12abc", '.', false, 0}));

TEST(TextToFloat, VeryLongDigitStringsConvert) {
    const std::string longNumber(10000, '7');
    const auto huge = TextToFloat(longNumber);
    EXPECT_FALSE(huge.has_value()); // 7...7 with 10,000 digits is beyond every double
    const auto tiny = TextToFloat("0." + longNumber);
    ASSERT_TRUE(tiny.has_value());
    EXPECT_NEAR(*tiny, 0.7777777777777778, 1e-15);
}

struct IntCase {
    const char* text;
    bool accepted;
    int value;
};

class TextToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, ConvertsOrRefuses) {
    const IntCase& c = GetParam();
    const auto value = TextToInt(c.text);
    ASSERT_EQ(value.has_value(), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
        EXPECT_EQ(*value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextToIntTest,
                         testing::Values(IntCase{"8", true, 8}, IntCase{"-3", true, -3},
                                         IntCase{"+12", true, 12}, IntCase{" 40 ", true, 40},
                                         IntCase{"2147483647", true, 2147483647},
                                         IntCase{"-2147483648", true, -2147483647 - 1},
                                         IntCase{"2147483648", false, 0}, IntCase{"", false, 0},
                                         IntCase{"x", false, 0}, IntCase{"8.0", false, 0},
                                         IntCase{"1e2", false, 0}, IntCase{"0x10", false, 0},
                                         IntCase{"+-1", false, 0}, IntCase{"++1", false, 0}));

struct TextCase {
    double value;
    const char* text;
};

class FloatToTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(FloatToTextTest, GeneralFormatFifteenDigits) {
    EXPECT_EQ(FloatToText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, FloatToTextTest,
                         testing::Values(TextCase{5.000425881862466, "5.00042588186247"},
                                         TextCase{17, "17"}, TextCase{12.345, "12.345"},
                                         TextCase{10.710, "10.71"}, TextCase{0, "0"},
                                         TextCase{-0.0, "0"}, TextCase{-2.5, "-2.5"},
                                         TextCase{43927.999, "43927.999"},
                                         TextCase{0.1 + 0.2, "0.3"}));

TEST(FloatToText, UsesTheGivenSeparator) {
    EXPECT_EQ(FloatToText(10.71, ','), "10,71");
    EXPECT_EQ(FloatToText(17, ','), "17");
}

TEST(FloatToText, RoundTripsThroughTextToFloatWithinFifteenDigits) {
    for (double v : {5.000425881862466, 63.4602377302543, 1e-7, 123456789012345.0}) {
        const auto back = TextToFloat(FloatToText(v));
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

TEST(ConversionMessages, QuoteTheFieldText) {
    EXPECT_EQ(InvalidFloatMessage("abc"), "\"abc\" is an invalid float");
    EXPECT_EQ(InvalidIntegerMessage("x"), "\"x\" is an invalid integer");
}

} // namespace
