// SceneJson: the scene file's text, from the same key tables its reader uses.

#include "scene/json_write.h"
#include "scene/scene_file.h"
#include "scene/scene_keys.h"
#include "scene/scene_names.h"

#include <filesystem>
#include <span>
#include <type_traits>

namespace {

using Json = nlohmann::ordered_json;

Json ValueJson(double value) {
    return value;
}
Json ValueJson(int value) {
    return value;
}
Json ValueJson(const std::vector<Point2>& points) {
    Json array = Json::array();
    for (const Point2& point : points) {
        array.push_back(Json::array({point.x, point.y}));
    }
    return array;
}
template <class E>
requires std::is_enum_v<E> Json ValueJson(E value) {
    return NameOf(value);
}

/// Writes the scene's values; tables' files relative to `folder`.
struct Writer {
    std::filesystem::path folder;

    template <class V> Json Value(const V& value) const { return ValueJson(value); }

    Json Value(const SpectralTable& table) const {
        if (!table.file.empty()) {
            std::filesystem::path file(table.file);
            if (!folder.empty()) {
                std::error_code error;
                const std::filesystem::path relative =
                    std::filesystem::relative(file, std::filesystem::absolute(folder, error), error);
                if (!error && !relative.empty()) {
                    file = relative;
                }
            }
            return Json{{std::string(kTableFileKey), file.generic_string()}};
        }
        Json json = Json::object();
        json[std::string(kWavelengthKey)] = table.wavelengthNm;
        json[SpectralColumnName(table.column)] = table.value;
        return json;
    }
    Json Value(const SpectralValue& value) const {
        return value.table ? Value(*value.table) : Json(value.grey);
    }
    template <const std::string_view& Rule> Json Value(const NumberOrRule<Rule>& n) const {
        return n.byRule ? Json(std::string(Rule)) : Json(n.number);
    }
    Json Value(const LampSpectrum& spectrum) const {
        Json json = Json::object();
        if (spectrum.table) {
            json[std::string(kSpectrumTableKey)] = Value(*spectrum.table);
        }
        if (spectrum.greybody) {
            json[std::string(kSpectrumGreybodyKey)] = Object<Greybody>(kGreybodyKeys, *spectrum.greybody);
        }
        if (spectrum.lines) {
            json[std::string(kSpectrumLinesKey)] = Value(*spectrum.lines);
        }
        return json;
    }

    Json Value(const RodThermalSpec& thermal) const {
        Json json = Json::object();
        if (!thermal.material.empty()) {
            json[std::string(kMaterialKey)] = thermal.material;
        } else {
            json[std::string(kMaterialKey)] = Object<ThermalMaterial>(kMaterialKeys, thermal.constants);
        }
        AddKeys<RodThermalSpec>(json, kThermalKeys, thermal);
        return json;
    }

    template <class T> void AddKeys(Json& json, std::span<const Key<T>> keys, const T& object) const;
    template <class T> Json Object(std::span<const Key<T>> keys, const T& object) const {
        Json json = Json::object();
        AddKeys(json, keys, object);
        return json;
    }
    template <class T> Json Array(std::span<const Key<T>> keys, const std::vector<T>& objects) const {
        Json json = Json::array();
        for (const T& object : objects) {
            json.push_back(Object(keys, object));
        }
        return json;
    }
};

/// Adds to `json` every key of `keys` that `object` has.
template <class T>
void Writer::AddKeys(Json& json, std::span<const Key<T>> keys, const T& object) const {
    for (const Key<T>& key : keys) {
        if (!Belongs(key, object)) {
            continue;
        }
        std::visit(
            [&](auto pointer) {
                const auto& value = object.*pointer;
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, std::optional<double>> ||
                              std::is_same_v<V, std::optional<LampSpectrum>> ||
                              std::is_same_v<V, std::optional<RodThermalSpec>>) {
                    if (value) {
                        json[std::string(key.name)] = Value(*value);
                    }
                } else {
                    json[std::string(key.name)] = Value(value);
                }
            },
            key.member);
    }
}

} // namespace

std::string SceneJson(const Scene& scene, const std::string& folder) {
    const Writer w{folder};
    Json json = Json::object();
    json[std::string(kVersionKey)] = kSceneVersion;
    w.AddKeys<Scene>(json, kSceneKeys, scene);
    json[std::string(kCapsKey)] = w.Object<Scene>(kCapsKeys, scene);
    json[std::string(kWallKey)] = w.Object<WallSpec>(kWallKeys, scene.wall);
    if (scene.apertureX) {
        json[std::string(kApertureKey)] = w.Object<Scene>(kApertureKeys, scene);
    }
    json[std::string(kLampsKey)] = w.Array<LampSpec>(kLampKeys, scene.lamps);
    json[std::string(kRodsKey)] = w.Array<RodSpec>(kRodKeys, scene.rods);
    if (!scene.tubes.empty()) {
        json[std::string(kTubesKey)] = w.Array<TubeSpec>(kTubeKeys, scene.tubes);
    }
    return PrettyJson(json);
}
