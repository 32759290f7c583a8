// The rod's temperature and thermal lens against the closed forms of the radial heat equation
// (uniform, parabolic and core-heated rods), a brute-force quadrature for a profile with a ramp
// and a step, the textbook Nd:YAG rod, and the refusals of bad loads.
#include "scene/problem.h"
#include "thermal/material.h"
#include "thermal/rod_thermal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The textbook rod: 6.35 mm across, 75 mm long, 100 W of heat, uniform, Nd:YAG.
RodHeatLoad TextbookRod() {
    RodHeatLoad load;
    load.radiusCm = 0.3175;
    load.lengthCm = 7.5;
    load.heatW = 100;
    load.material = *BuiltInMaterial("nd-yag");
    return load;
}

// The largest |T(0) - T(r) - expected(r)| over the grid's nodes.
double LargestError(const RodThermal& t, const std::function<double(double)>& expected) {
    double largest = 0;
    for (std::size_t i = 0; i < t.radiusCm.size(); ++i) {
        const double drop = t.centreC - t.temperatureC[i];
        largest = std::max(largest, std::abs(drop - expected(t.radiusCm[i])));
    }
    return largest;
}

// ---------------------------------------------------------------------------------------------
// Materials

TEST(ThermalMaterial, BuiltInNdYagAndUnknownNames) {
    const std::optional<ThermalMaterial> yag = BuiltInMaterial("nd-yag");
    ASSERT_TRUE(yag.has_value());
    EXPECT_EQ(yag->conductivity, 0.14);
    EXPECT_EQ(yag->dnDt, 7.3e-6);
    EXPECT_EQ(yag->expansion, 7.5e-6);
    EXPECT_EQ(yag->index, 1.82);
    EXPECT_EQ(yag->cR, 0.017);
    EXPECT_EQ(yag->cTheta, -0.0025);
    EXPECT_EQ(yag->shock, 7.9);
    EXPECT_TRUE(yag->poisson && yag->youngGpa);
    EXPECT_FALSE(BuiltInMaterial("ND-YAG").has_value());
    EXPECT_FALSE(BuiltInMaterial("").has_value());
    for (const std::string& name : BuiltInMaterialNames()) {
        EXPECT_TRUE(BuiltInMaterial(name).has_value()) << name;
    }
}

TEST(ThermalMaterial, OverlaidReplacesOnlyTheConstantsGiven) {
    const ThermalMaterial yag = *BuiltInMaterial("nd-yag");
    ThermalMaterial over;
    over.conductivity = 0.1;
    over.cTheta = 0;
    ThermalMaterial expected = yag;
    expected.conductivity = 0.1;
    expected.cTheta = 0;
    EXPECT_EQ(Overlaid(yag, over), expected);
    EXPECT_EQ(Overlaid(yag, {}), yag);
    EXPECT_EQ(Overlaid({}, yag), yag);
}

// ---------------------------------------------------------------------------------------------
// Uniform heat: T(0) - T(r) = Q r^2 / (4 K) at every node, a lens of power L dn/dT Q / (2 K)
// with no residual, whatever the grid

struct UniformCase {
    const char* name;
    double radiusCm;
    double lengthCm;
    double heatW;
    double conductivity;
    double dnDt;
    std::optional<double> film;
    int cells;
};

class UniformHeatTest : public testing::TestWithParam<UniformCase> {};

