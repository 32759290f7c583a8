#pragma once

// Every input of a scene, as a report lists it and the designer shows it: the numbers by their
// paths, the names with the choices the scene file allows, the tables with their files and
// ranges, and what is not given; each with its unit. Made from the scene file's key tables, so
// that a new key shows without a change here.

#include "scene/scene.h"

#include <string>
#include <string_view>
#include <vector>

/// What an input holds.
enum class InputKind {
    Number, ///< a number (a coordinate of a wall's point is one)
    Name,   ///< one of a set of names: a shape, a model, an emission, "kirchhoff"
    Table,  ///< a table by wavelength, from a file or written in the scene
    Text,   ///< a text or an integer: a built-in material, the body a tube is around
    Absent, ///< an optional key or object that is not given
};

/// The choice of a value that is a number or a name ("transmission": a number or "kirchhoff").
inline constexpr std::string_view kNumberChoice = "number";

/// One input of a scene.
struct SceneInput {
    std::string path; ///< "lamps.0.x", "wall.reflectance", "rods.0.thermal.material"
    InputKind kind = InputKind::Number;
    std::string value; ///< the text of the number, the name, the table, "none" or "not given"
    std::string unit;  ///< UTF-8: "mm", "1/mm", "K", a table's column ("alpha_per_cm"), or ""
    /// The names it may take, from the scene's name tables, when it is a choice; with a number
    /// among them, kNumberChoice stands for it.
    std::vector<std::string> choices;
    std::string choice; ///< of `choices`, the one it holds
    /// Why the object does not use it ("not used with model \"black\""), or empty.
    std::string unused;
    /// Whether SceneNumber (a number) or SetSceneChoice (a choice) changes it.
    bool editable = false;
};

/// The inputs of `scene` in the file's order, every key of every object included.
std::vector<SceneInput> SceneInputs(const Scene& scene);

/// Sets the choice at `path` (an input with choices) to `name`: a wall's shape as SetWallShape
/// does, "kirchhoff" or kNumberChoice for a transmission. False, with `problem` saying why,
/// when there is no such choice.
bool SetSceneChoice(Scene& scene, std::string_view path, std::string_view name,
                    std::string& problem);

/// A table's description: "table silver.csv, 350–1100 nm, 36 rows" (the file's name only; an
/// inline table says so).
std::string TableText(const SpectralTable& table);
