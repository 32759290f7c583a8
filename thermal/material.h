#pragma once

// The thermal and optical constants of rod materials, and the built-in sets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A rod material's thermal and optical constants; a constant not known is empty.
struct ThermalMaterial {
    std::optional<double> conductivity; ///< K, W/(cm K)
    std::optional<double> dnDt;         ///< dn/dT, 1/K
    std::optional<double> expansion;    ///< alpha, 1/K
    std::optional<double> index;        ///< n0
    std::optional<double> cR;           ///< photo-elastic coefficient C_r (radial)
    std::optional<double> cTheta;       ///< photo-elastic coefficient C_theta (tangential)
    std::optional<double> poisson;      ///< Poisson's ratio nu
    std::optional<double> youngGpa;     ///< Young's modulus E, GPa
    std::optional<double> shock;        ///< thermal-shock parameter R_T, W/cm
    friend bool operator==(const ThermalMaterial&, const ThermalMaterial&) = default;
};

/// The built-in material of `name` ("nd-yag"), or nothing for an unknown name.
std::optional<ThermalMaterial> BuiltInMaterial(std::string_view name);

/// `base` with every constant that `over` has replaced by it.
ThermalMaterial Overlaid(const ThermalMaterial& base, const ThermalMaterial& over);

/// The names of the built-in materials.
std::vector<std::string> BuiltInMaterialNames();
