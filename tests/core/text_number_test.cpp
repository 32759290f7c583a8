/*
 * Tests the text–number conversions. TextToFloat and TextToInt must accept the listed decimal
 * forms and refuse the rest, FloatToText must write the "%.15g" text with a chosen separator, and
 * ShortestText must read back exactly. Table-driven cases pin the edge forms, while seeded random
 * doubles and digit strings are compared with the C library's snprintf and strtod_l in the "C"
 * locale. A locale test changes the process locale to check that neither direction is affected,
 * and it restores "C" afterwards because the comparison tests assert that locale.
 */
#include "numbers/text_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

// One table row: the input text, the separator passed, whether it must be accepted, and the exact
// double expected (ignored when refused).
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
    // ASSERT stops the test before the optional is dereferenced when acceptance differs from the
    // row.
    ASSERT_EQ(value.has_value(), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
        // The comparison is exact, and -0.0 equals 0.0 here, so the sign of "-0" is not checked by
        // this row.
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

// The 10,000-digit integer must be refused as out of range, while the same digits after "0." must
// still round to within 1e-15 of 0.777….
TEST(TextToFloat, VeryLongDigitStringsConvert) {
    const std::string longNumber(10000, '7');
    const auto huge = TextToFloat(longNumber);
    EXPECT_FALSE(huge.has_value()); // 7...7 with 10,000 digits is beyond every double
    const auto tiny = TextToFloat("0." + longNumber);
    ASSERT_TRUE(tiny.has_value());
    EXPECT_NEAR(*tiny, 0.7777777777777778, 1e-15);
}

// Beyond the range of a double, the place of the first significant digit decides: a value too
// small reads as zero (with its sign), a value too large is refused.
TEST(TextToFloat, BeyondTheRangeTheLeadingDigitDecides) {
    const std::string zeros(400, '0');
    struct Case {
        std::string text;
        bool accepted;
    };
    // Every accepted row here reads as zero. "1" followed by 400 zeros and then "e-800" is 1e-400,
    // so the place of the leading digit decides, not the written exponent. The 20-digit exponents
    // check that a huge exponent still lands on the right side.
    for (const Case& c :
         {Case{"0." + zeros + "1", true}, Case{"-0." + zeros + "1", true},
          Case{"1" + zeros + "e-800", true}, Case{"1" + zeros, false},
          Case{"0." + zeros + "1e800", false}, Case{"1e-99999999999999999999", true},
          Case{"1e99999999999999999999", false}}) {
        const auto value = TextToFloat(c.text);
        ASSERT_EQ(value.has_value(), c.accepted) << c.text.substr(0, 40);
        if (c.accepted) {
            EXPECT_EQ(*value, 0.0);
            // signbit tells -0.0 from 0.0, which the EXPECT_EQ above cannot, so the minus sign
            // must survive underflow.
            EXPECT_EQ(std::signbit(*value), c.text.front() == '-');
        }
    }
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

// The rows cover the limits of a 32-bit int. The minimum is written as -2147483647 - 1 because
// 2147483648 alone does not fit an int. Decimals, exponents, hex and doubled signs are refused.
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

// Fifteen significant digits with trailing zeros dropped. For example, 5.000425881862466 rounds to
// …247, 0.1 + 0.2 (0.30000000000000004) prints as 0.3, and -0.0 prints without its sign.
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
        // The tolerance is relative, 1e-14 of |v|, which is about what 15 significant digits keep.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

// The conversions as they were written with the C library, in the "C" locale: the texts the
// window has always shown, and the numbers it has always read.
std::string CLibraryText(double value, char separator) {
    // Zero of either sign gives "0", since "%.15g" would write "-0" for -0.0.
    if (value == 0.0) {
        return "0";
    }
    char buffer[64];
    // In the "C" locale "%.15g" always writes '.', which the loop below swaps for the separator.
    // 64 bytes exceed the longest such text.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    for (char& ch : text) {
        if (ch == '.') {
            ch = separator;
        }
    }
    return text;
}

std::optional<double> CLibraryNumber(const std::string& text) {
    // Built once and kept, so strtod_l reads '.' whatever the process locale is.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    const double value = strtod_l(text.c_str(), nullptr, cLocale);
    // An overflowing text yields an infinite result and so becomes nullopt, matching TextToFloat's
    // refusal. An underflowing text gives a finite value and stays accepted.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Doubles of every magnitude: random bit patterns (subnormals included), and short decimals
// of every power of ten, which meet the cases where the 15 digits end in zeros.
std::vector<double> SeededDoubles() {
    // A fixed seed makes the same sample every run, so a failure can be reproduced.
    std::mt19937_64 random(20240611);
    std::vector<double> values;
    for (int i = 0; i < 100000; ++i) {
        // Reinterpreting 64 random bits reaches every exponent, subnormals included. NaNs and
        // infinities are dropped by the check below.
        const double bits = std::bit_cast<double>(random());
        if (std::isfinite(bits)) {
            values.push_back(bits);
        }
    }
    std::uniform_int_distribution<long long> mantissa(-999999, 999999);
    // A mantissa of up to six digits combined with these powers spans the least subnormals to the
    // largest doubles, giving many texts whose 15 digits end in zeros.
    std::uniform_int_distribution<int> power(-330, 310);
    for (int i = 0; i < 50000; ++i) {
        const std::string text =
            std::to_string(mantissa(random)) + "e" + std::to_string(power(random));
        values.push_back(std::strtod(text.c_str(), nullptr));
    }
    return values;
}

TEST(FloatToText, WritesWhatTheCLibraryWroteForEveryMagnitude) {
    // The C library's output is the reference only if the numeric locale is "C".
    ASSERT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
    for (const double v : SeededDoubles()) {
        // hexfloat prints the failing double exactly, bit for bit.
        ASSERT_EQ(FloatToText(v), CLibraryText(v, '.')) << std::hexfloat << v;
        ASSERT_EQ(FloatToText(v, ','), CLibraryText(v, ',')) << std::hexfloat << v;
    }
}

TEST(ShortestText, ReadsBackExactlyAndNoShorterTextDoes) {
    for (const double v : SeededDoubles()) {
        if (!std::isnormal(v)) {
            continue; // subnormals read back as zero, as the window reads them
        }
        const std::string text = ShortestText(v);
        // Exact equality: the shortest text must reproduce the double, not just come near it.
        ASSERT_EQ(TextToFloat(text), v) << text;
        char fifteen[64]; // when 15 digits suffice, the text is no longer than they are
        std::snprintf(fifteen, sizeof fifteen, "%.15g", v);
        // The length bound applies only when the 15-digit text itself reads back to v.
        if (std::strtod(fifteen, nullptr) == v) {
            ASSERT_LE(text.size(), std::string(fifteen).size()) << text << " vs " << fifteen;
        }
    }
}

TEST(TextToFloat, ReadsWhatTheCLibraryReadForEveryMagnitude) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> digitCount(1, 25);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-400, 400);
    std::vector<std::string> texts;
    for (const double v : SeededDoubles()) {
        char buffer[64];
        // "%.17g" texts always read back to their double, so they exercise rounding at full
        // precision.
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        texts.emplace_back(buffer);
    }
    for (int i = 0; i < 50000; ++i) {
        std::string text = (random() & 1) ? "-" : "";
        const int count = digitCount(random);
        // point runs from 0 to count. At 0 the text starts with '.', and at count no point is
        // inserted, so the text is an integer.
        const int point = static_cast<int>(random() % (count + 1));
        for (int d = 0; d < count; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + digit(random));
        }
        if (random() & 1) {
            // Exponents of ±400 push many texts past the range in both directions, checking
            // refusal and underflow against the C library.
            text += "e" + std::to_string(exponent(random));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const auto expected = CLibraryNumber(text);
        const auto value = TextToFloat(text);
        ASSERT_EQ(value.has_value(), expected.has_value()) << text;
        if (value) {
            // Comparing bits distinguishes -0.0 from 0.0 and catches any last-bit rounding
            // difference.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(*expected))
                << text;
        }
    }
}

