#include "scene/scene_inputs.h"

#include "numbers/text_number.h"
#include "scene/scene_edit.h"
#include "scene/scene_keys.h"
#include "scene/scene_names.h"
#include "scene/scene_paths.h"

#include <charconv>
#include <optional>
#include <set>
#include <span>
#include <type_traits>

namespace {

template <class P> using Member = typename MemberTypeOf<P>::type;

const std::string kNone = "none";
const std::string kNotGiven = "not given";

/// Why `key` of `object` is not used: the name of `object` that makes it so ("not used with
/// model \"black\""), found by trying the other names of each of its name keys.
template <class T>
std::string UnusedNote(const T& object, std::span<const Key<T>> keys, const Key<T>& key) {
    for (const Key<T>& other : keys) {
        std::string note;
        std::visit(
            [&](auto pointer) {
                using M = Member<decltype(pointer)>;
                if constexpr (std::is_enum_v<M>) {
                    for (const auto& row : NameRows(M{})) {
                        T changed = object;
                        changed.*pointer = row.value;
                        if (note.empty() && Required(key, changed)) {
                            note = "not used with " + std::string(other.name) + " \"" +
                                   NameOf(object.*pointer) + "\"";
                        }
                    }
                }
            },
            other.member);
        if (!note.empty()) {
            return note;
        }
    }
    return "not used";
}

/// Lists the inputs of one scene.
class Lister {
  public:
    explicit Lister(LengthUnit unit) : unit_(unit) {}

    std::vector<SceneInput> inputs;

    /// The keys of `object`, at `where`; its choices editable when `editable`.
    template <class T>
    void Object(const T& object, std::span<const Key<T>> keys, const std::string& where,
                bool editable) {
        for (const Key<T>& key : keys) {
            if (!Belongs(key, object)) {
                continue;
            }
            const std::size_t first = inputs.size();
            const Place at{JoinPath(where, key.name), UnitText(key.unit, unit_), editable};
            std::visit([&](auto pointer) { Value(object.*pointer, at); }, key.member);
            if (key.need == KeyNeed::Depends && !Required(key, object)) {
                const std::string note = UnusedNote(object, keys, key);
                for (std::size_t i = first; i < inputs.size(); ++i) {
                    inputs[i].unused = note;
                }
            }
        }
    }

