#pragma once

// The scene file: a scene as JSON, version 1.
//
//   {"version": 1, "unit": "mm", "height": 23, "caps": {"reflectance": 0.7},
//    "wall": {"shape": "ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.7},
//    "aperture": {"x": -5.0},
//    "lamps": [{"x": 5.0, "y": 0, "radius": 2, "power": 1, "emission": "lambert"}],
//    "rods": [{"x": -5.0, "y": 0, "radius": 2.5, "model": "dielectric", "index": 1.82,
//              "absorption": 0.1}]}
//
// Reading refuses, with every problem found, input that is not a scene (kind Input: not UTF-8,
// not JSON, a wrong type, a missing or unknown key, an unknown name, a number that is not
// finite) and scenes that cannot be (kind Range: see ValidateScene). Writing gives each number
// as the shortest text that reads back to the same double.

#include "scene/problem.h"
#include "scene/scene.h"

#include <optional>
#include <string>
#include <string_view>

/// The version this program reads and writes.
inline constexpr int kSceneVersion = 1;
/// The largest scene file read, in bytes.
inline constexpr std::size_t kLargestScene = 64 * 1024 * 1024;

/// A scene read, or the problems that kept it from being one.
struct SceneReading {
    std::optional<Scene> scene; ///< when `problems` is empty
    Problems problems;
};

/// The scene in the JSON text `text`, validated; tables named by a relative path are read from
/// `folder` (the working folder when empty).
SceneReading ParseScene(std::string_view text, const std::string& folder = {});

/// The scene in the file at `path`, validated; a file that cannot be read is an Input problem.
SceneReading ReadSceneFile(const std::string& path);

/// The scene file's text for `scene` (every key written, numbers shortest exact, unit kept);
/// a table read from a file is named by its path relative to `folder` (absolute when empty).
std::string SceneJson(const Scene& scene, const std::string& folder = {});

/// Writes SceneJson(scene) to `path` whole or not at all; false with `problem` set otherwise.
bool WriteSceneFile(const std::string& path, const Scene& scene, std::string& problem);
