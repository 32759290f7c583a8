#pragma once

// The scene file's keys: one table per kind of object, each row a key's text and the member it
// holds. The file's reader and writer and the numbers by path all work from these tables, so
// each key is written here once, in the file's order.

#include "scene/scene.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

/// The member a key holds: a number, an integer, an optional number, the wall's vertices, a
/// number or a table by wavelength, a number or a rule's name (a lamp's transmission, a
/// greybody's emissivity), a lamp's spectrum, or a name of one of the scene's enumerations.
template <class T>
using KeyMember = std::variant<double T::*, int T::*, std::optional<double> T::*,
                               std::vector<Point2> T::*, SpectralValue T::*, LampTransmission T::*,
                               Emissivity T::*, std::optional<LampSpectrum> T::*,
                               std::optional<RodThermalSpec> T::*, LengthUnit T::*, Emission T::*,
                               RodModel T::*, RodEnds T::*, WallShape T::*, BodyKind T::*>;

/// Whether the file must give a key.
enum class KeyNeed {
    Required, ///< always
    Optional, ///< never: when absent, the member keeps its type's default
    Depends,  ///< as the object's named values say (Key::required)
};

/// What a key's number is measured in.
enum class KeyUnit {
    None,        ///< a share, a ratio, an index, a relative weight: no unit
    Length,      ///< the scene's unit
    PerLength,   ///< per the scene's unit (an absorption coefficient)
    Watt,        ///< W
    WattPerCm,   ///< W/cm
    WattPerCmK,  ///< W/(cm K)
    WattPerCm2K, ///< W/(cm² K)
    Kelvin,      ///< K
    PerKelvin,   ///< 1/K
    Celsius,     ///< °C
    Nanometre,   ///< nm
    Gigapascal,  ///< GPa
};

/// The text of `unit` in a scene of lengths in `length` ("mm", "1/mm", "W/(cm² K)"; "" for
/// KeyUnit::None), in UTF-8.
inline std::string UnitText(KeyUnit unit, LengthUnit length) {
    switch (unit) {
    case KeyUnit::None:
        return {};
    case KeyUnit::Length:
        return UnitName(length);
    case KeyUnit::PerLength:
        return std::string("1/") + UnitName(length);
    case KeyUnit::Watt:
        return "W";
    case KeyUnit::WattPerCm:
        return "W/cm";
    case KeyUnit::WattPerCmK:
        return "W/(cm K)";
    case KeyUnit::WattPerCm2K:
        return "W/(cm\u00b2 K)";
    case KeyUnit::Kelvin:
        return "K";
    case KeyUnit::PerKelvin:
        return "1/K";
    case KeyUnit::Celsius:
        return "\u00b0C";
    case KeyUnit::Nanometre:
        return "nm";
    case KeyUnit::Gigapascal:
        return "GPa";
    }
    return {};
}

/// One key of an object of type T: its text, its member, whether the file must give it, and
/// the unit of its number (a row with a unit names it after the member).
template <class T> struct Key {
    std::string_view name;
    KeyMember<T> member;
    KeyNeed need = KeyNeed::Required;
    /// With KeyNeed::Depends: whether the key is required for this object.
    bool (*required)(const T&) = nullptr;
    /// Whether the key is one of this object's at all (nullptr: always); a key that is not is
    /// unknown in the file, is not written and has no path.
    bool (*belongs)(const T&) = nullptr;
    /// What its number, or the grey number of a value by wavelength, is measured in.
    KeyUnit unit = KeyUnit::None;

    /// A key without a unit.
    constexpr Key(std::string_view text, KeyMember<T> held, KeyNeed needed = KeyNeed::Required,
                  bool (*requiredFor)(const T&) = nullptr, bool (*belongsTo)(const T&) = nullptr)
        : name(text), member(held), need(needed), required(requiredFor), belongs(belongsTo) {}
    /// A key whose number is in `measured`.
    constexpr Key(std::string_view text, KeyMember<T> held, KeyUnit measured,
                  KeyNeed needed = KeyNeed::Required, bool (*requiredFor)(const T&) = nullptr,
                  bool (*belongsTo)(const T&) = nullptr)
        : name(text), member(held), need(needed), required(requiredFor), belongs(belongsTo),
          unit(measured) {}
};

/// Where a key or element is: `where` and `key` joined by a dot ("lamps.0" and "x").
inline std::string JoinPath(std::string_view where, std::string_view key) {
    std::string path(where);
    if (!path.empty()) {
        path += '.';
    }
    path += key;
    return path;
}

