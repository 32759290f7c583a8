/*
 * Maps dotted paths such as "lamps.0.x" or "wall.points.2.1" to the scene's numbers, working only
 * from the key tables, so that a new row adds its path here too. VisitNumbers walks an object's
 * keys and reports each number that is set, with its path. Lookup walks a path's parts through the
 * same tables and returns a pointer into the Scene, or nullptr with a sentence in `problem`. Both
 * spell indices, vertices and nested objects the same way, so each path that ForEachSceneNumber
 * reports is one that SceneNumber resolves. SceneNumberUnit picks a path's length unit from where
 * it sits.
 */
#include "scene/scene_paths.h"

#include "scene/scene_keys.h"
#include "scene/scene_names.h"

#include <charconv>
#include <optional>
#include <span>
#include <type_traits>

namespace {

// These compile-time tests choose, for each kind of member, whether it is read as a number, an
// optional number or a list of vertices.
template <class M> constexpr bool kIsNumber = std::is_same_v<M, double>;
template <class M> constexpr bool kIsOptionalNumber = std::is_same_v<M, std::optional<double>>;
template <class M> constexpr bool kIsPoints = std::is_same_v<M, std::vector<Point2>>;

// Inside the std::visit lambdas the member pointer is only `auto`; this recovers the type of the
// member it points to.
template <class P> using Member = typename MemberTypeOf<P>::type;

using Visit = std::function<void(const std::string& path, double value)>;

/// Visits the numbers of `object` at `where`.
template <class T>
void VisitNumbers(const T& object, std::span<const Key<T>> keys, const std::string& where,
                  const Visit& visit) {
    // The loop follows the table's order, which is the file's order. Keys that do not belong to
    // this object are skipped, so a polygon wall reports its points but no a or b.
    for (const Key<T>& key : keys) {
        if (!Belongs(key, object)) {
            continue;
        }
        const std::string path = JoinPath(where, key.name);
        std::visit(
            [&](auto pointer) {
                using M = Member<decltype(pointer)>;
                const M& value = object.*pointer;
                if constexpr (kIsNumber<M>) {
                    visit(path, value);
                } else if constexpr (kIsOptionalNumber<M>) {
                    // An optional number that is not given has no path at all.
                    if (value) {
                        visit(path, *value);
                    }
                } else if constexpr (std::is_same_v<M, SpectralValue>) {
                    // A value given as a table has no single number, so only its grey value is
                    // reported.
                    if (!value.table) {
                        visit(path, value.grey);
                    }
                } else if constexpr (kIsNumberOrRule<M>) {
                    // A value given by its rule's name, such as "kirchhoff", holds no number.
                    if (!value.byRule) {
                        visit(path, value.number);
                    }
                } else if constexpr (std::is_same_v<M, std::optional<LampSpectrum>>) {
                    // A spectrum's numbers exist only in its greybody, at paths like
                    // lamps.0.spectrum.greybody.temperature. A table spectrum reports nothing.
                    if (value && value->greybody) {
                        VisitNumbers<Greybody>(*value->greybody, kGreybodyKeys,
                                               JoinPath(path, kSpectrumGreybodyKey), visit);
                    }
                } else if constexpr (kIsPoints<M>) {
                    // Each vertex gives two paths, with 0 for x and 1 for y. The third vertex of a
                    // wall gives wall.points.2.0 and wall.points.2.1. Names and integers fall
                    // through every branch and report nothing.
                    for (std::size_t i = 0; i < value.size(); ++i) {
                        const std::string point = JoinPath(path, std::to_string(i));
                        visit(point + ".0", value[i].x);
                        visit(point + ".1", value[i].y);
                    }
                }
            },
            key.member);
    }
}

// Element i of the array sits under section.i, so the second rod's radius is rods.1.radius.
template <class T>
void VisitArray(const std::vector<T>& objects, std::span<const Key<T>> keys,
                std::string_view section, const Visit& visit) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        VisitNumbers(objects[i], keys, JoinPath(section, std::to_string(i)), visit);
    }
}

// Split always returns at least one part. An empty path gives one empty part, and "a..b" gives an
// empty middle part. For example, "lamps.0.x" splits into "lamps", "0" and "x".
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto dot = path.find('.');
        parts.push_back(path.substr(0, dot));
        if (dot == std::string_view::npos) {
            return parts;
        }
        path.remove_prefix(dot + 1);
    }
}