TEST_P(UniformHeatTest, ParabolicTemperatureAndLens) {
    const UniformCase& c = GetParam();
    RodHeatLoad load;
    load.radiusCm = c.radiusCm;
    load.lengthCm = c.lengthCm;
    load.heatW = c.heatW;
    load.material.conductivity = c.conductivity;
    load.material.dnDt = c.dnDt;
    load.filmWPerCm2K = c.film;
    load.coolantC = 15;
    load.cells = c.cells;
    const RodThermal t = SolveRodThermal(load);

    const double q = c.heatW / (kPi * c.radiusCm * c.radiusCm * c.lengthCm);
    const double k = c.conductivity;
    const double drop = q * c.radiusCm * c.radiusCm / (4 * k);
    const double film = c.film ? c.heatW / (2 * kPi * c.radiusCm * c.lengthCm * *c.film) : 0;
    ASSERT_EQ(t.radiusCm.size(), static_cast<std::size_t>(c.cells) + 1);
    EXPECT_EQ(t.radiusCm.back(), c.radiusCm);
    EXPECT_NEAR(t.surfaceC, 15 + film, 1e-12 * (15 + film));
    EXPECT_NEAR(t.deltaTK, drop, 1e-12 * drop);
    EXPECT_NEAR(t.temperatureC.back(), t.surfaceC, 1e-12 * drop);
    EXPECT_LE(LargestError(t, [&](double r) { return q * r * r / (4 * k); }), 1e-12 * drop);
    EXPECT_NEAR(t.heatPerLengthWPerCm, c.heatW / c.lengthCm, 1e-15 * c.heatW);
    for (double density : t.heatWPerCm3) {
        EXPECT_NEAR(density, q, 1e-12 * q);
    }
    EXPECT_NEAR(t.equivalentHeatWPerCm3, q, 1e-12 * q);

    ASSERT_TRUE(t.dnDt.has_value());
    const double power = c.lengthCm * c.dnDt * q / (2 * k);
    EXPECT_NEAR(t.dnDt->fit.powerPerCm, power, 1e-12 * std::abs(power));
    const double edgeUm = 1e4 * c.lengthCm * std::abs(c.dnDt) * drop;
    EXPECT_NEAR(t.dnDt->fit.axisUm, 0, 1e-12 * edgeUm);
    EXPECT_LE(t.dnDt->residualRmsUm, 1e-12 * edgeUm);
    for (std::size_t i = 0; i < t.radiusCm.size(); ++i) {
        EXPECT_NEAR(t.dnDt->opdUm[i], t.dnDt->fit.AtUm(t.radiusCm[i]), 1e-12 * edgeUm);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rods, UniformHeatTest,
    testing::Values(UniformCase{"ThinAndLong", 0.2, 15, 40, 0.14, 7.3e-6, std::nullopt, 400},
                    UniformCase{"FatWithAFilm", 0.6, 10, 900, 0.14, 7.3e-6, 1.5, 400},
                    UniformCase{"NegativeDnDtDiverges", 0.3, 5, 50, 0.0085, -4.3e-6, 0.8, 400},
                    UniformCase{"FourCellsStillExact", 0.3175, 7.5, 100, 0.14, 7.3e-6, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Q(r) = Q0 (1 + beta r^2 / r0^2): T(0) - T(r) = Q0 r^2 / (4 K) + beta Q0 r^4 / (16 K r0^2),
// with Q0 = P_h / (pi r0^2 L (1 + beta / 2)). Over x = r^2 the area weight is uniform, so the
// fitted parabola of T has Q_eq = Q0 (1 + beta s^2 / 4) for the aperture s r0, and the OPD's
// residual is L |dn/dT| beta Q0 s^4 r0^2 / (16 K) times rms(u^2 - u + 1/6) = 1/sqrt(180).

RodHeatLoad ParabolicRod(double beta, int cells) {
    RodHeatLoad load = TextbookRod();
    load.cells = cells;
    return WithParabolicHeat(load, beta);
}

double Q0(const RodHeatLoad& load, double beta) {
    return load.heatW / (kPi * load.radiusCm * load.radiusCm * load.lengthCm * (1 + beta / 2));
}

class ParabolicHeatTest : public testing::TestWithParam<double> {};

// The profile is sampled at the grid's nodes, and linear interpolation misses the parabola by at
// most beta / (4 N^2) of Q0, beta / (4 N^2 (1 + beta / 2)) of the mean heat: T, Q_eq and the
// residual are each within that share of their closed forms at N = 400 (up to 3e-6).
TEST_P(ParabolicHeatTest, ClosedFormsAtTheDefaultGrid) {
    const double beta = GetParam();
    const int cells = 400;
    const RodHeatLoad load = ParabolicRod(beta, cells);
    const RodThermal t = SolveRodThermal(load);
    const double share = std::abs(beta) / (4.0 * cells * cells * (1 + beta / 2));
    const double q0 = Q0(load, beta);
    const double k = *load.material.conductivity;
    const double r0 = load.radiusCm;
    const auto closed = [&](double r) {
        return q0 * r * r / (4 * k) + beta * q0 * std::pow(r, 4) / (16 * k * r0 * r0);
    };
    EXPECT_LE(LargestError(t, closed), share * closed(r0));
    EXPECT_NEAR(t.deltaTK, closed(r0), share * closed(r0));

    const double s = load.apertureShare;
    const double qEq = q0 * (1 + beta * s * s / 4);
    EXPECT_NEAR(t.equivalentHeatWPerCm3, qEq, share * qEq);
    ASSERT_TRUE(t.dnDt.has_value());
    const double residual = 1e4 * load.lengthCm * *load.material.dnDt * std::abs(beta) * q0 *
                            std::pow(s, 4) * r0 * r0 / (16 * k) / std::sqrt(180.0);
    EXPECT_NEAR(t.dnDt->residualRmsUm, residual, share * residual);
}

INSTANTIATE_TEST_SUITE_P(Betas, ParabolicHeatTest, testing::Values(-1.0, -0.5, 0.5, 2.0, 10.0));

// The sampled profile's error falls as the square of the cell size.
TEST(ParabolicHeat, ErrorFallsWithTheGrid) {
    const double beta = 2;
    double previous = 0;
    double drop = 0;
    for (int cells : {25, 50, 100, 200, 400}) {
        const RodHeatLoad load = ParabolicRod(beta, cells);
        const RodThermal t = SolveRodThermal(load);
        const double q0 = Q0(load, beta);
        const double k = *load.material.conductivity;
        const double r0 = load.radiusCm;
        drop = t.deltaTK;
        const double error = LargestError(t, [&](double r) {
            return q0 * r * r / (4 * k) + beta * q0 * std::pow(r, 4) / (16 * k * r0 * r0);
        });
        SCOPED_TRACE(testing::Message() << cells << " cells, error " << error << " K");
        if (previous > 0) {
            EXPECT_GT(previous / error, 3.5); // second order: 4 per halving
        }
        previous = error;
    }
    EXPECT_LT(previous, 1e-6 * drop);
}

// ---------------------------------------------------------------------------------------------
// Profiles with breaks off the grid

// Heat only in a core of radius a (a step, off the grid's nodes; the relative heat scaled by 5):
// T(0) - T(r) = Q r^2 / (4 K) inside, Q a^2 (1 + 2 ln(r / a)) / (4 K) outside, Q = P_h / (pi a^2
// L). Only the shape counts, and the flux through the surface is all the heat.
TEST(ProfileHeat, CoreHeatedRodMatchesItsClosedForm) {
    RodHeatLoad load = TextbookRod();
    const double a = 0.3712 * load.radiusCm;
    load.profileRadiusCm = {0, a, a, load.radiusCm};
    load.profileRelativeHeat = {5, 5, 0, 0};
    const RodThermal t = SolveRodThermal(load);
    const double k = *load.material.conductivity;
    const double q = load.heatW / (kPi * a * a * load.lengthCm);
    const auto closed = [&](double r) {
        return r <= a ? q * r * r / (4 * k) : q * a * a * (1 + 2 * std::log(r / a)) / (4 * k);
    };
    EXPECT_LE(LargestError(t, closed), 1e-12 * closed(load.radiusCm));
    EXPECT_EQ(t.heatWPerCm3.front(), q);
    EXPECT_EQ(t.heatWPerCm3.back(), 0);
}

// A brute-force reference: H by Simpson's rule on half-steps (exact for q s, q linear), then
// U = integral H / r by Simpson's rule over 20000 steps; the profile's breaks are on its nodes.
std::vector<double> BruteForceDrop(const std::vector<double>& radii,
                                   const std::vector<double>& heats, double r0, int steps) {
    const double near = 1e-9 * r0; // a node within this of a break is on it
    const auto q = [&](double r, bool after) {
        for (std::size_t k = 0; k + 1 < radii.size(); ++k) {
            const bool inside = after ? r < radii[k + 1] - near : r <= radii[k + 1] + near;
            if (inside && radii[k + 1] > radii[k]) {
                return heats[k] +
                       (heats[k + 1] - heats[k]) * (r - radii[k]) / (radii[k + 1] - radii[k]);
            }
        }
        return heats.back();
    };
    const int halves = 2 * steps;
    const double h = r0 / halves;
    std::vector<double> enclosed(halves + 1, 0);
    for (int i = 0; i < halves; ++i) {
        const double a = i * h;
        const double b = a + h;
        const double m = (a + b) / 2;
        enclosed[i + 1] =
            enclosed[i] + h / 6 * (q(a, true) * a + 4 * q(m, true) * m + q(b, false) * b);
    }
    const auto perRadius = [&](int i) { return i == 0 ? 0.0 : enclosed[i] / (i * h); };
    std::vector<double> drop(steps + 1, 0);
    for (int j = 0; j < steps; ++j) {
        drop[j + 1] =
            drop[j] +
            2 * h / 6 * (perRadius(2 * j) + 4 * perRadius(2 * j + 1) + perRadius(2 * j + 2));
    }
    const double total = enclosed.back();
    for (double& d : drop) {
        d /= total; // per unit of H(r0)
    }
    return drop;
}

TEST(ProfileHeat, RampAndStepMatchABruteForceQuadrature) {
    RodHeatLoad load = TextbookRod();
    const double r0 = load.radiusCm;
    load.cells = 400;
    // nothing to 0.25 r0, a ramp to 0.55 r0, a step down, flat to r0: breaks off the grid
    load.profileRadiusCm = {0, 0.25 * r0, 0.55 * r0, 0.55 * r0, r0};
    load.profileRelativeHeat = {0, 0, 3, 1, 1};
    const RodThermal t = SolveRodThermal(load);
    const int steps = 20000;
    const std::vector<double> drop =
        BruteForceDrop(load.profileRadiusCm, load.profileRelativeHeat, r0, steps);
    // T(0) - T(r) = (P_h / (2 pi L K)) U(r) / H(r0)
    const double k = *load.material.conductivity;
    const double perUnit = load.heatW / (2 * kPi * load.lengthCm * k);
    for (int i = 0; i <= load.cells; i += 8) {
        const int j = i * steps / load.cells;
        EXPECT_NEAR(t.centreC - t.temperatureC[i], perUnit * drop[j], 1e-9 * t.deltaTK)
            << "node " << i;
    }
    EXPECT_EQ(t.heatWPerCm3.front(), 0);
}

// ---------------------------------------------------------------------------------------------
// The surface stress and the fracture margin for heat of any round shape. The hoop (and axial)
// stress at the surface is alpha E (T_mean - T(r0)) / (1 - nu), so the margin is
// R_T / (K (T_mean - T(r0))): 8 pi R_T / (P_h / L) divided by the shape's peaking
// g = 2 W / (r0^2 H), H = integral q s ds, W = integral q s (r0^2 - s^2) ds (g = 1 for uniform
// heat). For the textbook rod at 100 W, 8 pi R_T / (P_h / L) = 14.891.

struct StressCase {
    const char* name;
    std::function<RodHeatLoad()> load;
    double peaking; // g, in closed form
    double tolerance;
};

RodHeatLoad GaussianRod(double widthShare, int cells) {
    RodHeatLoad load = TextbookRod();
    load.cells = cells;
    for (int i = 0; i <= cells; ++i) {
        const double s = static_cast<double>(i) / cells;
        load.profileRadiusCm.push_back(i == cells ? load.radiusCm : load.radiusCm * s);
        load.profileRelativeHeat.push_back(std::exp(-s * s / (widthShare * widthShare)));
    }
    return load;
}

// g for q = 1 + beta s^2: (1/2 + beta/6) / (1/2 + beta/4)
double ParabolicPeaking(double beta) {
    return (0.5 + beta / 6) / (0.5 + beta / 4);
}

// g for q = exp(-a s^2): 2 W / H with H = (1 - e^-a) / (2a), W = H - (1 - e^-a (1 + a)) / (2a^2)
double GaussianPeaking(double widthShare) {
    const double a = 1 / (widthShare * widthShare);
    const double h = (1 - std::exp(-a)) / (2 * a);
    const double w = h - (1 - std::exp(-a) * (1 + a)) / (2 * a * a);
    return 2 * w / h;
}

class SurfaceStressTest : public testing::TestWithParam<StressCase> {};

TEST_P(SurfaceStressTest, MarginFollowsTheMeanTemperature) {
    const StressCase& c = GetParam();
    const RodHeatLoad load = c.load();
    const RodThermal t = SolveRodThermal(load);
    const ThermalMaterial& m = load.material;
    ASSERT_TRUE(t.maxSurfaceStressMpa && t.fractureStressMpa && t.fractureMargin &&
                t.fractureLimitWPerCm);
    const double uniformMargin = 8 * kPi * *m.shock / t.heatPerLengthWPerCm;
    EXPECT_NEAR(*t.fractureMargin, uniformMargin / c.peaking, c.tolerance * uniformMargin);
    EXPECT_NEAR(*t.fractureLimitWPerCm, 8 * kPi * *m.shock / c.peaking,
                c.tolerance * 8 * kPi * *m.shock);
    // the fracture stress of R_T, 159.13 MPa for nd-yag, is the stress at the limit
    EXPECT_NEAR(*t.fractureStressMpa, 159.13, 0.005);
    EXPECT_NEAR(*t.maxSurfaceStressMpa * *t.fractureMargin, *t.fractureStressMpa,
                1e-12 * *t.fractureStressMpa);

    // the mean temperature against the grid's temperatures, Simpson's rule over r dr
    const std::size_t n = t.radiusCm.size() - 1; // even for every case
    double sum = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        const double weight = i == 0 || i == n ? 1 : (i % 2 == 1 ? 4 : 2);
        sum += weight * t.radiusCm[i] * (t.temperatureC[i] - t.surfaceC);
    }
    const double r0 = load.radiusCm;
    const double meanRise = 2 * (r0 / n) / 3 * sum / (r0 * r0);
    EXPECT_NEAR(t.meanC - t.surfaceC, meanRise, 1e-6 * t.deltaTK);
    const double perKelvin = *m.expansion * *m.youngGpa * 1e3 / (1 - *m.poisson);
    EXPECT_NEAR(*t.maxSurfaceStressMpa, perKelvin * (t.meanC - t.surfaceC),
                1e-12 * *t.maxSurfaceStressMpa);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SurfaceStressTest,
    testing::Values(StressCase{"Uniform", TextbookRod, 1, 1e-12},
                    // 13.60 MPa and a margin of 11.70 at 100 W
                    StressCase{"ParabolicFallingToTenth", [] { return ParabolicRod(-0.9, 400); },
                               ParabolicPeaking(-0.9), 1e-5},
                    StressCase{"ParabolicRising", [] { return ParabolicRod(2, 400); },
                               ParabolicPeaking(2), 1e-5},
                    // a margin of 9.69 at 100 W
                    StressCase{"GaussianHalfRadius", [] { return GaussianRod(0.5, 400); },
                               GaussianPeaking(0.5), 1e-5},
                    // heat in a core of radius a only: g = 2 - a^2 / r0^2
                    StressCase{"CoreStep",
                               [] {
                                   RodHeatLoad load = TextbookRod();
                                   const double a = 0.3712 * load.radiusCm;
                                   load.profileRadiusCm = {0, a, a, load.radiusCm};
                                   load.profileRelativeHeat = {5, 5, 0, 0};
                                   return load;
                               },
                               2 - 0.3712 * 0.3712, 1e-12}),
    [](const testing::TestParamInfo<StressCase>& info) { return info.param.name; });

TEST(SurfaceStress, PublishedFiguresForThePeakedShapes) {
    const RodThermal parabolic = SolveRodThermal(ParabolicRod(-0.9, 400));
    EXPECT_NEAR(*parabolic.maxSurfaceStressMpa, 13.60, 0.005);
    EXPECT_NEAR(*parabolic.fractureMargin, 11.70, 0.005);
    EXPECT_NEAR(*SolveRodThermal(GaussianRod(0.5, 400)).fractureMargin, 9.69, 0.005);
}

// ---------------------------------------------------------------------------------------------
// The textbook Nd:YAG rod (Koechner, thermo-optic effects): r0 = 3.175 mm, L = 75 mm, 100 W

TEST(TextbookRod, FiguresOfTheLiterature) {
    const RodHeatLoad load = TextbookRod();
    const RodThermal t = SolveRodThermal(load);
    ASSERT_TRUE(t.dnDt && t.radial && t.tangential && t.fractureLimitWPerCm && t.fractureMargin);
    // the published figures, each to 1%
    EXPECT_NEAR(t.deltaTK, 7.58, 0.01 * 7.58);
    EXPECT_NEAR(t.dnDt->fit.FocalCm(), 121.5, 0.01 * 121.5);
    EXPECT_NEAR(t.radial->fit.FocalCm(), 94.8, 0.01 * 94.8);
    EXPECT_NEAR(t.tangential->fit.FocalCm(), 116.8, 0.01 * 116.8);
    EXPECT_NEAR(*t.fractureLimitWPerCm, 198.5, 0.01 * 198.5);
    EXPECT_NEAR(*t.fractureMargin, 14.9, 0.01 * 14.9);

    // f = (K A / P_h) [dn/dT / 2 + alpha C n0^3 + alpha r0 (n0 - 1) / L]^-1, to 1e-12
    const ThermalMaterial& m = load.material;
    const double r0 = load.radiusCm;
    const double area = kPi * r0 * r0;
    const double bulging = *m.expansion * r0 * (*m.index - 1) / load.lengthCm;
    const auto focal = [&](double c) {
        const double stress = *m.expansion * c * std::pow(*m.index, 3);
        return *m.conductivity * area / load.heatW / (*m.dnDt / 2 + stress + bulging);
    };
    const double dnDtAlone = *m.conductivity * area / load.heatW / (*m.dnDt / 2);
    EXPECT_NEAR(t.dnDt->fit.FocalCm(), dnDtAlone, 1e-12 * 121.5);
    EXPECT_NEAR(t.radial->fit.FocalCm(), focal(*m.cR), 1e-12 * 94.8);
    EXPECT_NEAR(t.tangential->fit.FocalCm(), focal(*m.cTheta), 1e-12 * 116.8);
    ASSERT_TRUE(t.endBulgingPowerPerCm.has_value());
    const double q = load.heatW / (area * load.lengthCm);
    EXPECT_NEAR(*t.endBulgingPowerPerCm, q * load.lengthCm / *m.conductivity * bulging, 1e-15);

    // the surface stress, and at the fracture limit P_h / L = 8 pi R_T it is the strength
    // R_T alpha E / (K (1 - nu)) that R_T stands for
    ASSERT_TRUE(t.maxSurfaceStressMpa.has_value());
    const double perQ =
        *m.expansion * *m.youngGpa * 1e3 * r0 * r0 / (8 * *m.conductivity * (1 - *m.poisson));
    EXPECT_NEAR(*t.maxSurfaceStressMpa, perQ * q, 1e-12 * perQ * q);
    const double strength =
        *m.shock * *m.expansion * *m.youngGpa * 1e3 / (*m.conductivity * (1 - *m.poisson));
    EXPECT_NEAR(*t.maxSurfaceStressMpa * *t.fractureMargin, strength, 1e-9 * strength);
}

// Without heat the rod is at the coolant's temperature and there is no lens.
TEST(TextbookRod, NoHeatNoLens) {
    RodHeatLoad load = TextbookRod();
    load.heatW = 0;
    load.filmWPerCm2K = 1;
    const RodThermal t = SolveRodThermal(load);
    EXPECT_EQ(t.deltaTK, 0);
    EXPECT_EQ(t.surfaceC, load.coolantC);
    EXPECT_EQ(t.centreC, load.coolantC);
    ASSERT_TRUE(t.radial.has_value());
    EXPECT_EQ(t.radial->fit.powerPerCm, 0);
    EXPECT_TRUE(std::isinf(t.radial->fit.FocalCm()));
    EXPECT_TRUE(std::isinf(*t.fractureMargin));
}

// ---------------------------------------------------------------------------------------------
// Missing constants leave exactly the figures that need them empty

struct MissingCase {
    const char* name;
    std::optional<double> ThermalMaterial::*constant;
    bool dnDt, radial, tangential, bulging, stress, fracture;
};

class MissingConstantTest : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingConstantTest, EmptiesTheFiguresThatNeedIt) {
    const MissingCase& c = GetParam();
    RodHeatLoad load = TextbookRod();
    (load.material.*c.constant).reset();
    const RodThermal t = SolveRodThermal(load);
    EXPECT_EQ(t.dnDt.has_value(), c.dnDt);
    EXPECT_EQ(t.radial.has_value(), c.radial);
    EXPECT_EQ(t.tangential.has_value(), c.tangential);
    EXPECT_EQ(t.endBulgingPowerPerCm.has_value(), c.bulging);
    EXPECT_EQ(t.maxSurfaceStressMpa.has_value(), c.stress);
    EXPECT_EQ(t.fractureLimitWPerCm.has_value(), c.fracture);
    EXPECT_EQ(t.fractureMargin.has_value(), c.fracture);
    EXPECT_EQ(t.fractureStressMpa.has_value(), c.stress && c.fracture);
    EXPECT_NEAR(t.deltaTK, 7.579, 0.001); // the temperature needs K alone
}

INSTANTIATE_TEST_SUITE_P(
    Constants, MissingConstantTest,
    testing::Values(
        MissingCase{"DnDt", &ThermalMaterial::dnDt, false, false, false, true, true, true},
        MissingCase{"Expansion", &ThermalMaterial::expansion, true, false, false, false, false,
                    true},
        MissingCase{"Index", &ThermalMaterial::index, true, false, false, false, true, true},
        MissingCase{"CR", &ThermalMaterial::cR, true, false, true, true, true, true},
        MissingCase{"CTheta", &ThermalMaterial::cTheta, true, true, false, true, true, true},
        MissingCase{"Poisson", &ThermalMaterial::poisson, true, true, true, true, false, true},
        MissingCase{"Young", &ThermalMaterial::youngGpa, true, true, true, true, false, true},
        MissingCase{"Shock", &ThermalMaterial::shock, true, true, true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bad loads: refused, every bad value named

struct BadCase {
    const char* name;
    std::function<void(RodHeatLoad&)> edit;
    int status;
    std::vector<std::string> fragments; // one a problem, in order
};

class BadLoadTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadLoadTest, IsRefusedWithTheValueNamed) {
    const BadCase& c = GetParam();
    RodHeatLoad load = TextbookRod();
    c.edit(load);
    try {
        SolveRodThermal(load);
        FAIL() << "not refused";
    } catch (const ProblemError& e) {
        EXPECT_EQ(e.ExitStatus(), c.status) << e.what();
        ASSERT_EQ(e.problems().size(), c.fragments.size()) << e.what();
        for (std::size_t i = 0; i < c.fragments.size(); ++i) {
            EXPECT_NE(e.problems()[i].message.find(c.fragments[i]), std::string::npos)
                << "expected \"" << c.fragments[i] << "\" in: " << e.problems()[i].message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, BadLoadTest,
    testing::Values(
        BadCase{"ZeroRadiusNanLength",
                [](RodHeatLoad& l) {
                    l.radiusCm = 0;
                    l.lengthCm = std::nan("");
                },
                1,
                {"radius (cm) must be greater than 0 (it is 0)", "length (cm) must be a finite"}},
        BadCase{"NegativeHeat",
                [](RodHeatLoad& l) { l.heatW = -1; },
                1,
                {"heat (W) must be at least 0 (it is -1)"}},
        BadCase{"NoConductivity",
                [](RodHeatLoad& l) { l.material.conductivity.reset(); },
                2,
                {"conductivity K is not known"}},
        BadCase{"ZeroConductivityAndInfiniteDnDt",
                [](RodHeatLoad& l) {
                    l.material.conductivity = 0;
                    l.material.dnDt = std::numeric_limits<double>::infinity();
                },
                1,
                {"conductivity K (W/(cm K)) must be greater than 0", "dn/dT must be a finite"}},
        BadCase{"MaterialRanges",
                [](RodHeatLoad& l) {
                    l.material.index = 0.9;
                    l.material.poisson = 0.5;
                    l.material.youngGpa = -3;
                    l.material.shock = 0;
                },
                1,
                {"index n0 must be at least 1", "nu must be greater than -1 and less than 0.5",
                 "Young's modulus E (GPa) must be greater than 0", "R_T (W/cm) must be greater"}},
        BadCase{"CoolingAndGrid",
                [](RodHeatLoad& l) {
                    l.coolantC = -300;
                    l.filmWPerCm2K = 0;
                    l.apertureShare = 1.2;
                    l.cells = 3;
                },
                1,
                {"coolant's temperature (C) must be greater than -273.15",
                 "film coefficient (W/(cm2 K)) must be greater than 0",
                 "aperture's share of the radius must be greater than 0 and at most 1",
                 "cells must be from 4 to 1000000 (it is 3)"}},
        BadCase{"NegativeRelativeHeat",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0, 0.1, l.radiusCm};
                    l.profileRelativeHeat = {1, -0.5, 1};
                },
                1,
                {"relative heat of heat profile sample 1 must be at least 0 (it is -0.5)"}},
        BadCase{"AllZeroRelativeHeat",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0, l.radiusCm};
                    l.profileRelativeHeat = {0, 0};
                },
                1,
                {"relative heat is 0 everywhere"}},
        BadCase{"RadiiDecrease",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0, 0.2, 0.1, l.radiusCm};
                    l.profileRelativeHeat = {1, 1, 1, 1};
                },
                1,
                {"radii must not decrease (sample 2 is at 0.1 cm, after 0.2 cm)"}},
        BadCase{"ThreeAtOneRadius",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0, 0.1, 0.1, 0.1, l.radiusCm};
                    l.profileRelativeHeat = {1, 1, 2, 3, 1};
                },
                1,
                {"three samples at 0.1 cm"}},
        BadCase{"NotFromTheAxisNorToTheSurface",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0.01, 0.3};
                    l.profileRelativeHeat = {1, 1};
                },
                1,
                {"must start at the axis, r = 0 (it starts at 0.01 cm)",
                 "must end at the rod's radius 0.3175 cm (it ends at 0.3 cm)"}},
        BadCase{"SizesDiffer",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0, l.radiusCm};
                    l.profileRelativeHeat = {1};
                },
                1,
                {"2 radii but 1 relative heats"}},
        BadCase{"OneSample",
                [](RodHeatLoad& l) {
                    l.profileRadiusCm = {0};
                    l.profileRelativeHeat = {1};
                },
                1,
                {"at least two samples"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
