// The physical analysis as a whole: its figures against results that follow from the physics,
// its bookkeeping, its reproducibility and its controls.
//
// Statistical checks use fixed seeds and allow a few standard errors (the 95% half-width is
// 1.96 standard errors), so they pass or fail the same way on every run.
#include "analysis/analysis.h"
#include "analysis/classic_scene.h"
#include "analysis/ray_walk.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {

using testcav::Cavity;
using testcav::DefaultCavity;

// Standard errors from 95% half-widths.
double StandardError(const Estimate& e) {
    return e.halfWidth / 1.96;
}

// Four standard errors of the difference of two independent estimates.
double FourSigma(const Estimate& x, const Estimate& y) {
    return 4 * std::hypot(StandardError(x), StandardError(y));
}

AnalysisOptions Options(long long rays, RodModel rod = RodModel::Black,
                        Emission emission = Emission::Lambert) {
    AnalysisOptions o;
    o.rays = rays;
    o.rod = rod;
    o.emission = emission;
    o.threads = 1;
    return o;
}

double SumOfFractions(const PowerFractions& f) {
    return f.rod.value + f.lamp.value + f.wall.value + f.caps.value + f.tubes.value +
           f.escaped.value + f.limit.value;
}

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

// Every reported figure of two results, bit for bit (not the timings).
void ExpectSameFigures(const AnalysisResult& x, const AnalysisResult& y) {
    EXPECT_EQ(x.rays, y.rays);
    const Estimate* ex[] = {
        &x.fractions.rod,      &x.fractions.lamp,           &x.fractions.wall,
        &x.fractions.caps,     &x.fractions.escaped,        &x.fractions.limit,
        &x.dielectric.reached, &x.dielectric.absorbedShare, &x.dielectric.meanPath};
    const Estimate* ey[] = {
        &y.fractions.rod,      &y.fractions.lamp,           &y.fractions.wall,
        &y.fractions.caps,     &y.fractions.escaped,        &y.fractions.limit,
        &y.dielectric.reached, &y.dielectric.absorbedShare, &y.dielectric.meanPath};
    for (std::size_t i = 0; i < std::size(ex); ++i) {
        EXPECT_TRUE(SameBits(ex[i]->value, ey[i]->value)) << "figure " << i;
        EXPECT_TRUE(SameBits(ex[i]->halfWidth, ey[i]->halfWidth)) << "figure " << i;
    }
    EXPECT_TRUE(SameBits(x.rodMap.map, y.rodMap.map));
    EXPECT_TRUE(SameBits(x.rodMap.radialProfile, y.rodMap.radialProfile));
    EXPECT_TRUE(SameBits(x.rodMap.arrival, y.rodMap.arrival));
    EXPECT_TRUE(SameBits(x.uniformity.cv, y.uniformity.cv));
    EXPECT_TRUE(SameBits(x.uniformity.maxOverMean, y.uniformity.maxOverMean));
    EXPECT_TRUE(SameBits(x.uniformity.minOverMean, y.uniformity.minOverMean));
}

// --- physics --------------------------------------------------------------------------