/// An index written the one way a path writes it: decimal digits, no leading zero.
std::optional<std::size_t> ParseIndex(std::string_view text) {
    std::size_t index = 0;
    // Rejects a partial parse ("2x"), empty text, signs and leading zeros, so "01" is not a second
    // name for element 1 and each element has one path. A value too large for size_t fails as out
    // of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        (text.size() > 1 && text[0] == '0') || text[0] == '+' || text[0] == '-') {
        return std::nullopt;
    }
    return index;
}

/// "1 lamp", "3 rods", "no tubes".
std::string CountText(std::size_t count, std::string_view singular) {
    // The plural only appends "s", which fits lamp, rod, tube and point.
    const std::string plural = std::string(singular) + "s";
    if (count == 0) {
        return "no " + plural;
    }
    return std::to_string(count) + " " + (count == 1 ? std::string(singular) : plural);
}

/// Looks up one path; every refusal is a sentence ending "no number at <path>: ...".
class Lookup {
  public:
    // Keeps a view of the path and a reference to the caller's problem text, so both must outlive
    // the lookup. SceneNumber uses it within one call.
    Lookup(std::string_view path, std::string& problem) : path_(path), problem_(problem) {}

    // Returns nullptr so that every branch can return the failure directly.
    double* Fail(const std::string& why) {
        problem_ = "no number at " + std::string(path_) + ": " + why;
        return nullptr;
    }

    /// The number that parts[at...] name in `object`, which is at `where`.
    template <class T>
    double* In(T& object, std::span<const Key<T>> keys, std::span<const std::string_view> parts,
               std::size_t at, const std::string& where) {
        // The path stopped at an object. The message lists the numbers that object does have, for
        // example "wall is an object; its numbers are a and b".
        if (at == parts.size()) {
            return Fail(where + " is an object; its numbers are " + NumberKeys(object, keys));
        }
        const Key<T>* key = FindKey(keys, parts[at]);
        if (key == nullptr) {
            // An empty `where` means the top-level scene keys.
            return Fail((where.empty() ? std::string("the scene") : where) + " has no key \"" +
                        std::string(parts[at]) + "\"");
        }
        // The key exists in the table but not for this object. For example, "wall.a" on a polygon
        // gives: wall with shape "polygon" has no "a".
        if (!Belongs(*key, object)) {
            return Fail(where + " with " + NamesText(object, keys) + " has no \"" +
                        std::string(key->name) + "\"");
        }
        const std::string path = JoinPath(where, key->name);
        return std::visit(
            [&](auto pointer) -> double* {
                using M = Member<decltype(pointer)>;
                M& value = object.*pointer;
                // A number must be the path's last part, and an optional one can be addressed only
                // while it is given.
                if constexpr (kIsNumber<M> || kIsOptionalNumber<M>) {
                    if (at + 1 != parts.size()) {
                        return Fail(path + " is a number, with no parts");
                    }
                    if constexpr (kIsNumber<M>) {
                        return &value;
                    } else {
                        return value ? &*value : Fail(path + " is not given");
                    }
                } else if constexpr (std::is_same_v<M, SpectralValue> || kIsNumberOrRule<M>) {
                    if (at + 1 != parts.size()) {
                        return Fail(path + " is a number, with no parts");
                    }
                    if constexpr (std::is_same_v<M, SpectralValue>) {
                        return value.table ? Fail(path + " is a table, not a number") : &value.grey;
                    } else {
                        return value.byRule ? Fail(path + " is \"" + std::string(M::kRule) +
                                                   "\", not a number")
                                            : &value.number;
                    }
                } else if constexpr (std::is_same_v<M, std::optional<LampSpectrum>>) {
                    // The next part must be "greybody", and the greybody's key comes at at+2. If
                    // nothing follows, the recursive call reports the greybody as an object.
                    if (!value || !value->greybody || at + 1 == parts.size() ||
                        parts[at + 1] != kSpectrumGreybodyKey) {
                        return Fail(path + " has numbers only in a greybody, as in " + path +
                                    ".greybody.temperature");
                    }
                    return In<Greybody>(*value->greybody, kGreybodyKeys, parts, at + 2,
                                        JoinPath(path, kSpectrumGreybodyKey));
                } else if constexpr (kIsPoints<M>) {
                    return InPoints(value, parts, at + 1, path);
                } else if constexpr (std::is_same_v<M, int>) {
                    return Fail(path + " is an integer, not a number");
                } else {
                    return Fail(path + " is a name, not a number");
                }
            },
            key->member);
    }

