#pragma once

// The typed scene read from a parsed scene file, before it is validated.

#include "scene/problem.h"
#include "scene/scene.h"

#include <nlohmann/json.hpp>

/// The scene in `document`, adding to `problems` an Input problem for each wrong type, missing
/// or unknown key, unknown name and unsupported version (a version other than kSceneVersion
/// stops the reading). The scene is of the right form when no problem was added. Tables named
/// by a relative path are read from `folder` (the working folder when empty).
Scene ReadSceneDocument(const nlohmann::ordered_json& document, Problems& problems,
                        const std::string& folder = {});
