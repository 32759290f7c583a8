#pragma once

// The numbers of a scene by path: "height", "wall.b", "lamps.0.x", "wall.points.3.1",
// "caps.reflectance", "aperture.x", "tubes.0.inner". The same tables of keys serve the scene
// file's reader and writer, studies and optimisation over scenes, and Python.

#include "scene/scene.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The number at `path` in `scene`, or nullptr with `problem` saying why there is none.
double* SceneNumber(Scene& scene, std::string_view path, std::string& problem);

/// The unit of the number at `path` (a valid path) in a scene of unit `unit`: the unit's name
/// ("mm") for a length, "per mm" for an absorption coefficient, empty for the rest (shares,
/// indices, powers, and the numbers whose keys name their units, as "laser_wavelength_nm").
std::string SceneNumberUnit(std::string_view path, LengthUnit unit);

/// Every number path of `scene`, in the file's order.
std::vector<std::string> SceneNumberPaths(const Scene& scene);

/// Calls `visit` with each number path of `scene` and the number there, in the file's order.
void ForEachSceneNumber(const Scene& scene,
                        const std::function<void(const std::string& path, double value)>& visit);
