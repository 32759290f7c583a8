#pragma once

// A JSON document as text for people and for diffs.

#include <nlohmann/json.hpp>

#include <string>

/// `document` indented by two spaces a level, a key or element a line, pairs of numbers on one
/// line ("[1, 2]"); each number as the shortest text that reads back to the same double (a
/// whole number without a fraction, minus zero as 0, a number that is not finite as null).
std::string PrettyJson(const nlohmann::ordered_json& document);
