#pragma once

// The rod's steady temperature and thermal lens. The heat deposited in a long rod, cooled over
// its side, flows radially: T(0) - T(r) = integral_0^r (1 / (K r')) integral_0^r' Q(s) s ds dr',
// with the surface at the coolant's temperature (or above it by the film's drop). The optical
// path difference (OPD) of dn/dT follows T; the photo-elastic and end-bulging terms hold for a
// parabolic temperature (uniform heat), so they use the uniform heat whose parabola is fitted
// to T over the aperture (W. Koechner, "Solid-State Laser Engineering", thermo-optic effects).
// The surface stress is exact for any round heat: in generalised plane strain the hoop and the
// axial stress at the surface are both alpha E (T_mean - T(r0)) / (1 - nu), with T_mean the
// temperature's mean over the cross-section; the fracture limit follows from the material's
// own thermal-shock parameter R_T.
//
// Units: lengths in cm, heat in W, heat densities in W/cm^3, temperatures in C (differences in
// K), OPD in um, optical powers 1/f in 1/cm, stresses in MPa.

#include "thermal/material.h"

#include <optional>
#include <vector>

/// A rod's heat load and cooling.
struct RodHeatLoad {
    double radiusCm = 0; ///< r0
    double lengthCm = 0; ///< L
    double heatW = 0;    ///< P_h, the heat deposited in the whole rod
    /// The heat density's radial shape as samples (r in cm from 0 to r0, relative heat >= 0),
    /// interpolated linearly; a radius given twice is a step. Empty means uniform. Only the
    /// shape matters: it is scaled to heatW.
    std::vector<double> profileRadiusCm, profileRelativeHeat;
    ThermalMaterial material;
    double coolantC = 20;               ///< coolant temperature
    std::optional<double> filmWPerCm2K; ///< film coefficient; empty: the surface is at coolantC
    double apertureShare = 0.8;         ///< the parabolas' aperture as a share of r0
    int cells = 400;                    ///< radial grid cells
};

/// The fewest and the most radial grid cells.
inline constexpr int kFewestThermalCells = 4;
inline constexpr int kMostThermalCells = 1'000'000;

/// `load` with the heat shape 1 + beta r^2 / r0^2 sampled at the nodes of its grid.
RodHeatLoad WithParabolicHeat(RodHeatLoad load, double beta);

/// A parabola fitted to an OPD over the aperture: a0 - r^2 / (2 f).
struct OpdParabola {
    double axisUm = 0;     ///< a0, um
    double powerPerCm = 0; ///< 1/f, 1/cm; positive focuses

    /// The parabola's OPD at radius `rCm` (cm), um.
    double AtUm(double rCm) const { return axisUm - 1e4 * powerPerCm * rCm * rCm / 2; }
    /// f in cm: infinite (of the power's sign) when there is no lens.
    double FocalCm() const;
};

/// The thermal lens of dn/dT alone or of one polarisation.
struct ThermalLens {
    std::vector<double> opdUm; ///< the OPD at the grid's nodes, 0 on the axis, um
    OpdParabola fit;           ///< the OPD's parabola, least squares over the aperture's area
    double residualRmsUm = 0;  ///< rms of the OPD minus the parabola over the aperture's area
};

/// The rod's temperature and lens; a figure whose constants are not known is empty.
struct RodThermal {
    std::vector<double> radiusCm;     ///< the grid: cells + 1 nodes from the axis to r0
    std::vector<double> heatWPerCm3;  ///< Q at the nodes
    std::vector<double> temperatureC; ///< T at the nodes
    double centreC = 0;               ///< T(0)
    double surfaceC = 0;              ///< T(r0)
    double deltaTK = 0;               ///< T(0) - T(r0)
    double meanC = 0;                 ///< T's mean over the cross-section
    double heatPerLengthWPerCm = 0;   ///< P_h / L
    double apertureCm = 0;            ///< the radius the parabolas are fitted over
    /// Q_eq: the uniform heat whose parabola T(0) - T(r) = c + Q_eq r^2 / (4 K) is the one
    /// fitted to T over the aperture (Q itself when the heat is uniform).
    double equivalentHeatWPerCm3 = 0;
    std::optional<ThermalLens> dnDt;       ///< dn/dT alone; needs dn/dT
    std::optional<ThermalLens> radial;     ///< with stress and end bulging; needs dn/dT, alpha,
                                           ///< n0, C_r
    std::optional<ThermalLens> tangential; ///< as radial, with C_theta
    /// The end faces' bulging alone as an optical power, 1/cm: (Q_eq / K) alpha r0 (n0 - 1);
    /// needs alpha, n0.
    std::optional<double> endBulgingPowerPerCm;
    /// The largest stress, the hoop and axial stress at the surface:
    /// alpha E (T_mean - T(r0)) / (1 - nu), MPa; needs alpha, E, nu.
    std::optional<double> maxSurfaceStressMpa;
    /// The fracture stress that R_T stands for: R_T alpha E / ((1 - nu) K), MPa; needs R_T,
    /// alpha, E, nu.
    std::optional<double> fractureStressMpa;
    /// The most P_h / L for this heat's shape, W/cm: 8 pi R_T for uniform heat, less for heat
    /// that peaks on the axis; needs R_T.
    std::optional<double> fractureLimitWPerCm;
    /// The limit over P_h / L, which is the fracture stress over the surface stress (infinite
    /// without heat); needs R_T.
    std::optional<double> fractureMargin;
};

/// Solves the steady radial heat equation for `load` and derives the lens; throws ProblemError
/// for a bad load, naming every bad value.
RodThermal SolveRodThermal(const RodHeatLoad& load);
