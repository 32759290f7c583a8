#include "thermal/material.h"

namespace {

struct NamedMaterial {
    const char* name;
    ThermalMaterial material;
};

// Nd:YAG near room temperature, from W. Koechner, "Solid-State Laser Engineering" (Springer):
// its table of Nd:YAG's physical and optical properties (chapter on laser materials) and the
// constants its chapter on thermo-optic effects uses for a cylindrical Nd:YAG rod.
//   K       = 0.14 W/(cm K)    thermal conductivity at 300 K (properties table)
//   dn/dT   = 7.3e-6 /K        at 1.06 um (properties table)
//   alpha   = 7.5e-6 /K        thermal expansion of the thermo-optic chapter (the properties
//                              table gives 7.7e-6 to 8.2e-6 /K by crystal orientation)
//   n0      = 1.82             at 1.06 um (properties table)
//   C_r     = 0.017            photo-elastic coefficients of the thermo-optic chapter, from
//   C_theta = -0.0025          YAG's photo-elastic tensor for a rod along [111]
//   nu      = 0.25             Poisson's ratio (properties table)
//   R_T     = 7.9 W/cm         thermal-shock resistance, 790 W/m (properties table)
//   E       = 282 GPa          Young's modulus as commonly quoted for single-crystal YAG in
//                              laser-crystal data compilations; published values run from
//                              about 280 to 335 GPa, and the surface stress scales with it.
const NamedMaterial kBuiltIn[] = {
    {"nd-yag",
     {.conductivity = 0.14,
      .dnDt = 7.3e-6,
      .expansion = 7.5e-6,
      .index = 1.82,
      .cR = 0.017,
      .cTheta = -0.0025,
      .poisson = 0.25,
      .youngGpa = 282,
      .shock = 7.9}},
};

} // namespace

std::optional<ThermalMaterial> BuiltInMaterial(std::string_view name) {
    for (const NamedMaterial& m : kBuiltIn) {
        if (name == m.name) {
            return m.material;
        }
    }
    return std::nullopt;
}

ThermalMaterial Overlaid(const ThermalMaterial& base, const ThermalMaterial& over) {
    ThermalMaterial result = base;
    for (std::optional<double> ThermalMaterial::*constant :
         {&ThermalMaterial::conductivity, &ThermalMaterial::dnDt, &ThermalMaterial::expansion,
          &ThermalMaterial::index, &ThermalMaterial::cR, &ThermalMaterial::cTheta,
          &ThermalMaterial::poisson, &ThermalMaterial::youngGpa, &ThermalMaterial::shock}) {
        if (over.*constant) {
            result.*constant = over.*constant;
        }
    }
    return result;
}

std::vector<std::string> BuiltInMaterialNames() {
    std::vector<std::string> names;
    for (const NamedMaterial& m : kBuiltIn) {
        names.emplace_back(m.name);
    }
    return names;
}