    template <class T>
    void Array(const std::vector<T>& objects, std::span<const Key<T>> keys,
               std::string_view section) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Object(objects[i], keys, JoinPath(section, std::to_string(i)), true);
        }
    }

    void Add(std::string path, InputKind kind, std::string value, std::string unit = {}) {
        SceneInput input;
        input.path = std::move(path);
        input.kind = kind;
        input.value = std::move(value);
        input.unit = std::move(unit);
        inputs.push_back(std::move(input));
    }

  private:
    /// Where a value goes: its path, its unit's text, whether its choices are editable.
    struct Place {
        std::string path;
        std::string unit;
        bool editable;
    };

    void Value(double value, const Place& at) {
        Add(at.path, InputKind::Number, ShortestText(value), at.unit);
    }
    void Value(int value, const Place& at) {
        Add(at.path, InputKind::Text, std::to_string(value), at.unit);
    }
    void Value(const std::optional<double>& value, const Place& at) {
        if (value) {
            Value(*value, at);
        } else {
            Add(at.path, InputKind::Absent, kNotGiven);
        }
    }
    void Value(const std::vector<Point2>& points, const Place& at) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string point = JoinPath(at.path, std::to_string(i));
            Add(point + ".0", InputKind::Number, ShortestText(points[i].x), at.unit);
            Add(point + ".1", InputKind::Number, ShortestText(points[i].y), at.unit);
        }
    }
    void Value(const SpectralValue& value, const Place& at) {
        if (value.table) {
            Table(*value.table, at.path);
        } else {
            Value(value.grey, at);
        }
    }
    template <const std::string_view& Rule>
    void Value(const NumberOrRule<Rule>& value, const Place& at) {
        if (value.byRule) {
            Add(at.path, InputKind::Name, std::string(Rule));
        } else {
            Value(value.number, at);
        }
        SceneInput& input = inputs.back();
        input.choices = {std::string(kNumberChoice), std::string(Rule)};
        input.choice = value.byRule ? Rule : kNumberChoice;
        input.editable = at.editable;
    }
    void Value(const std::optional<LampSpectrum>& spectrum, const Place& at) {
        if (!spectrum) {
            Add(at.path, InputKind::Absent, kNone);
            return;
        }
        if (spectrum->table) {
            Table(*spectrum->table, JoinPath(at.path, kSpectrumTableKey));
        }
        if (spectrum->greybody) {
            Object<Greybody>(*spectrum->greybody, kGreybodyKeys,
                             JoinPath(at.path, kSpectrumGreybodyKey), at.editable);
        }
        if (spectrum->lines) {
            Table(*spectrum->lines, JoinPath(at.path, kSpectrumLinesKey));
        }
    }
    void Value(const std::optional<RodThermalSpec>& thermal, const Place& at) {
        if (!thermal) {
            Add(at.path, InputKind::Absent, kNone);
            return;
        }
        const std::string material = JoinPath(at.path, kMaterialKey);
        if (!thermal->material.empty()) {
            Add(material, InputKind::Text, thermal->material);
        } else {
            Object<ThermalMaterial>(thermal->constants, kMaterialKeys, material, false);
        }
        Object<RodThermalSpec>(*thermal, kThermalKeys, at.path, false);
    }
    template <class E>
    requires std::is_enum_v<E>
    void Value(E value, const Place& at) {
        Add(at.path, InputKind::Name, NameOf(value));
        SceneInput& input = inputs.back();
        for (const EnumName<E>& row : NameRows(E{})) {
            input.choices.emplace_back(row.name);
        }
        input.choice = input.value;
        input.editable = at.editable;
    }

    void Table(const SpectralTable& table, const std::string& path) {
        Add(path, InputKind::Table, TableText(table), SpectralColumnName(table.column));
    }

    LengthUnit unit_;
};

/// An index written as a path writes it, or nothing.
std::optional<std::size_t> Index(std::string_view text) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return index;
}

/// Sets the choice `key` of `object` to `name`.
template <class T>
bool SetIn(T& object, std::span<const Key<T>> keys, std::string_view key, std::string_view name,
           std::string& problem) {
    const Key<T>* found = FindKey(keys, key);
    if (found == nullptr || !Belongs(*found, object)) {
        problem = "no key \"" + std::string(key) + "\" here";
        return false;
    }
    return std::visit(
        [&](auto pointer) {
            using M = Member<decltype(pointer)>;
            M& value = object.*pointer;
            if constexpr (std::is_enum_v<M>) {
                if (const auto named = FromName<M>(name)) {
                    value = *named;
                    return true;
                }
                problem = "unknown " + std::string(WhatName(M{})) + " \"" + std::string(name) +
                          "\": the choices are " + NameChoices<M>();
                return false;
            } else if constexpr (kIsNumberOrRule<M>) {
                if (name == M::kRule || name == kNumberChoice) {
                    value.byRule = name == M::kRule;
                    return true;
                }
                problem = "unknown " + std::string(key) + " \"" + std::string(name) +
                          "\": the choices are \"" + std::string(kNumberChoice) + "\" or \"" +
                          std::string(M::kRule) + "\"";
                return false;
            } else {
                problem = "\"" + std::string(key) + "\" is not a choice";
                return false;
            }
        },
        found->member);
}

/// Sets the choice `key` of element `index` of `objects`.
template <class T>
bool SetInArray(std::vector<T>& objects, std::span<const Key<T>> keys, std::string_view index,
                std::string_view key, std::string_view name, std::string& problem) {
    const auto at = Index(index);
    if (!at || *at >= objects.size()) {
        problem = "no element " + std::string(index);
        return false;
    }
    return SetIn(objects[*at], keys, key, name, problem);
}

} // namespace

