#pragma once

// A scene file's text as a JSON document, before its keys are read.

#include "scene/problem.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

/// How deep a scene file's arrays and objects may nest (a scene needs 4).
inline constexpr std::size_t kDeepestSceneNesting = 32;

/// The JSON document in `text`, with its objects' keys in the text's order; or empty, with the
/// Input problem that stops it (not UTF-8, nested deeper than kDeepestSceneNesting, not JSON,
/// text after the end, a number too large for a double). A key given twice in one object is an
/// Input problem too, but the document (with the last value) is still returned.
std::optional<nlohmann::ordered_json> ParseJsonDocument(std::string_view text, Problems& problems);