// A nearly point-like lamp at the right focus and a black rod at the left one, end caps
// that reflect everything. From a focus a share d = asin(r2 / 2c) / pi of the directions in
// the plane meets the rod directly; every other ray meets the wall once and is reflected
// through the other focus into the rod: the rod takes d + R (1 - d). The lamp's radius,
// 0.0011 a, bends this by about r1 / c; the tolerance allows that.
TEST(Analyse, PointLampAtFocusFeedsRodAfterOneReflection) {
    struct Case {
        const char* name;
        double wallRefl;
        Emission emission;
    };
    const Case rows[] = {
        {"R 0.7, Lambert", 0.7, Emission::Lambert},
        {"R 0.3, Lambert", 0.3, Emission::Lambert},
        {"R 0.7, isotropic", 0.7, Emission::Isotropic},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const double a = 10.71;
        const CavityState s = Cavity(a, 9.471, 0.0011 * a, 2.5, 23, row.wallRefl, 1);
        const AnalysisResult r = Analyse(s, false, Options(100'000, RodModel::Black, row.emission));
        const double d = std::asin(2.5 / (2 * s.FocalHalf)) / std::numbers::pi;
        const double expected = d + row.wallRefl * (1 - d);
        const double lampSize = s.SourceRadius / s.FocalHalf;
        EXPECT_NEAR(r.fractions.rod.value, expected, 4 * StandardError(r.fractions.rod) + lampSize);
        EXPECT_NEAR(r.fractions.wall.value, (1 - row.wallRefl) * (1 - d),
                    4 * StandardError(r.fractions.wall) + lampSize);
        EXPECT_EQ(r.fractions.caps.value, 0);
    }
}

// The end caps in the same set-up, with lossy caps: each ray reaches the rod straight from
// the focus or after one wall reflection, over an in-plane path P that depends only on its
// in-plane angle beta (2c cos beta - sqrt(r2^2 - (2c sin beta)^2) straight, 2a - r2 by the
// wall), and rises |dz| P / rho on the way. From a height uniform over the cavity it crosses
// the caps m = floor(rise / h) times, once more with probability frac(rise / h). The expected
// rod fraction over beta and the Lambertian elevations is integrated here by an independent
// sampling of that model; the lamp's size (0.0011 a) is within the tolerance.
TEST(Analyse, EndCapsAbsorbAsTheyFoldThePath) {
    const double a = 10.71;
    const double h = 10;
    const double wallRefl = 0.9;
    const double endRefl = 0.8;
    const CavityState s = Cavity(a, 9.471, 0.0011 * a, 2.5, h, wallRefl, endRefl);
    const double c = s.FocalHalf;
    const double r2 = s.TargetRadius;

    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> unit(0, 1);
    const int samples = 400'000;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
        const double beta = 2 * std::numbers::pi * unit(rng);
        const double across = 2 * c * std::sin(beta);
        const bool direct = std::cos(beta) > 0 && std::fabs(across) < r2;
        const double path =
            direct ? 2 * c * std::cos(beta) - std::sqrt(r2 * r2 - across * across) : 2 * a - r2;
        const double cosTheta = std::sqrt(unit(rng)); // Lambert about the lamp's normal
        const double sinTheta = std::sqrt(1 - cosTheta * cosTheta);
        const double dz = sinTheta * std::sin(2 * std::numbers::pi * unit(rng));
        const double rise = std::fabs(dz) * path / std::sqrt(1 - dz * dz);
        const double folds = std::floor(rise / h);
        const double more = rise / h - folds;
        const double keep = std::pow(endRefl, folds) * ((1 - more) + more * endRefl);
        sum += (direct ? 1 : wallRefl) * keep;
    }
    const double expected = sum / samples;
    const double modelError = 4 * 0.5 / std::sqrt(samples); // the spread of keep is below 0.5

    const AnalysisResult r = Analyse(s, false, Options(100'000));
    EXPECT_NEAR(r.fractions.rod.value, expected,
                4 * StandardError(r.fractions.rod) + modelError + s.SourceRadius / c);
    EXPECT_NEAR(r.fractions.caps.value + r.fractions.wall.value, 1 - expected,
                4 * StandardError(r.fractions.rod) + modelError + s.SourceRadius / c);
}

// End caps that reflect everything change neither the path in the plane nor the angles at
// the rod, only the height: the figures are the same, bit for bit, for any height, however
// many reflections a flat cavity takes.
TEST(Analyse, LosslessEndCapsMakeTheHeightIrrelevant) {
    for (const RodModel rod : {RodModel::Black, RodModel::Dielectric}) {
        SCOPED_TRACE(rod == RodModel::Black ? "black" : "dielectric");
        const AnalysisResult tall =
            Analyse(Cavity(10.71, 9.471, 2, 2.5, 23, 0.9, 1), false, Options(20'000, rod));
        for (double h : {0.01, 1e6}) {
            SCOPED_TRACE(testing::Message() << "h " << h);
            const AnalysisResult r =
                Analyse(Cavity(10.71, 9.471, 2, 2.5, h, 0.9, 1), false, Options(20'000, rod));
            ExpectSameFigures(r, tall);
            EXPECT_EQ(r.fractions.limit.value, 0);
        }
    }
}

// Between two black cylinders in a cavity of mirrors, what a Lambertian lamp of radius r1
// sends to a rod of radius r2, times r1, equals what the reverse sends back, times r2
// (reciprocity: A1 F12 = A2 F21). The reverse cavity swaps the radii and mirrors the shifts
// (the lamp where the rod was, and the other way round); the relation holds for any wall,
// shifts and wall losses.
TEST(Analyse, ReciprocityBetweenLampAndRod) {
    struct Case {
        const char* name;
        bool oval;
        double r1, r2, d1, d2, wallRefl;
    };
    const Case rows[] = {
        {"ellipse, at the foci", false, 1.0, 2.5, 0, 0, 1},
        {"oval, at the foci", true, 1.0, 2.5, 0, 0, 1},
        {"ellipse, both shifted", false, 0.8, 1.6, -0.7, 0.9, 1},
        {"oval, shifted, lossy wall", true, 1.5, 0.6, 0.4, -0.3, 0.8},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState forward = Cavity(10.71, 9.471, row.r1, row.r2, 23, row.wallRefl, 1);
        forward.SourceShift = row.d1;
        forward.TargetShift = row.d2;
        CavityState backward = forward;
        backward.SourceRadius = row.r2;
        backward.TargetRadius = row.r1;
        backward.SourceShift = -row.d2;
        backward.TargetShift = -row.d1;
        const AnalysisResult f = Analyse(forward, row.oval, Options(60'000));
        const AnalysisResult b = Analyse(backward, row.oval, Options(60'000));
        const double lhs = row.r1 * f.fractions.rod.value;
        const double rhs = row.r2 * b.fractions.rod.value;
        const double tolerance = 4 * std::hypot(row.r1 * StandardError(f.fractions.rod),
                                                row.r2 * StandardError(b.fractions.rod));
        EXPECT_NEAR(lhs, rhs, tolerance);
        EXPECT_LT(f.fractions.limit.value, 1e-3);
    }
}

// A dielectric rod of index 1 refracts and reflects nothing; with a huge absorption it is a
// black rod. With no absorption it takes nothing, and its map stays empty.
TEST(Analyse, DielectricRodLimits) {
    const CavityState s = DefaultCavity();
    const AnalysisResult black = Analyse(s, false, Options(50'000));

    AnalysisOptions clear = Options(50'000, RodModel::Dielectric);
    clear.rodIndex = 1;
    clear.rodAbsorption = 1e6;
    const AnalysisResult dark = Analyse(s, false, clear);
    const Estimate PowerFractions::*fates[] = {&PowerFractions::rod, &PowerFractions::lamp,
                                               &PowerFractions::wall, &PowerFractions::caps};
    for (const auto fate : fates) {
        EXPECT_NEAR((dark.fractions.*fate).value, (black.fractions.*fate).value,
                    FourSigma(dark.fractions.*fate, black.fractions.*fate));
    }
    EXPECT_NEAR(dark.dielectric.absorbedShare.value, 1, 1e-4);
    EXPECT_LT(dark.dielectric.meanPath.value, 1e-5); // absorbed right at the surface

    clear.rodAbsorption = 0;
    clear.rodIndex = 1.82;
    const AnalysisResult transparent = Analyse(s, false, clear);
    EXPECT_EQ(transparent.fractions.rod.value, 0);
    EXPECT_GT(transparent.dielectric.reached.value, 0.3);
    for (double v : transparent.rodMap.map) {
        ASSERT_EQ(v, 0);
    }
}

// Light refracted into a cylinder of index n passes within r2 / n of its axis (the angular
// momentum about the axis shrinks by n while the in-plane speed does not fall), and grazing
// light comes close to that bound.
TEST(WalkRay, RefractedRaysPassWithinRadiusOverIndex) {
    class Closest : public RodEntryObserver {
      public:
        Closest(double rodX) : rodX_(rodX) {}
        void Entered(const Vec3& p, const Vec3& d) override {
            const double moment = std::fabs((p.x - rodX_) * d.y - p.y * d.x);
            widest = std::max(widest, moment / std::hypot(d.x, d.y));
            ++entries;
        }
        double widest = 0;
        long entries = 0;

      private:
        double rodX_;
    };
    for (double n : {1.2, 1.82, 3.0}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        AnalysisOptions o = Options(1, RodModel::Dielectric);
        o.rodIndex = n;
        o.rodAbsorption = 0.05;
        const TracedScene scene = TraceScene(ClassicScene(DefaultCavity(), false, o));
        const RodSpec& rod = scene.scene.rods[0];
        RodDeposits deposits(rod.x, rod.y, rod.radius, scene.scene.height, 64, 20, 72);
        Closest closest(rod.x);
        RayOutcome outcome;
        for (int i = 0; i < 20'000; ++i) {
            RandomStream random(7, static_cast<std::uint64_t>(i));
            WalkRay(scene, random, outcome, {&deposits, 1}, &closest);
        }
        const double bound = rod.radius / n;
        EXPECT_GT(closest.entries, 5'000);
        EXPECT_LE(closest.widest, bound * (1 + 1e-12));
        EXPECT_GT(closest.widest, 0.98 * bound);
    }
}

// Lengths in another unit give the same fractions: nothing in the tracer depends on an
// absolute length. The same seed draws the same numbers, so the figures agree to within the
// odd ray that rounding sends the other way.
TEST(Analyse, FiguresDoNotDependOnTheUnitOfLength) {
    const CavityState unit = DefaultCavity();
    AnalysisOptions o = Options(20'000, RodModel::Dielectric);
    const AnalysisResult reference = Analyse(unit, false, o);
    for (double scale : {1e-9, 1e-3, 1e4, 1e12}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const CavityState s =
            Cavity(10.71 * scale, 9.471 * scale, 2 * scale, 2.5 * scale, 23 * scale);
        AnalysisOptions scaled = o;
        scaled.rodAbsorption = o.rodAbsorption / scale;
        const AnalysisResult r = Analyse(s, false, scaled);
        EXPECT_NEAR(r.fractions.rod.value, reference.fractions.rod.value, 1e-3);
        EXPECT_NEAR(r.fractions.lamp.value, reference.fractions.lamp.value, 1e-3);
        EXPECT_NEAR(r.fractions.caps.value, reference.fractions.caps.value, 1e-3);
        EXPECT_NEAR(r.dielectric.meanPath.value / scale, reference.dielectric.meanPath.value,
                    1e-3 * reference.dielectric.meanPath.value);
    }
}

// The watts per volume and the thermal lens read the classic cavity's unit: the same cavity in
// cm, m or inches (lengths over the unit's mm, alpha per that unit) gives the same W/cm^3 and
// focal lengths as in mm, to within the odd ray that rounding sends the other way.
TEST(Analyse, WattsPerVolumeAndLensReadTheUnit) {
    AnalysisOptions o = Options(20'000, RodModel::Dielectric);
    o.lampPowerW = 1500;
    o.radiativeEfficiency = 0.5;
    o.heatFraction = 0.3;
    const AnalysisResult mm = Analyse(DefaultCavity(), false, o);
    ASSERT_TRUE(mm.power && mm.thermal[0] && mm.thermal[0]->radial);
    const std::pair<LengthUnit, double> units[] = {
        {LengthUnit::Cm, 10}, {LengthUnit::M, 1000}, {LengthUnit::In, 25.4}};
    for (const auto& [unit, perUnit] : units) {
        SCOPED_TRACE(UnitName(unit));
        const double s = 1 / perUnit;
        AnalysisOptions given = o;
        given.unit = unit;
        given.rodAbsorption = o.rodAbsorption * perUnit;
        const AnalysisResult r =
            Analyse(Cavity(10.71 * s, 9.471 * s, 2 * s, 2.5 * s, 23 * s), false, given);
        ASSERT_TRUE(r.power && r.thermal[0] && r.thermal[0]->radial);
        EXPECT_EQ(r.unit, unit);
        const double density = mm.power->rodsDensityWPerCm3[0];
        EXPECT_NEAR(r.power->rodsDensityWPerCm3[0], density, 1e-3 * density);
        for (auto lens : {&RodThermal::radial, &RodThermal::tangential}) {
            const double focal = (*mm.thermal[0].*lens)->fit.FocalCm();
            EXPECT_NEAR((*r.thermal[0].*lens)->fit.FocalCm(), focal, 1e-3 * std::fabs(focal));
        }
    }
}

// The map's max/mean and min/mean are the extremes of the cells' means on a grid fixed before
// the run, so more rays estimate the same figures more closely: at 200k, 1M and 4M rays they
// agree within their combined half-widths, and at 4M rays the half-widths are within 1%.
TEST(Analyse, ExtremesConvergeAsTheRaysGrow) {
    AnalysisOptions o = Options(0, RodModel::Dielectric);
    o.threads = 2;
    std::vector<Uniformity> runs;
    for (long long rays : {200'000LL, 1'000'000LL, 4'000'000LL}) {
        o.rays = rays;
        runs.push_back(Analyse(DefaultCavity(), false, o).uniformity);
        EXPECT_EQ(runs.back().extremesGrid, kExtremesGrid);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "runs " << i << " and " << j);
            const Uniformity& x = runs[i];
            const Uniformity& y = runs[j];
            EXPECT_NEAR(x.maxOverMean, y.maxOverMean, std::hypot(x.maxHalfWidth, y.maxHalfWidth));
            EXPECT_NEAR(x.minOverMean, y.minOverMean, std::hypot(x.minHalfWidth, y.minHalfWidth));
        }
    }
    const Uniformity& most = runs.back();
    EXPECT_LE(most.maxHalfWidth, 0.01 * most.maxOverMean);
    EXPECT_LE(most.minHalfWidth, 0.01 * most.minOverMean);
    EXPECT_GT(most.minHalfWidth, 0);
}

// A rod that absorbs within a hair of its surface puts everything in the outermost ring.
TEST(Analyse, SurfaceAbsorptionFillsTheOutermostRing) {
    AnalysisOptions o = Options(10'000, RodModel::Dielectric);
    o.rodAbsorption = 1e4;
    const AnalysisResult r = Analyse(DefaultCavity(), false, o);
    const std::vector<double>& rings = r.rodMap.radialProfile;
    ASSERT_EQ(rings.size(), 20U);
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        EXPECT_EQ(rings[k], 0) << "ring " << k;
    }
    // the outer ring holds (2 x 19 + 1) / 400 of the disk's area and all the power
    EXPECT_NEAR(rings.back(), 400.0 / 39, 1e-9);
}

// The cavity is symmetric about the major axis, and so are the map and the arrival: bands of
// eight rows mirror each other, and so do sectors of nine arrival bins. Each band and sector
// holds thousands of deposits, so 12% is more than four standard errors of the difference.
TEST(Analyse, MapAndArrivalAreMirrorSymmetric) {
    AnalysisOptions o = Options(100'000, RodModel::Dielectric);
    o.rodAbsorption = 0.3;
    const AnalysisResult r = Analyse(DefaultCavity(), false, o);
    const int n = r.rodMap.gridSize;
    ASSERT_EQ(n, 64);
    auto band = [&](int firstRow) {
        double power = 0;
        for (int row = firstRow; row < firstRow + 8; ++row) {
            for (int column = 0; column < n; ++column) {
                const std::size_t i = static_cast<std::size_t>(row) * n + column;
                power += r.rodMap.map[i] * r.rodMap.cellInDisk[i];
            }
        }
        return power;
    };
    for (int firstRow = 0; firstRow < n / 2; firstRow += 8) {
        const double upper = band(firstRow);
        const double lower = band(n - 8 - firstRow);
        EXPECT_NEAR(upper, lower, 0.12 * (upper + lower) / 2) << "rows from " << firstRow;
    }

    const std::vector<double>& bins = r.rodMap.arrival;
    ASSERT_EQ(bins.size(), 72U);
    for (int sector = 0; sector < 4; ++sector) {
        double upper = 0;
        double lower = 0;
        for (int k = 9 * sector; k < 9 * sector + 9; ++k) {
            upper += bins[k];
            lower += bins[71 - k];
        }
        EXPECT_NEAR(upper, lower, 0.12 * (upper + lower) / 2) << "sector " << sector;
    }
}

// --- bookkeeping ----------------------------------------------------------------------

// Every emitted watt ends in exactly one of the six fates, for any accepted cavity and any
// options; light that escapes needs the aperture; the rod never takes more than reaches it.
TEST(Analyse, FatesAddUpOnRandomCavities) {
    const unsigned seed = 2718;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 30; ++i) {
        CavityState s = testcav::RandomAcceptedCavity(rng);
        s.CavityHeight = s.SemiMajor * std::exp(std::log(0.01) + unit(rng) * std::log(1e4));
        const bool oval = unit(rng) < 0.5;
        AnalysisOptions o = Options(3000, unit(rng) < 0.5 ? RodModel::Black : RodModel::Dielectric,
                                    unit(rng) < 0.5 ? Emission::Lambert : Emission::Isotropic);
        o.rodIndex = 1 + 2 * unit(rng);
        o.rodAbsorption = std::exp(std::log(1e-3) + unit(rng) * std::log(1e6)) / s.SemiMajor;
        o.seed = rng();
        SCOPED_TRACE(testing::Message()
                     << "cavity " << i << ": a " << s.SemiMajor << " b " << s.SemiMinor << " r1 "
                     << s.SourceRadius << " r2 " << s.TargetRadius << " d1 " << s.SourceShift
                     << " d2 " << s.TargetShift << " h " << s.CavityHeight << " cutoff "
                     << s.CutoffOn << " oval " << oval << " dielectric "
                     << (o.rod == RodModel::Dielectric) << " n " << o.rodIndex << " alpha "
                     << o.rodAbsorption);
        const AnalysisResult r = Analyse(s, oval, o);
        EXPECT_NEAR(SumOfFractions(r.fractions), 1, 1e-12);
        const Estimate* fates[] = {&r.fractions.rod,  &r.fractions.lamp,    &r.fractions.wall,
                                   &r.fractions.caps, &r.fractions.escaped, &r.fractions.limit};
        for (const Estimate* e : fates) {
            EXPECT_GE(e->value, 0);
            EXPECT_GE(e->halfWidth, 0);
        }
        if (!s.CutoffOn) {
            EXPECT_EQ(r.fractions.escaped.value, 0);
        }
        EXPECT_LT(r.fractions.limit.value, 0.01);
        if (o.rod == RodModel::Dielectric) {
            EXPECT_LE(r.fractions.rod.value, r.dielectric.reached.value * (1 + 1e-12));
        }
    }
}

// With the aperture open, light leaves through it, and the rod gets less.
TEST(Analyse, CutoffLetsLightEscape) {
    CavityState s = DefaultCavity();
    const AnalysisResult closed = Analyse(s, false, Options(30'000, RodModel::Dielectric));
    s.CutoffOn = true;
    const AnalysisResult open = Analyse(s, false, Options(30'000, RodModel::Dielectric));
    EXPECT_EQ(closed.fractions.escaped.value, 0);
    EXPECT_GT(open.fractions.escaped.value, 0.1);
    EXPECT_LT(open.fractions.rod.value,
              closed.fractions.rod.value - FourSigma(open.fractions.rod, closed.fractions.rod));
}

// --- reproducibility and control ------------------------------------------------------

TEST(Analyse, SameSeedSameFiguresOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        RodModel rod;
        bool cutoff;
        std::optional<double> error;
    };
    const Case rows[] = {
        {"black", RodModel::Black, false, std::nullopt},
        {"dielectric, cutoff", RodModel::Dielectric, true, std::nullopt},
        {"dielectric, target error", RodModel::Dielectric, false, 0.004},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        CavityState s = DefaultCavity();
        s.CutoffOn = row.cutoff;
        AnalysisOptions o = Options(40'000 + 123, row.rod); // a last block that is not full
        o.targetError = row.error;
        o.seed = 99;
        const AnalysisResult one = Analyse(s, false, o);
        o.threads = 2;
        const AnalysisResult two = Analyse(s, false, o);
        o.threads = 3;
        const AnalysisResult three = Analyse(s, false, o);
        ExpectSameFigures(one, two);
        ExpectSameFigures(one, three);
        EXPECT_EQ(two.threads, 2);
    }
}

TEST(Analyse, OtherSeedOtherFigures) {
    AnalysisOptions o = Options(5000);
    const AnalysisResult first = Analyse(DefaultCavity(), false, o);
    o.seed = 2;
    const AnalysisResult second = Analyse(DefaultCavity(), false, o);
    EXPECT_NE(first.fractions.rod.value, second.fractions.rod.value);
    EXPECT_NEAR(first.fractions.rod.value, second.fractions.rod.value,
                FourSigma(first.fractions.rod, second.fractions.rod));
}

TEST(Analyse, TargetErrorStopsAtACheckpoint) {
    AnalysisOptions o = Options(0);
    o.targetError = 0.003;
    std::vector<long long> seen;
    const AnalysisResult r = Analyse(DefaultCavity(), false, o, [&](const AnalysisProgress& p) {
        seen.push_back(p.raysTraced);
        EXPECT_GE(p.raysPlanned, p.raysTraced);
    });
    EXPECT_TRUE(r.targetReached);
    EXPECT_LE(r.fractions.rod.halfWidth, 0.003);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), r.rays);
    EXPECT_EQ(seen.front(), 16 * kBlockRays);
    if (seen.size() > 1) {
        EXPECT_EQ(seen[1], 32 * kBlockRays);
    }

    // a cap below what the target needs: the run stops there and says so
    o.targetError = 1e-5;
    o.maxRays = 20'000;
    const AnalysisResult capped = Analyse(DefaultCavity(), false, o);
    EXPECT_FALSE(capped.targetReached);
    EXPECT_EQ(capped.rays, 20'000);
}

TEST(Analyse, CancelStopsBetweenBlocks) {
    std::atomic<bool> cancel{false};
    AnalysisOptions o = Options(10'000'000);
    o.threads = 2;
    const AnalysisResult r = Analyse(
        DefaultCavity(), false, o, [&](const AnalysisProgress&) { cancel = true; }, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GE(r.rays, 16 * kBlockRays); // the first group of blocks ran before the flag
    EXPECT_LT(r.rays, 40 * kBlockRays);
    EXPECT_NEAR(SumOfFractions(r.fractions), 1, 1e-12);

    const AnalysisResult before = Analyse(DefaultCavity(), false, o, {}, &cancel);
    EXPECT_TRUE(before.cancelled);
    EXPECT_EQ(before.rays, 0);
}

TEST(Analyse, RefusesBadOptionsAndCavities) {
    struct Case {
        const char* name;
        void (*change)(AnalysisOptions&);
    };
    const Case rows[] = {
        {"index below 1", [](AnalysisOptions& o) { o.rodIndex = 0.99; }},
        {"index not a number", [](AnalysisOptions& o) { o.rodIndex = std::nan(""); }},
        {"negative absorption", [](AnalysisOptions& o) { o.rodAbsorption = -0.1; }},
        {"infinite absorption", [](AnalysisOptions& o) { o.rodAbsorption = INFINITY; }},
        {"no rays", [](AnalysisOptions& o) { o.rays = 0; }},
        {"target error 0", [](AnalysisOptions& o) { o.targetError = 0.0; }},
        {"negative target error", [](AnalysisOptions& o) { o.targetError = -1e-3; }},
        {"target error of a whole share", [](AnalysisOptions& o) { o.targetError = 1.0; }},
        {"target error above a share", [](AnalysisOptions& o) { o.targetError = 2.0; }},
        {"target error not a number", [](AnalysisOptions& o) { o.targetError = std::nan(""); }},
        {"negative threads", [](AnalysisOptions& o) { o.threads = -1; }},
        {"map too small", [](AnalysisOptions& o) { o.mapSize = 4; }},
        {"no extremes' grid", [](AnalysisOptions& o) { o.extremesGrid = 0; }},
        {"extremes' grid finer than the map", [](AnalysisOptions& o) { o.extremesGrid = 65; }},
        {"no extremes' angles", [](AnalysisOptions& o) { o.extremesBins = 0; }},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisOptions o;
        row.change(o);
        const std::string problem = OptionsProblem(o);
        EXPECT_FALSE(problem.empty());
        EXPECT_THROW(Analyse(DefaultCavity(), false, o), std::invalid_argument);
    }
    EXPECT_EQ(OptionsProblem(AnalysisOptions{}), "");

    CavityState tooLarge = DefaultCavity();
    tooLarge.SourceRadius = 5.8;
    EXPECT_NE(CavityProblem(tooLarge), "");
    EXPECT_THROW(Analyse(tooLarge, false, Options(10)), std::invalid_argument);
    CavityState flat = DefaultCavity();
    flat.CavityHeight = 0;
    EXPECT_NE(CavityProblem(flat), "");
    EXPECT_EQ(CavityProblem(DefaultCavity()), "");
}

} // namespace
