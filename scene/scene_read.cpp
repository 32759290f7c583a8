#include "scene/scene_read.h"

#include "scene/json_text.h"
#include "scene/scene_file.h"
#include "scene/scene_keys.h"
#include "scene/scene_names.h"
#include "scene/spectral_csv.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

namespace {

using Json = nlohmann::ordered_json;

/// Reads values into the scene, each refusal an Input problem naming where it is.
class Reader {
  public:
    Reader(Problems& problems, std::filesystem::path base)
        : problems_(problems), base_(std::move(base)) {}

    /// A problem of the input; names and keys it quotes are shown on one line.
    void Refuse(const std::string& message) {
        problems_.push_back({ProblemKind::Input, ShownText(message, std::string_view::npos)});
    }

    bool Read(const Json& value, const std::string& path, double& out) {
        if (!value.is_number()) {
            Refuse(path + " must be a number");
            return false;
        }
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            Refuse(path + " must be a finite number");
            return false;
        }
        out = number;
        return true;
    }

    bool Read(const Json& value, const std::string& path, std::optional<double>& out) {
        double number = 0;
        if (!Read(value, path, number)) {
            return false;
        }
        out = number;
        return true;
    }

    bool Read(const Json& value, const std::string& path, int& out) {
        // A whole number written with a fraction or an exponent (1.0, 1e0) is an integer too.
        double number = std::numeric_limits<double>::quiet_NaN();
        if (value.is_number_unsigned()) {
            number = static_cast<double>(value.get<std::uint64_t>());
        } else if (value.is_number()) {
            number = value.get<double>();
        }
        if (!(number == std::trunc(number) && number >= std::numeric_limits<int>::min() &&
              number <= std::numeric_limits<int>::max())) {
            Refuse(path + " must be an integer");
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }

    bool Read(const Json& value, const std::string& path, std::vector<Point2>& out) {
        if (!value.is_array()) {
            Refuse(path + " must be an array of [x, y] pairs");
            return false;
        }
        bool read = true;
        std::vector<Point2> points(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& pair = value[i];
            const std::string where = JoinPath(path, std::to_string(i));
            if (!pair.is_array() || pair.size() != 2) {
                Refuse(where + " must be a pair [x, y] of numbers");
                read = false;
                continue;
            }
            read = Read(pair[0], where + ".0", points[i].x) && read;
            read = Read(pair[1], where + ".1", points[i].y) && read;
        }
        if (!read) {
            return false;
        }
        // A closed outline may give its first vertex again at the end.
        if (points.size() >= 2 && points.back() == points.front()) {
            points.pop_back();
        }
        out = std::move(points);
        return true;
    }

    /// A table by wavelength for `use`: {"table": "FILE.csv"} (relative to the scene's folder)
    /// or inline {"wavelength_nm": [...], "<column>": [...]}.
    bool ReadTable(const Json& value, const std::string& path, SpectralUse use,
                   std::optional<SpectralTable>& out) {
        if (!value.is_object()) {
            Refuse(path + " must be an object: {\"table\": \"FILE.csv\"} or {\"wavelength_nm\": "
                          "[...], \"<column>\": [...]}");
            return false;
        }
        if (const auto file = value.find(std::string(kTableFileKey)); file != value.end()) {
            if (value.size() != 1) {
                Refuse(path + ": a table given by its file has no other keys");
                return false;
            }
            if (!file->is_string() || file->get_ref<const std::string&>().empty()) {
                Refuse(JoinPath(path, kTableFileKey) + " must be the CSV file's path");
                return false;
            }
            const std::filesystem::path given(file->get<std::string>());
            const std::string resolved = (given.is_absolute() ? given : base_ / given).string();
            out = ReadSpectralCsv(resolved, use, problems_);
            return out.has_value();
        }
        const auto nm = value.find(std::string(kWavelengthKey));
        if (nm == value.end() || value.size() != 2) {
            Refuse(path + " must be {\"table\": \"FILE.csv\"} or {\"wavelength_nm\": [...], "
                          "\"<column>\": [...]} with the column " + ColumnChoices(use));
            return false;
        }
        std::string column;
        for (const auto& [name, ignored] : value.items()) {
            if (name != kWavelengthKey) {
                column = name;
            }
        }
        const std::optional<SpectralColumn> named = SpectralColumnNamed(column);
        if (!named || !ColumnFits(*named, use)) {
            Refuse(path + ": unknown column \"" + column + "\" (it must be " +
                   ColumnChoices(use) + ")");
            return false;
        }
        const Json& values = value[column];
        if (!nm->is_array() || !values.is_array() || nm->size() != values.size()) {
            Refuse(path + ": wavelength_nm and " + column +
                   " must be arrays of numbers of the same length");
            return false;
        }
        // the same rules as a file's: written out as CSV and read as one
        std::string csv = "wavelength_nm," + column + "\n";
        for (std::size_t i = 0; i < nm->size(); ++i) {
            if (!(*nm)[i].is_number() || !values[i].is_number()) {
                Refuse(path + ": wavelength_nm and " + column + " must hold numbers only");
                return false;
            }
            csv += (*nm)[i].dump() + "," + values[i].dump() + "\n";
        }
        out = ParseSpectralCsv(csv, path, use, problems_);
        return out.has_value();
    }

    bool Read(const Json& value, const std::string& path, SpectralValue& out) {
        if (value.is_number()) {
            out.table.reset();
            return Read(value, path, out.grey);
        }
        const bool reflectance = path.ends_with("reflectance");
        return ReadTable(value, path,
                         reflectance ? SpectralUse::Reflectance : SpectralUse::Absorption,
                         out.table);
    }

    template <const std::string_view& Rule>
    bool Read(const Json& value, const std::string& path, NumberOrRule<Rule>& out) {
        if (value.is_string() && value.get_ref<const std::string&>() == Rule) {
            out.byRule = true;
            out.number = 0;
            return true;
        }
        if (!value.is_number()) {
            Refuse(path + " must be a number or \"" + std::string(Rule) + "\"");
            return false;
        }
        out.byRule = false;
        return Read(value, path, out.number);
    }

    bool Read(const Json& value, const std::string& path, std::optional<LampSpectrum>& out) {
        if (!value.is_object()) {
            Refuse(path + " must be an object: {\"table\": ...} or {\"greybody\": {...}}");
            return false;
        }
        LampSpectrum spectrum;
        bool read = true;
        for (const auto& [name, item] : value.items()) {
            const std::string where = JoinPath(path, name);
            if (name == kSpectrumTableKey) {
                read = ReadTable(item.is_string() ? Json{{std::string(kTableFileKey), item}} : item,
                                 where, SpectralUse::Emission, spectrum.table) && read;
            } else if (name == kSpectrumLinesKey) {
                read = ReadTable(item.is_string() ? Json{{std::string(kTableFileKey), item}} : item,
                                 where, SpectralUse::Lines, spectrum.lines) && read;
            } else if (name == kSpectrumGreybodyKey) {
                Greybody body;
                const std::size_t before = problems_.size();
                ReadObject<Greybody>(item, where, kGreybodyKeys, body);
                read = problems_.size() == before && read;
                spectrum.greybody = body;
            } else {
                Refuse(path + ": unknown key \"" + name + "\" (a spectrum has table, or greybody "
                              "and lines)");
                read = false;
            }
        }
        if (read && spectrum.table.has_value() == spectrum.greybody.has_value()) {
            Refuse(path + " must have either a table or a greybody");
            read = false;
        }
        if (read && spectrum.lines && !spectrum.greybody) {
            Refuse(path + ": lines are added to a greybody");
            read = false;
        }
        out = std::move(spectrum);
        return read;
    }

    bool Read(const Json& value, const std::string& path, std::optional<RodThermalSpec>& out) {
        const std::size_t before = problems_.size();
        RodThermalSpec thermal;
        constexpr std::string_view extra[] = {kMaterialKey};
        ReadObject<RodThermalSpec>(value, path, kThermalKeys, thermal, extra);
        if (value.is_object()) {
            if (const auto material = value.find(std::string(kMaterialKey)); material != value.end()) {
                const std::string where = JoinPath(path, kMaterialKey);
                if (material->is_string()) {
                    thermal.material = material->get<std::string>();
                } else if (material->is_object()) {
                    ReadObject<ThermalMaterial>(*material, where, kMaterialKeys, thermal.constants);
                } else {
                    Refuse(where + " must be a material's name or an object of its constants");
                }
            }
        }
        out = thermal;
        return problems_.size() == before;
    }

    template <class E>
    requires std::is_enum_v<E>
    bool Read(const Json& value, const std::string& path, E& out) {
        if (!value.is_string()) {
            Refuse(path + " must be a name: " + NameChoices<E>());
            return false;
        }
        const std::string& name = value.get_ref<const std::string&>();
        const std::optional<E> named = FromName<E>(name);
        if (!named) {
            Refuse(path + ": unknown " + WhatName(E{}) + " \"" + name + "\" (it must be " +
                   NameChoices<E>() + ")");
            return false;
        }
        out = *named;
        return true;
    }

    /// Reads `key` of `object` from `value`.
    template <class T>
    bool ReadKey(const Json& value, const std::string& path, const Key<T>& key, T& object) {
        return std::visit([&](auto pointer) { return Read(value, path, object.*pointer); },
                          key.member);
    }

    /// Reads the keys of `keys` from the object `json` at `where` into `object`, then refuses
    /// the keys it has beyond them and `extraKeys`.
    template <class T>
    void ReadObject(const Json& json, const std::string& where, std::span<const Key<T>> keys,
                    T& object, std::span<const std::string_view> extraKeys = {}) {
        if (!json.is_object()) {
            Refuse((where.empty() ? std::string("the scene") : where) + " must be an object");
            return;
        }
        // The names first (a wall's shape, a rod's model): the other keys depend on them.
        bool namesRead = true;
        for (const Key<T>& key : keys) {
            if (IsNameKey(key)) {
                namesRead =
                    ReadPresent(json, where, key, object, Required(key, object)) && namesRead;
            }
        }
        for (const Key<T>& key : keys) {
            if (IsNameKey(key)) {
                continue;
            }
            if (DependsOnNames(key) && !namesRead) {
                // Which keys it needs is unknown: check the type of what is there, no more.
                ReadPresent(json, where, key, object, false);
            } else if (Belongs(key, object)) {
                ReadPresent(json, where, key, object, Required(key, object));
            }
        }
        for (const auto& [name, value] : json.items()) {
            const Key<T>* key = FindKey(keys, name);
            bool known = key != nullptr && (!namesRead || Belongs(*key, object));
            for (const std::string_view extra : extraKeys) {
                known = known || name == extra;
            }
            if (!known) {
                Refuse((where.empty() ? "" : where + ": ") + "unknown key \"" + name + "\"");
            }
        }
    }

    /// Reads each element of the array at `key` of `json` as an object of `keys`; a missing
    /// array is refused when `required`.
    template <class T>
    void ReadArray(const Json& json, std::string_view key, std::span<const Key<T>> keys,
                   std::vector<T>& out, bool required) {
        const std::string path(key);
        const auto found = json.find(path);
        if (found == json.end()) {
            if (required) {
                Missing("", key);
            }
            return;
        }
        if (!found->is_array()) {
            Refuse(path + " must be an array");
            return;
        }
        out.assign(found->size(), T{});
        for (std::size_t i = 0; i < found->size(); ++i) {
            ReadObject(found->at(i), JoinPath(path, std::to_string(i)), keys, out[i]);
        }
    }

    /// Reads the object at `key` of `json` with `keys` into `object`; a missing object is
    /// refused when `required`. Whether it was there.
    template <class T>
    bool ReadSection(const Json& json, std::string_view key, std::span<const Key<T>> keys,
                     T& object, bool required) {
        const auto found = json.find(std::string(key));
        if (found == json.end()) {
            if (required) {
                Missing("", key);
            }
            return false;
        }
        ReadObject(*found, std::string(key), keys, object);
        return true;
    }

    void Missing(const std::string& where, std::string_view key) {
        Refuse((where.empty() ? "" : where + ": ") + "missing key \"" + std::string(key) + "\"");
    }

  private:
    /// Reads `key` when `json` has it; refuses its absence when `required`.
    template <class T>
    bool ReadPresent(const Json& json, const std::string& where, const Key<T>& key, T& object,
                     bool required) {
        const auto found = json.find(std::string(key.name));
        if (found == json.end()) {
            if (required) {
                Missing(where, key.name);
            }
            return !required;
        }
        return ReadKey(*found, JoinPath(where, key.name), key, object);
    }

    Problems& problems_;
    std::filesystem::path base_; ///< the folder that tables' paths are relative to
};

/// The top level's keys besides kSceneKeys.
constexpr std::string_view kTopLevelObjects[] = {kVersionKey, kCapsKey, kWallKey, kApertureKey,
                                                 kLampsKey,   kRodsKey, kTubesKey};

} // namespace

