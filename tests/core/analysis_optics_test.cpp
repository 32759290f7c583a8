// Light at the rod's surface: Fresnel reflectance, Snell refraction, mirror reflection.
#include "analysis/fresnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(SplitAtInterface, KnownReflectances) {
    struct Case {
        const char* name;
        double eta;  // n1 / n2
        double cosI; // incidence cosine
        double reflectance;
    };
    const double n = 1.5;
    const double brewster = std::atan(n); // from the medium of index 1: rp vanishes
    const double cosT = std::cos(3.141592653589793 / 2 - brewster);
    const double rs = (std::cos(brewster) - n * cosT) / (std::cos(brewster) + n * cosT);
    const Case rows[] = {
        {"normal incidence into glass", 1 / n, 1, 0.04},
        {"normal incidence out of glass", n, 1, 0.04},
        {"same index", 1, 0.3, 0},
        {"Brewster's angle: only s reflects", 1 / n, std::cos(brewster), rs * rs / 2},
        {"grazing", 1 / n, 0, 1},
        {"beyond the critical angle", n, std::cos(std::asin(1 / n) + 0.01), 1},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(SplitAtInterface(row.eta, row.cosI).reflectance, row.reflectance, 1e-15);
    }
}

// Light crossing one way at incidence i and back at the refraction angle meets the same
// reflectance (Stokes), and refraction obeys Snell's law, stays in the plane of incidence and
// keeps unit length.
TEST(RefractDirection, SnellAndReversibility) {
    const unsigned seed = 5;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 1000; ++i) {
        const double n1 = 1 + unit(rng);
        const double n2 = 1 + 2 * unit(rng);
        const double eta = n1 / n2;
        // a normal in the plane and a unit direction against it
        const double phi = 6.283185307179586 * unit(rng);
        const double nx = std::cos(phi);
        const double ny = std::sin(phi);
        Vec3 d{-nx + (unit(rng) - 0.5) * 2 * ny, -ny - (unit(rng) - 0.5) * 2 * nx,
               2 * unit(rng) - 1};
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = {d.x / len, d.y / len, d.z / len};
        const double cosI = -(d.x * nx + d.y * ny);
        const InterfaceSplit split = SplitAtInterface(eta, cosI);
        if (split.reflectance >= 1) {
            continue;
        }
        const Vec3 t = RefractDirection(d, nx, ny, eta, cosI, split.cosRefracted);
        EXPECT_NEAR(t.x * t.x + t.y * t.y + t.z * t.z, 1, 1e-15);
        const double sinI = std::sqrt(1 - cosI * cosI);
        const double cosT = -(t.x * nx + t.y * ny);
        EXPECT_NEAR(cosT, split.cosRefracted, 1e-14);
        EXPECT_NEAR(n1 * sinI, n2 * std::sqrt(1 - cosT * cosT), 1e-12);
        // in the plane of d and n: (d x n) . t = 0
        const Vec3 across{d.y * 0 - d.z * ny, d.z * nx - d.x * 0, d.x * ny - d.y * nx};
        EXPECT_NEAR(across.x * t.x + across.y * t.y + across.z * t.z, 0, 1e-14);
        // back the other way at the refraction angle
        EXPECT_NEAR(SplitAtInterface(1 / eta, cosT).reflectance, split.reflectance, 1e-12);
    }
}

TEST(ReflectDirection, MirrorsTheNormalPart) {
    const Vec3 d{0.6, -0.48, 0.64};
    const double nx = 0;
    const double ny = 1;
    const Vec3 r = ReflectDirection(d, nx, ny);
    EXPECT_EQ(r.x, 0.6);
    EXPECT_EQ(r.y, 0.48);
    EXPECT_EQ(r.z, 0.64);
}

} // namespace
