#pragma once

// Checks of a JSON text made before it is parsed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// The offset of the first byte of `text` that does not belong to well-formed UTF-8 (overlong
/// forms, encoded surrogates and code points above U+10FFFF included), or empty when it is all
/// UTF-8.
std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text);

/// How deep the arrays and objects of the JSON text `text` nest (0 for a lone value); brackets
/// in strings do not count. Meant for texts that are then parsed, so it does not check them.
std::size_t NestingDepth(std::string_view text);

/// `text` as a problem's message shows it: one line of UTF-8, whatever the input held. Control
/// bytes (a lone '\r' or '\n' among them) and, in text that is not UTF-8, every byte above 0x7F
/// are written as \xNN; text longer than `longest` bytes is cut at a character's start and
/// ends in "...".
std::string ShownText(std::string_view text, std::size_t longest = 60);