std::string TableText(const SpectralTable& table) {
    std::string text = table.file.empty()
                           ? std::string("inline table")
                           : "table " + table.file.substr(table.file.find_last_of("/\\") + 1);
    const std::size_t rows = table.wavelengthNm.size();
    if (rows == 0) {
        return text + ", no rows";
    }
    return text + ", " + ShortestText(table.wavelengthNm.front()) + "\u2013" +
           ShortestText(table.wavelengthNm.back()) + " nm, " + std::to_string(rows) +
           (rows == 1 ? " row" : " rows");
}

std::vector<SceneInput> SceneInputs(const Scene& scene) {
    Lister list(scene.unit);
    list.Object<Scene>(scene, kSceneKeys, "", true);
    list.Object<Scene>(scene, kCapsKeys, std::string(kCapsKey), true);
    list.Object<WallSpec>(scene.wall, kWallKeys, std::string(kWallKey), true);
    if (scene.apertureX) {
        list.Object<Scene>(scene, kApertureKeys, std::string(kApertureKey), true);
    } else {
        list.Add(std::string(kApertureKey), InputKind::Absent, kNone);
    }
    list.Array<LampSpec>(scene.lamps, kLampKeys, kLampsKey);
    list.Array<RodSpec>(scene.rods, kRodKeys, kRodsKey);
    if (scene.tubes.empty()) {
        list.Add(std::string(kTubesKey), InputKind::Absent, kNone);
    }
    list.Array<TubeSpec>(scene.tubes, kTubeKeys, kTubesKey);
    // a number is editable where the numbers by path reach it
    const std::vector<std::string> paths = SceneNumberPaths(scene);
    const std::set<std::string> numbers(paths.begin(), paths.end());
    for (SceneInput& input : list.inputs) {
        if (input.kind == InputKind::Number) {
            input.editable = numbers.contains(input.path);
        }
    }
    return std::move(list.inputs);
}

bool SetSceneChoice(Scene& scene, std::string_view path, std::string_view name,
                    std::string& problem) {
    const std::size_t dot = path.rfind('.');
    const std::string_view where = dot == std::string_view::npos ? "" : path.substr(0, dot);
    const std::string_view key = path.substr(dot == std::string_view::npos ? 0 : dot + 1);
    const std::size_t first = where.find('.');
    const std::string_view section = where.substr(0, first);
    const std::string_view index =
        first == std::string_view::npos ? std::string_view() : where.substr(first + 1);
    bool set = false;
    if (where.empty()) {
        set = SetIn<Scene>(scene, kSceneKeys, key, name, problem);
    } else if (where == kWallKey && key == KeyName<WallSpec>(kWallKeys, &WallSpec::shape)) {
        // a wall of another shape needs its sizes or its points
        const auto shape = FromName<WallShape>(name);
        if (shape && *shape != scene.wall.shape) {
            SetWallShape(scene, *shape);
        }
        set = shape.has_value();
        if (!shape) {
            problem = "unknown wall shape \"" + std::string(name) + "\": the choices are " +
                      NameChoices<WallShape>();
        }
    } else if (where == kWallKey) {
        set = SetIn<WallSpec>(scene.wall, kWallKeys, key, name, problem);
    } else if (section == kLampsKey) {
        set = SetInArray<LampSpec>(scene.lamps, kLampKeys, index, key, name, problem);
    } else if (section == kRodsKey) {
        set = SetInArray<RodSpec>(scene.rods, kRodKeys, index, key, name, problem);
    } else if (section == kTubesKey) {
        set = SetInArray<TubeSpec>(scene.tubes, kTubeKeys, index, key, name, problem);
    } else {
        problem = "the scene has no part \"" + std::string(where) + "\"";
    }
    if (!set) {
        problem = "no choice at " + std::string(path) + ": " + problem;
    }
    return set;
}