    /// The number of element parts[1] of `objects` that parts[2...] name.
    template <class T>
    double* InArray(std::vector<T>& objects, std::span<const Key<T>> keys,
                    std::span<const std::string_view> parts, std::string_view singular) {
        // Split guarantees parts[0], which is the section's key.
        const std::string section(parts[0]);
        if (parts.size() == 1) {
            return Fail(section + " is an array; a path names one " + std::string(singular) +
                        " and its key, as in " + section + ".0.x");
        }
        const auto index = ParseIndex(parts[1]);
        if (!index) {
            return Fail("\"" + std::string(parts[1]) + "\" is not an index of " + section);
        }
        // The message gives the count, for example "the scene has 2 lamps" for lamps.5.x.
        if (*index >= objects.size()) {
            return Fail("the scene has " + CountText(objects.size(), singular));
        }
        // The index text can be reused in the path, since ParseIndex accepted only its one
        // canonical spelling.
        return In(objects[*index], keys, parts, 2, JoinPath(section, parts[1]));
    }

  private:
    double* InPoints(std::vector<Point2>& points, std::span<const std::string_view> parts,
                     std::size_t at, const std::string& path) {
        // Exactly two parts must remain: the vertex index and the coordinate.
        if (at + 2 != parts.size()) {
            return Fail(path + " takes a vertex and a coordinate, as in " + path + ".0.1");
        }
        const auto index = ParseIndex(parts[at]);
        if (!index) {
            return Fail("\"" + std::string(parts[at]) + "\" is not an index of " + path);
        }
        if (*index >= points.size()) {
            return Fail("the wall has " + CountText(points.size(), "point"));
        }
        // The coordinates are 0 for x and 1 for y, matching what VisitNumbers writes.
        if (parts[at + 1] != "0" && parts[at + 1] != "1") {
            return Fail("a point's coordinates are 0 (x) and 1 (y)");
        }
        Point2& point = points[*index];
        return parts[at + 1] == "0" ? &point.x : &point.y;
    }

    /// The keys of `object`'s numbers: "x, y and radius".
    template <class T>
    static std::string NumberKeys(const T& object, std::span<const Key<T>> keys) {
        // Keeps each number's top-level key. Consecutive repeats are merged, so the many
        // "points.i.j" paths count once as "points".
        std::vector<std::string> names;
        VisitNumbers<T>(object, keys, "", [&](const std::string& path, double) {
            const std::string name = path.substr(0, path.find('.'));
            if (names.empty() || names.back() != name) {
                names.push_back(name);
            }
        });
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Joins the keys as "x, y and radius". An object with no numbers gives "none".
            text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        }
        return names.empty() ? "none" : text;
    }

    /// The named values of `object`: "shape \"polygon\"".
    template <class T> static std::string NamesText(const T& object, std::span<const Key<T>> keys) {
        // Lists every enumeration-valued key with its current name, to explain why a key does not
        // belong.
        std::string text;
        for (const Key<T>& key : keys) {
            std::visit(
                [&](auto pointer) {
                    if constexpr (std::is_enum_v<Member<decltype(pointer)>>) {
                        text += (text.empty() ? "" : ", ") + std::string(key.name) + " \"" +
                                NameOf(object.*pointer) + "\"";
                    }
                },
                key.member);
        }
        return text;
    }

    std::string_view path_;
    std::string& problem_;
};

// Whether `part` is the key of one of `members` in `keys`.
template <class T, class... M>
bool KeyOf(std::string_view part, std::span<const Key<T>> keys, M T::*... members) {
    // True when `part` names the key of any of the members listed.
    return ((part == KeyName<T>(keys, members)) || ...);
}

} // namespace

