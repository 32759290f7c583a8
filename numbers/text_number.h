#pragma once

#include <optional>
#include <string>
#include <string_view>

// The window's text and number conversions, without Qt. The window passes the user's
// decimal separator; '.' is always accepted as well, since the stored starting texts use it.
// Nothing here depends on the C library's locale: the same number gives the same text, and
// the same text the same number, in every process.

/// Text to a finite double: blanks around, an optional sign, digits with at most one decimal
/// separator ('.' or `separator`), an optional exponent. Empty when the text is anything else
/// or its value is not finite.
std::optional<double> TextToFloat(std::string_view text, char separator = '.');

/// Text to a 32-bit integer: blanks around, an optional sign, decimal digits. Empty otherwise.
std::optional<int> TextToInt(std::string_view text);

/// A double in the general format: rounded to 15 significant digits, trailing zeros dropped,
/// `separator` as the decimal separator; exponent form ("1e+20") only for very large or very
/// small magnitudes. Minus zero is written "0".
std::string FloatToText(double value, char separator = '.');

/// The shortest text, with '.', that TextToFloat reads back as exactly `value` (finite).
std::string ShortestText(double value);

/// An integer in plain decimal digits, with a minus sign when negative.
std::string IntToText(long long value);

/// The conversion failure messages, with the field's text in place of %s.
std::string InvalidFloatMessage(std::string_view text);
std::string InvalidIntegerMessage(std::string_view text);
