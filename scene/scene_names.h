#pragma once

// The scene file's names of the scene's enumerators, one table per enumeration: the names
// written (UnitName, EmissionName, ...) and read (FromName) come from the same rows.

#include "scene/scene.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// One enumerator and its name in the scene file.
template <class E> struct EnumName {
    E value;
    const char* name;
};

inline constexpr EnumName<LengthUnit> kUnitNames[] = {
    {LengthUnit::Mm, "mm"}, {LengthUnit::Cm, "cm"}, {LengthUnit::M, "m"}, {LengthUnit::In, "in"}};
inline constexpr EnumName<Emission> kEmissionNames[] = {{Emission::Lambert, "lambert"},
                                                        {Emission::Isotropic, "isotropic"},
                                                        {Emission::Volume, "volume"}};
inline constexpr EnumName<RodModel> kRodModelNames[] = {{RodModel::Black, "black"},
                                                        {RodModel::Dielectric, "dielectric"}};
inline constexpr EnumName<RodEnds> kRodEndsNames[] = {{RodEnds::Mirror, "mirror"},
                                                      {RodEnds::Polished, "polished"}};
inline constexpr EnumName<WallShape> kWallShapeNames[] = {
    {WallShape::Ellipse, "ellipse"},
    {WallShape::Oval, "oval"},
    {WallShape::DoubleEllipse, "double-ellipse"},
    {WallShape::Polygon, "polygon"}};
inline constexpr EnumName<BodyKind> kBodyKindNames[] = {{BodyKind::Lamp, "lamp"},
                                                        {BodyKind::Rod, "rod"}};

/// The rows of each enumeration (the argument only picks the table).
constexpr std::span<const EnumName<LengthUnit>> NameRows(LengthUnit) {
    return kUnitNames;
}
constexpr std::span<const EnumName<Emission>> NameRows(Emission) {
    return kEmissionNames;
}
constexpr std::span<const EnumName<RodModel>> NameRows(RodModel) {
    return kRodModelNames;
}
constexpr std::span<const EnumName<RodEnds>> NameRows(RodEnds) {
    return kRodEndsNames;
}
constexpr std::span<const EnumName<WallShape>> NameRows(WallShape) {
    return kWallShapeNames;
}
constexpr std::span<const EnumName<BodyKind>> NameRows(BodyKind) {
    return kBodyKindNames;
}

/// What the values of each enumeration are, for messages ("unknown emission \"laser\"").
constexpr const char* WhatName(LengthUnit) {
    return "unit";
}
constexpr const char* WhatName(Emission) {
    return "emission";
}
constexpr const char* WhatName(RodModel) {
    return "rod model";
}
constexpr const char* WhatName(RodEnds) {
    return "kind of end faces";
}
constexpr const char* WhatName(WallShape) {
    return "wall shape";
}
constexpr const char* WhatName(BodyKind) {
    return "kind of body";
}

/// The name of `value`, or "unknown" for a value outside its enumeration.
template <class E> const char* NameOf(E value) {
    for (const EnumName<E>& row : NameRows(E{})) {
        if (row.value == value) {
            return row.name;
        }
    }
    return "unknown";
}

/// The enumerator named `name` (exactly, case and all), or empty.
template <class E> std::optional<E> FromName(std::string_view name) {
    for (const EnumName<E>& row : NameRows(E{})) {
        if (name == row.name) {
            return row.value;
        }
    }
    return std::nullopt;
}

/// The names of E quoted and listed: "\"black\" or \"dielectric\"".
template <class E> std::string NameChoices() {
    const auto rows = NameRows(E{});
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            text += i + 1 == rows.size() ? " or " : ", ";
        }
        text += '"' + std::string(rows[i].name) + '"';
    }
    return text;
}
