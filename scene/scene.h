#pragma once

// The typed scene: a prismatic pump cavity of any cross-section. A wall (the reflector) runs
// from end cap to end cap; inside it stand one or more lamps and one or more rods, all upright
// cylinders from cap to cap, each optionally in a flow tube. The end caps are the planes
// z = +-height/2. An optional aperture, the plane x = X, opens the cavity towards smaller x.
//
// Lengths, and absorption coefficients (per length), are in the scene's unit. The frame: x and
// y across the cavity, z along it.

#include "scene/spectrum.h"
#include "thermal/material.h"

#include <optional>
#include <string>
#include <vector>

/// A point of the cross-section.
struct Point2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point2&, const Point2&) = default;
};

/// The unit of every length of a scene.
enum class LengthUnit { Mm, Cm, M, In };

/// How a lamp emits.
enum class Emission {
    Lambert,   ///< from its surface, radiance uniform: cosine-weighted about the outward normal
    Isotropic, ///< from its surface, directions uniform over the outward hemisphere
    Volume,    ///< from its volume, uniformly and in every direction (an optically thin arc)
};

/// What a rod is.
enum class RodModel {
    Black,      ///< absorbs everything that reaches its surface
    Dielectric, ///< refracts, reflects and absorbs in its bulk
};

/// What a rod's end faces are.
enum class RodEnds {
    Mirror,   ///< the cap mirrors touch the rod's ends
    Polished, ///< a face against air (Fresnel and total internal reflection), then the cap
};

/// The shape of the wall's cross-section.
enum class WallShape {
    Ellipse,       ///< semi-axes a >= b > 0 about the origin, major axis along x
    Oval,          ///< half circles of radius b about (+-(a - b), 0) joined by y = +-b
    DoubleEllipse, ///< union of two ellipses a, b centred at (+-c, 0), c = sqrt(a^2 - b^2)
    Polygon,       ///< a closed simple polygon of flat facets
};

/// The reflector.
struct WallSpec {
    WallShape shape = WallShape::Ellipse;
    double a = 0;                ///< Ellipse, Oval, DoubleEllipse
    double b = 0;                ///< Ellipse, Oval, DoubleEllipse
    std::vector<Point2> points;  ///< Polygon: the vertices, either orientation
    SpectralValue reflectance = 1; ///< of the power arriving, the share reflected
    double diffuse = 0;          ///< of the power reflected, the share leaving Lambertian

    friend bool operator==(const WallSpec&, const WallSpec&) = default;
};

/// A lamp: an upright cylinder that emits.
struct LampSpec {
    double x = 0;
    double y = 0;
    double radius = 0;
    double power = 1; ///< relative weight among the lamps without an electrical power
    Emission emission = Emission::Lambert;
    /// Of the power reaching it from outside, the share passing.
    LampTransmission transmission = 0;
    std::optional<LampSpectrum> spectrum;      ///< what it emits by wavelength
    std::optional<double> electricalPower;     ///< W
    std::optional<double> radiativeEfficiency; ///< of the electrical power, the share emitted

    friend bool operator==(const LampSpec&, const LampSpec&) = default;
};

/// How a rod heats and is cooled: its material, the share of what it absorbs that becomes
/// heat (given, or from the laser's wavelength and the non-radiative share), the coolant.
struct RodThermalSpec {
    std::string material;     ///< a built-in material ("nd-yag"), or empty
    ThermalMaterial constants; ///< given constants, over the built-in material's
    std::optional<double> heatFraction;
    std::optional<double> laserWavelengthNm;
    std::optional<double> nonradiativeShare;
    double coolantC = 20;
    std::optional<double> filmWPerCm2K; ///< empty: the surface is at the coolant's temperature

    friend bool operator==(const RodThermalSpec&, const RodThermalSpec&) = default;
};

/// A rod: an upright cylinder that absorbs.
struct RodSpec {
    double x = 0;
    double y = 0;
    double radius = 0;
    RodModel model = RodModel::Black;
    double index = 1.82;     ///< refractive index n >= 1 (dielectric)
    /// Absorption coefficient alpha >= 0 per length (dielectric); a table's unit is its own.
    SpectralValue absorption = 0.1;
    RodEnds ends = RodEnds::Mirror;
    std::optional<RodThermalSpec> thermal; ///< its heat and thermal lens, when wanted

    friend bool operator==(const RodSpec&, const RodSpec&) = default;
};

/// Which kind of body a tube surrounds.
enum class BodyKind { Lamp, Rod };

/// A flow tube: glass from `inner` to `outer`, a fill from the body to `inner`, concentric with
/// lamp or rod number `body`.
struct TubeSpec {
    BodyKind around = BodyKind::Rod;
    int body = 0;
    double inner = 0;
    double outer = 0;
    double glassIndex = 1.46;
    SpectralValue glassAbsorption = 0;
    double fillIndex = 1.33;
    SpectralValue fillAbsorption = 0;

    friend bool operator==(const TubeSpec&, const TubeSpec&) = default;
};

/// A whole cavity.
struct Scene {
    LengthUnit unit = LengthUnit::Mm;
    double height = 0;
    double capsReflectance = 1;
    WallSpec wall;
    std::optional<double> apertureX; ///< the open plane x = X, when there is one
    std::vector<LampSpec> lamps;
    std::vector<RodSpec> rods;
    std::vector<TubeSpec> tubes;

    friend bool operator==(const Scene&, const Scene&) = default;
};

/// The scene file's name of each enumerator ("mm", "lambert", "dielectric", "double-ellipse").
const char* UnitName(LengthUnit unit);
const char* EmissionName(Emission emission);
const char* RodModelName(RodModel model);
const char* RodEndsName(RodEnds ends);
const char* WallShapeName(WallShape shape);
const char* BodyKindName(BodyKind kind);

/// Centimetres per `unit` (mm 0.1, cm 1, m 100, in 2.54).
double UnitCm(LengthUnit unit);