// The unit depends on where the key sits. Top-level keys are the single part, wall and aperture
// keys are the second part, and array keys are the third part, as in lamps.0.x. Any other path,
// including deeper ones, gets the empty text. wall.points.0.1 is matched on its second part,
// "points".
std::string SceneNumberUnit(std::string_view path, LengthUnit unit) {
    const std::vector<std::string_view> parts = Split(path);
    const std::string length = UnitName(unit);
    const std::string perLength = "per " + length;
    const std::string_view head = parts[0];
    const std::string_view key = parts.size() > 1 ? parts[1] : std::string_view();
    const std::string_view member = parts.size() == 3 ? parts[2] : std::string_view();
    if (parts.size() == 1 && KeyOf<Scene>(head, kSceneKeys, &Scene::height)) {
        return length;
    }
    if ((head == kWallKey &&
         KeyOf<WallSpec>(key, kWallKeys, &WallSpec::a, &WallSpec::b, &WallSpec::points)) ||
        (head == kApertureKey && KeyOf<Scene>(key, kApertureKeys, &Scene::apertureX)) ||
        (head == kLampsKey &&
         KeyOf<LampSpec>(member, kLampKeys, &LampSpec::x, &LampSpec::y, &LampSpec::radius)) ||
        (head == kRodsKey &&
         KeyOf<RodSpec>(member, kRodKeys, &RodSpec::x, &RodSpec::y, &RodSpec::radius)) ||
        (head == kTubesKey &&
         KeyOf<TubeSpec>(member, kTubeKeys, &TubeSpec::inner, &TubeSpec::outer))) {
        return length;
    }
    if ((head == kRodsKey && KeyOf<RodSpec>(member, kRodKeys, &RodSpec::absorption)) ||
        (head == kTubesKey && KeyOf<TubeSpec>(member, kTubeKeys, &TubeSpec::glassAbsorption,
                                              &TubeSpec::fillAbsorption))) {
        return perLength;
    }
    return {};
}

// On success, returns a pointer into `scene` that the caller may write through. The pointer stays
// valid only while the scene's vectors keep their elements.
double* SceneNumber(Scene& scene, std::string_view path, std::string& problem) {
    Lookup lookup(path, problem);
    // Checked first, since Split would otherwise yield one empty part, which would be reported as
    // an unknown key.
    if (path.empty()) {
        return lookup.Fail("the path is empty");
    }
    const std::vector<std::string_view> parts = Split(path);
    const std::string_view head = parts[0];
    if (head == kCapsKey) {
        return lookup.In<Scene>(scene, kCapsKeys, parts, 1, std::string(head));
    }
    if (head == kWallKey) {
        return lookup.In<WallSpec>(scene.wall, kWallKeys, parts, 1, std::string(head));
    }
    if (head == kApertureKey) {
        // Without an aperture, the lookup fails before its keys are examined.
        if (!scene.apertureX) {
            return lookup.Fail("the scene has no aperture");
        }
        return lookup.In<Scene>(scene, kApertureKeys, parts, 1, std::string(head));
    }
    if (head == kLampsKey) {
        return lookup.InArray<LampSpec>(scene.lamps, kLampKeys, parts, "lamp");
    }
    if (head == kRodsKey) {
        return lookup.InArray<RodSpec>(scene.rods, kRodKeys, parts, "rod");
    }
    if (head == kTubesKey) {
        return lookup.InArray<TubeSpec>(scene.tubes, kTubeKeys, parts, "tube");
    }
    // "version" is a top-level key of the file, but no member of the Scene holds it.
    if (head == kVersionKey) {
        return lookup.Fail("the version is the file's, not the scene's");
    }
    // Any other head is looked up among the top-level keys from part 0, so "height" resolves,
    // while "unit" is reported as a name.
    return lookup.In<Scene>(scene, kSceneKeys, parts, 0, "");
}

// Visits in the file's top-level order: the scene's own keys, caps, wall, aperture, lamps, rods,
// tubes.
void ForEachSceneNumber(const Scene& scene, const Visit& visit) {
    VisitNumbers<Scene>(scene, kSceneKeys, "", visit);
    VisitNumbers<Scene>(scene, kCapsKeys, std::string(kCapsKey), visit);
    VisitNumbers<WallSpec>(scene.wall, kWallKeys, std::string(kWallKey), visit);
    VisitNumbers<Scene>(scene, kApertureKeys, std::string(kApertureKey), visit);
    VisitArray<LampSpec>(scene.lamps, kLampKeys, kLampsKey, visit);
    VisitArray<RodSpec>(scene.rods, kRodKeys, kRodsKey, visit);
    VisitArray<TubeSpec>(scene.tubes, kTubeKeys, kTubesKey, visit);
}

// Each path collected here resolves through SceneNumber on the same scene.
std::vector<std::string> SceneNumberPaths(const Scene& scene) {
    std::vector<std::string> paths;
    ForEachSceneNumber(scene, [&](const std::string& path, double) { paths.push_back(path); });
    return paths;
}
