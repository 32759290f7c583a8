#include "numbers/text_number.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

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

// strtod that ignores the process locale: the text is normalised to '.' before parsing.
double ParseCLocale(const std::string& normalised) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(normalised.c_str(), nullptr, cLocale);
}

} // namespace

std::optional<double> TextToFloat(std::string_view text, char separator) {
    text = Trim(text);
    std::string normalised;
    normalised.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        normalised.push_back(text[i]);
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (IsDigit(ch)) {
            ++mantissaDigits;
            normalised.push_back(ch);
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
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normalised.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            normalised.push_back(text[i]);
            ++i;
        }
        int exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            ++exponentDigits;
            normalised.push_back(text[i]);
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    const double value = ParseCLocale(normalised);
    if (!std::isfinite(value)) {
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
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text(buffer);
    // snprintf follows the C locale of the process; put the requested separator in place.
    for (char& ch : text) {
        if (ch == '.' || ch == ',') {
            ch = separator;
        }
    }
    return text;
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