/// The type of the member a member pointer points to.
template <class P> struct MemberTypeOf;
template <class C, class M> struct MemberTypeOf<M C::*> { using type = M; };

/// Whether `key` holds a name (one of the scene's enumerations).
template <class T> constexpr bool IsNameKey(const Key<T>& key) {
    return std::visit(
        [](auto pointer) { return std::is_enum_v<typename MemberTypeOf<decltype(pointer)>::type>; },
        key.member);
}

/// The row of `keys` named `name`, or nullptr.
template <class T>
constexpr const Key<T>* FindKey(std::span<const Key<T>> keys, std::string_view name) {
    for (const Key<T>& key : keys) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

/// The name of the row of `keys` that holds `member` (empty when none does).
template <class T, class M>
constexpr std::string_view KeyName(std::span<const Key<T>> keys, M T::*member) {
    for (const Key<T>& key : keys) {
        if (const auto* held = std::get_if<M T::*>(&key.member); held && *held == member) {
            return key.name;
        }
    }
    return {};
}

/// Whether a key's presence depends on the object's named values (its shape, its model).
template <class T> constexpr bool DependsOnNames(const Key<T>& key) {
    return key.need == KeyNeed::Depends || key.belongs != nullptr;
}

/// Whether `key` is one of `object`'s keys.
template <class T> constexpr bool Belongs(const Key<T>& key, const T& object) {
    return key.belongs == nullptr || key.belongs(object);
}

/// Whether the file must give `key` for `object`.
template <class T> constexpr bool Required(const Key<T>& key, const T& object) {
    return key.need == KeyNeed::Required || (key.need == KeyNeed::Depends && key.required(object));
}

/// Whether a wall of this shape has semi-axes a and b.
constexpr bool HasAxes(const WallSpec& wall) {
    return wall.shape != WallShape::Polygon;
}
/// Whether a wall of this shape has vertices.
constexpr bool HasPoints(const WallSpec& wall) {
    return wall.shape == WallShape::Polygon;
}
/// Whether a rod's index and absorption are used (and so required).
constexpr bool IsDielectric(const RodSpec& rod) {
    return rod.model == RodModel::Dielectric;
}

// A lamp's spectrum: "table", or "greybody" with optional "lines".
inline constexpr std::string_view kSpectrumTableKey = "table";
inline constexpr std::string_view kSpectrumGreybodyKey = "greybody";
inline constexpr std::string_view kSpectrumLinesKey = "lines";
// A value by wavelength: a number, {"table": "FILE.csv"}, or inline {"wavelength_nm": [...],
// "<column>": [...]}.
inline constexpr std::string_view kTableFileKey = "table";
inline constexpr std::string_view kWavelengthKey = "wavelength_nm";

inline constexpr Key<Greybody> kGreybodyKeys[] = {
    {"temperature", &Greybody::temperatureK, KeyUnit::Kelvin},
    {"emissivity", &Greybody::emissivity},
    {"from", &Greybody::fromNm, KeyUnit::Nanometre},
    {"to", &Greybody::toNm, KeyUnit::Nanometre},
};

// The top level, in the file's order: version, then kSceneKeys, then the objects and arrays.
inline constexpr std::string_view kVersionKey = "version";
inline constexpr std::string_view kCapsKey = "caps";
inline constexpr std::string_view kWallKey = "wall";
inline constexpr std::string_view kApertureKey = "aperture"; ///< optional object
inline constexpr std::string_view kLampsKey = "lamps";
inline constexpr std::string_view kRodsKey = "rods";
inline constexpr std::string_view kTubesKey = "tubes"; ///< optional array

inline constexpr Key<Scene> kSceneKeys[] = {
    {"unit", &Scene::unit, KeyNeed::Optional},
    {"height", &Scene::height, KeyUnit::Length},
};

inline constexpr Key<Scene> kCapsKeys[] = {
    {"reflectance", &Scene::capsReflectance},
};

inline constexpr Key<WallSpec> kWallKeys[] = {
    {"shape", &WallSpec::shape},
    {"a", &WallSpec::a, KeyUnit::Length, KeyNeed::Depends, HasAxes, HasAxes},
    {"b", &WallSpec::b, KeyUnit::Length, KeyNeed::Depends, HasAxes, HasAxes},
    {"points", &WallSpec::points, KeyUnit::Length, KeyNeed::Depends, HasPoints, HasPoints},
    {"reflectance", &WallSpec::reflectance},
    {"diffuse", &WallSpec::diffuse, KeyNeed::Optional},
};

inline constexpr Key<Scene> kApertureKeys[] = {
    {"x", &Scene::apertureX, KeyUnit::Length},
};

inline constexpr Key<LampSpec> kLampKeys[] = {
    {"x", &LampSpec::x, KeyUnit::Length},
    {"y", &LampSpec::y, KeyUnit::Length},
    {"radius", &LampSpec::radius, KeyUnit::Length},
    {"power", &LampSpec::power, KeyNeed::Optional},
    {"emission", &LampSpec::emission, KeyNeed::Optional},
    {"transmission", &LampSpec::transmission, KeyNeed::Optional},
    {"spectrum", &LampSpec::spectrum, KeyNeed::Optional},
    {"electrical_power", &LampSpec::electricalPower, KeyUnit::Watt, KeyNeed::Optional},
    {"radiative_efficiency", &LampSpec::radiativeEfficiency, KeyNeed::Optional},
};

inline constexpr Key<RodSpec> kRodKeys[] = {
    {"x", &RodSpec::x, KeyUnit::Length},
    {"y", &RodSpec::y, KeyUnit::Length},
    {"radius", &RodSpec::radius, KeyUnit::Length},
    {"model", &RodSpec::model},
    {"index", &RodSpec::index, KeyNeed::Depends, IsDielectric},
    {"absorption", &RodSpec::absorption, KeyUnit::PerLength, KeyNeed::Depends, IsDielectric},
    {"end_faces", &RodSpec::ends, KeyNeed::Optional},
    {"thermal", &RodSpec::thermal, KeyNeed::Optional},
};

/// A rod's "thermal" object: "material" (a name or an object of kMaterialKeys) besides these.
inline constexpr std::string_view kMaterialKey = "material";
inline constexpr Key<RodThermalSpec> kThermalKeys[] = {
    {"heat_fraction", &RodThermalSpec::heatFraction, KeyNeed::Optional},
    {"laser_wavelength_nm", &RodThermalSpec::laserWavelengthNm, KeyUnit::Nanometre,
     KeyNeed::Optional},
    {"nonradiative_share", &RodThermalSpec::nonradiativeShare, KeyNeed::Optional},
    {"coolant_temperature_c", &RodThermalSpec::coolantC, KeyUnit::Celsius, KeyNeed::Optional},
    {"film_coefficient_w_per_cm2_k", &RodThermalSpec::filmWPerCm2K, KeyUnit::WattPerCm2K,
     KeyNeed::Optional},
};
inline constexpr Key<ThermalMaterial> kMaterialKeys[] = {
    {"conductivity", &ThermalMaterial::conductivity, KeyUnit::WattPerCmK, KeyNeed::Optional},
    {"dn_dt", &ThermalMaterial::dnDt, KeyUnit::PerKelvin, KeyNeed::Optional},
    {"expansion", &ThermalMaterial::expansion, KeyUnit::PerKelvin, KeyNeed::Optional},
    {"index", &ThermalMaterial::index, KeyNeed::Optional},
    {"c_r", &ThermalMaterial::cR, KeyNeed::Optional},
    {"c_theta", &ThermalMaterial::cTheta, KeyNeed::Optional},
    {"poisson", &ThermalMaterial::poisson, KeyNeed::Optional},
    {"young_gpa", &ThermalMaterial::youngGpa, KeyUnit::Gigapascal, KeyNeed::Optional},
    {"shock", &ThermalMaterial::shock, KeyUnit::WattPerCm, KeyNeed::Optional},
};

inline constexpr Key<TubeSpec> kTubeKeys[] = {
    {"around", &TubeSpec::around},
    {"body", &TubeSpec::body},
    {"inner", &TubeSpec::inner, KeyUnit::Length},
    {"outer", &TubeSpec::outer, KeyUnit::Length},
    {"glass_index", &TubeSpec::glassIndex},
    {"glass_absorption", &TubeSpec::glassAbsorption, KeyUnit::PerLength, KeyNeed::Optional},
    {"fill_index", &TubeSpec::fillIndex},
    {"fill_absorption", &TubeSpec::fillAbsorption, KeyUnit::PerLength, KeyNeed::Optional},
};
