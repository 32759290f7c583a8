#include "numbers/text_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Exponents beyond this bound are all the same to a double; it keeps the sums below in range.
constexpr long long kExponentBound = 1'000'000'000;

} // namespace

std::optional<double> TextToFloat(std::string_view text, char separator) {
    text = Trim(text);
    std::string normalised; // the number with '.' as its separator and no '+' sign
    normalised.reserve(text.size());
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        if (negative) {
            normalised.push_back('-');
        }
        ++i;
    }
    // The power of ten of the first significant digit, to tell an underflow from an overflow.
    long long leadingPower = 0;
    bool significant = false;
    long long fractionDigits = 0;
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (IsDigit(ch)) {
            ++mantissaDigits;
            normalised.push_back(ch);
            if (seenSeparator) {
                ++fractionDigits;
                if (!significant && ch != '0') {
                    significant = true;
                    leadingPower = -fractionDigits;
                }
            } else if (significant) {
                leadingPower = std::min(leadingPower + 1, kExponentBound);
            } else if (ch != '0') {
                significant = true;
            }
        } else if ((ch == '.' || ch == separator) && !seenSeparator) {
            seenSeparator = true;
            normalised.push_back('.');
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normalised.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            normalised.push_back(text[i]);
            ++i;
        }
        int exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            ++exponentDigits;
            normalised.push_back(text[i]);
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentBound);
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* last = normalised.data() + normalised.size();
    const auto [end, error] = std::from_chars(normalised.data(), last, value);
    if (error == std::errc::result_out_of_range && leadingPower + exponent < 0) {
        return negative ? -0.0 : 0.0; // too small for a double: it reads as zero
    }
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> TextToInt(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') {
        ++first; // from_chars takes '-' but not '+'
        if (first == last || *first == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

std::string FloatToText(double value, char separator) {
    if (value == 0.0) {
        return "0";
    }
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // "%.15g" of the C locale, whatever the process locale is.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (const auto point = text.find('.'); point != std::string::npos) {
        text[point] = separator;
    }
    return text;
}

std::string ShortestText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

std::string IntToText(long long value) {
    return std::to_string(value);
}

std::string InvalidFloatMessage(std::string_view text) {
    return "\"" + std::string(text) + "\" is an invalid float";
}

std::string InvalidIntegerMessage(std::string_view text) {
    return "\"" + std::string(text) + "\" is an invalid integer";
}