// The C library's locale changes neither direction: a locale whose separator is ',' or a
// multi-byte character (ps_AF's U+066B) leaves the texts as they are.
class ProcessLocaleTest : public testing::TestWithParam<const char*> {
  protected:
    // Restores "C" so later tests that assert the "C" numeric locale still hold.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(ProcessLocaleTest, LeavesTheConversionsAlone) {
    // setlocale returns null when the locale is not available, and the test then skips instead of
    // failing.
    if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
        GTEST_SKIP() << GetParam() << " is not installed";
    }
    EXPECT_EQ(FloatToText(10.71), "10.71");
    EXPECT_EQ(FloatToText(10.71, ','), "10,71");
    EXPECT_EQ(FloatToText(-2.5e-300), "-2.5e-300");
    EXPECT_EQ(TextToFloat("10.71"), 10.71);
    EXPECT_EQ(TextToFloat("10,71", ','), 10.71);
    EXPECT_EQ(TextToFloat("1.5e3"), 1500.0);
}

INSTANTIATE_TEST_SUITE_P(Locales, ProcessLocaleTest,
                         testing::Values("de_DE.UTF-8", "ps_AF.UTF-8", "C.UTF-8"));

// Each message wraps the offending text in double quotes, followed by the kind of number expected.
TEST(ConversionMessages, QuoteTheFieldText) {
    EXPECT_EQ(InvalidFloatMessage("abc"), "\"abc\" is an invalid float");
    EXPECT_EQ(InvalidIntegerMessage("x"), "\"x\" is an invalid integer");
}

} // namespace