Scene ReadSceneDocument(const Json& document, Problems& problems, const std::string& folder) {
    Scene scene;
    Reader reader(problems, folder);
    if (!document.is_object()) {
        reader.Refuse("the scene must be a JSON object");
        return scene;
    }
    const auto version = document.find(std::string(kVersionKey));
    if (version == document.end()) {
        reader.Missing("", kVersionKey);
    } else if (int number = 0;
               reader.Read(*version, std::string(kVersionKey), number) && number != kSceneVersion) {
        // Another version's keys may mean other things: none of them is read.
        reader.Refuse("version " + std::to_string(number) +
                      " is not supported (this program reads version " +
                      std::to_string(kSceneVersion) + ")");
        return scene;
    }
    reader.ReadObject<Scene>(document, "", kSceneKeys, scene, kTopLevelObjects);
    reader.ReadSection<Scene>(document, kCapsKey, kCapsKeys, scene, true);
    reader.ReadSection<WallSpec>(document, kWallKey, kWallKeys, scene.wall, true);
    reader.ReadSection<Scene>(document, kApertureKey, kApertureKeys, scene, false);
    reader.ReadArray<LampSpec>(document, kLampsKey, kLampKeys, scene.lamps, true);
    reader.ReadArray<RodSpec>(document, kRodsKey, kRodKeys, scene.rods, true);
    reader.ReadArray<TubeSpec>(document, kTubesKey, kTubeKeys, scene.tubes, false);
    return scene;
}
