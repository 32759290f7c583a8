#pragma once

// Light at the rod's surface: unpolarised Fresnel reflectance, Snell refraction and specular
// reflection, for unit directions.

#include "analysis/geometry.h"

#include <cmath>

/// How light meets an interface: the share reflected and the cosine of the refraction angle.
struct InterfaceSplit {
    double reflectance = 1;  ///< mean of the s and p reflectances; 1 in total internal reflection
    double cosRefracted = 0; ///< cosine of the refraction angle (0 in total internal reflection)
};

/// The split for light arriving at incidence cosine cosI (in [0, 1]) from index n1 into index
/// n2, given eta = n1 / n2.
inline InterfaceSplit SplitAtInterface(double eta, double cosI) {
    InterfaceSplit split;
    const double sin2T = eta * eta * (1 - cosI * cosI);
    if (sin2T >= 1) {
        return split; // total internal reflection
    }
    const double cosT = std::sqrt(1 - sin2T);
    // the amplitude ratios, numerator and denominator divided by n2
    const double rs = (eta * cosI - cosT) / (eta * cosI + cosT);
    const double rp = (cosI - eta * cosT) / (cosI + eta * cosT);
    split.reflectance = 0.5 * (rs * rs + rp * rp);
    split.cosRefracted = cosT;
    return split;
}

/// The mirror image of unit direction d at a surface of unit normal n (either orientation).
inline Vec3 ReflectDirection(const Vec3& d, double nx, double ny) {
    const double p = 2 * (d.x * nx + d.y * ny);
    return {d.x - p * nx, d.y - p * ny, d.z};
}

/// The refracted unit direction for unit direction d arriving at a surface whose unit normal
/// (nx, ny, 0) faces the incoming light (d . n = -cosI), with eta = n1 / n2 and the refraction
/// cosine cosT from SplitAtInterface.
inline Vec3 RefractDirection(const Vec3& d, double nx, double ny, double eta, double cosI,
                             double cosT) {
    const double k = eta * cosI - cosT;
    Vec3 t{eta * d.x + k * nx, eta * d.y + k * ny, eta * d.z};
    // one rounding step back to unit length, so that long paths do not drift
    const double len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    return {t.x / len, t.y / len, t.z / len};
}
