// SceneJson: the scene file's text, from the same key tables its reader uses.

#include "scene/json_write.h"
#include "scene/scene_file.h"
#include "scene/scene_keys.h"
#include "scene/scene_names.h"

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

/// Adds to `json` every key of `keys` that `object` has.
template <class T> void AddKeys(Json& json, std::span<const Key<T>> keys, const T& object) {
    for (const Key<T>& key : keys) {
        if (!Belongs(key, object)) {
            continue;
        }
        std::visit(
            [&](auto pointer) {
                const auto& value = object.*pointer;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>,
                                             std::optional<double>>) {
                    if (value) {
                        json[std::string(key.name)] = *value;
                    }
                } else {
                    json[std::string(key.name)] = ValueJson(value);
                }
            },
            key.member);
    }
}

template <class T> Json ObjectJson(std::span<const Key<T>> keys, const T& object) {
    Json json = Json::object();
    AddKeys(json, keys, object);
    return json;
}

template <class T> Json ArrayJson(std::span<const Key<T>> keys, const std::vector<T>& objects) {
    Json json = Json::array();
    for (const T& object : objects) {
        json.push_back(ObjectJson(keys, object));
    }
    return json;
}

} // namespace

std::string SceneJson(const Scene& scene) {
    Json json = Json::object();
    json[std::string(kVersionKey)] = kSceneVersion;
    AddKeys<Scene>(json, kSceneKeys, scene);
    json[std::string(kCapsKey)] = ObjectJson<Scene>(kCapsKeys, scene);
    json[std::string(kWallKey)] = ObjectJson<WallSpec>(kWallKeys, scene.wall);
    if (scene.apertureX) {
        json[std::string(kApertureKey)] = ObjectJson<Scene>(kApertureKeys, scene);
    }
    json[std::string(kLampsKey)] = ArrayJson<LampSpec>(kLampKeys, scene.lamps);
    json[std::string(kRodsKey)] = ArrayJson<RodSpec>(kRodKeys, scene.rods);
    if (!scene.tubes.empty()) {
        json[std::string(kTubesKey)] = ArrayJson<TubeSpec>(kTubeKeys, scene.tubes);
    }
    return PrettyJson(json);
}
