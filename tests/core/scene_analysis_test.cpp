// The analysis of any scene against closed forms and symmetries, the classic cavity as a
// scene, and common random numbers between two designs.
//
// Statistical checks use fixed seeds and allow a few standard errors (the 95% half-width is
// 1.96 standard errors), so they pass or fail the same way on every run.
#include "analysis/analysis.h"
#include "analysis/classic_scene.h"
#include "analysis/ray_walk.h"
#include "scene/scene_file.h"
#include "tests/support/cavities.h"
#include "tests/support/estimates.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

using namespace testscene;
using testest::FourSigma;
using testest::StandardError;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long kRays = 60'000; // the sanitizers slow the tracer down tenfold
#else
constexpr long long kRays = 400'000;
#endif

AnalysisResult Trace(const Scene& scene, long long rays = kRays, std::uint64_t seed = 11) {
    AnalysisOptions o;
    o.rays = rays;
    o.seed = seed;
    return AnalyseScene(scene, o);
}

double SumOfFractions(const PowerFractions& f) {
    return f.rod.value + f.lamp.value + f.wall.value + f.caps.value + f.tubes.value +
           f.escaped.value + f.limit.value;
}

// The view factor from a cylinder of radius r1 to a parallel one of radius r2 whose axis is s
// away, both infinitely long (crossed strings).
double CylinderViewFactor(double r1, double r2, double s) {
    const double R = r2 / r1;
    const double S = s / r1;
    return (std::numbers::pi + std::sqrt(S * S - (R + 1) * (R + 1)) -
            std::sqrt(S * S - (R - 1) * (R - 1)) + (R - 1) * std::acos((R - 1) / S) -
            (R + 1) * std::acos((R + 1) / S)) /
           (2 * std::numbers::pi);
}

// A black wall and lossless caps leave only the direct exchange between two infinitely long
// cylinders: the rod's share is the view factor.
TEST(SceneAnalysis, BlackWallGivesTheViewFactorBetweenCylinders) {
    const Scene scene = DefaultScene(0, 1);
    const double expected = CylinderViewFactor(2, 2.5, 2 * FocalHalf());
    EXPECT_NEAR(expected, 0.081021, 5e-7);
    const AnalysisResult r = Trace(scene);
    EXPECT_NEAR(r.fractions.rod.value, expected, 4 * StandardError(r.fractions.rod));
    EXPECT_NEAR(r.paths[0].value, r.fractions.rod.value, 1e-15);
    EXPECT_EQ(r.fractions.caps.value, 0);
    EXPECT_NEAR(SumOfFractions(r.fractions), 1, 1e-12);
}

// A point-like lamp at one focus: the direct share d reaches the rod at the other focus, and
// every ray the wall reflects passes through that focus, so the rod takes d + R (1 - d).
TEST(SceneAnalysis, PointLikeLampAtAFocusFeedsTheRod) {
    for (double wall : {0.5, 0.9}) {
        SCOPED_TRACE(testing::Message() << "wall " << wall);
        Scene scene = DefaultScene(wall, 1);
        scene.lamps[0].radius = 1e-6;
        const double d = std::asin(2.5 / (2 * FocalHalf())) / std::numbers::pi;
        const AnalysisResult r = Trace(scene);
        EXPECT_NEAR(r.paths[0].value, d, 4 * StandardError(r.paths[0]));
        EXPECT_NEAR(r.fractions.rod.value, d + wall * (1 - d), 4 * StandardError(r.fractions.rod));
    }
}

// A polygon of 4,096 vertices on the default ellipse differs from it by less than a
// millionth of its size: the figures agree within their errors.
TEST(SceneAnalysis, FinePolygonOnTheEllipseGivesTheEllipsesFigures) {
    const Scene ellipse = DefaultScene();
    Scene polygon = ellipse;
    polygon.wall.shape = WallShape::Polygon;
    const int n = 4096;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * std::numbers::pi * k / n;
        polygon.wall.points.push_back({kA * std::cos(t), kB * std::sin(t)});
    }
    const AnalysisResult e = Trace(ellipse);
    const AnalysisResult p = Trace(polygon, kRays, 12);
    for (auto fraction : {&PowerFractions::rod, &PowerFractions::lamp, &PowerFractions::wall,
                          &PowerFractions::caps}) {
        EXPECT_NEAR((p.fractions.*fraction).value, (e.fractions.*fraction).value,
                    FourSigma(p.fractions.*fraction, e.fractions.*fraction));
    }
}

// Mirror-symmetric scenes give mirror-symmetric shares.
TEST(SceneAnalysis, SymmetricBodiesTakeEqualShares) {
    const double c = FocalHalf();
    // two equal lamps at the outer foci of a double ellipse, the rod at the shared focus
    Scene two = DefaultScene();
    two.wall.shape = WallShape::DoubleEllipse;
    two.lamps = {Lamp(-2 * c, 0, 2), Lamp(2 * c, 0, 2)};
    two.rods = {Rod(0, 0, 2.5)};
    const AnalysisResult lamps = Trace(two);
    ASSERT_EQ(lamps.bodies.lamps.size(), 2U);
    EXPECT_NEAR(lamps.bodies.lamps[0].value, lamps.bodies.lamps[1].value,
                FourSigma(lamps.bodies.lamps[0], lamps.bodies.lamps[1]));
    EXPECT_NEAR(lamps.bodies.lamps[0].value + lamps.bodies.lamps[1].value,
                lamps.fractions.lamp.value, 1e-12);

    // one lamp on the axis, two equal rods placed symmetrically about it
    Scene rods = DefaultScene();
    rods.lamps = {Lamp(0, 0, 1.5)};
    rods.rods = {Rod(-6, 0, 2, RodModel::Dielectric), Rod(6, 0, 2, RodModel::Dielectric)};
    const AnalysisResult r = Trace(rods);
    ASSERT_EQ(r.bodies.rods.size(), 2U);
    EXPECT_NEAR(r.bodies.rods[0].value, r.bodies.rods[1].value,
                FourSigma(r.bodies.rods[0], r.bodies.rods[1]));
    EXPECT_NEAR(r.bodies.rods[0].value + r.bodies.rods[1].value, r.fractions.rod.value, 1e-12);
    EXPECT_NEAR(SumOfFractions(r.fractions), 1, 1e-12);
}

// The paths split the rod's share; a fate that cannot happen is exactly 0, one that can but
// had no event is flagged for its upper bound.
TEST(SceneAnalysis, PathsSumToTheRodsShareAndImpossibleFatesAreZero) {
    const AnalysisResult r = Trace(DefaultScene(), 50'000);
    EXPECT_NEAR(r.paths[0].value + r.paths[1].value + r.paths[2].value + r.paths[3].value,
                r.fractions.rod.value, 1e-12);
    EXPECT_GE(r.firstArrival.value, r.fractions.rod.value - 1e-12); // a black rod: equal
    EXPECT_EQ(r.fractions.escaped.value, 0);
    EXPECT_FALSE(r.possible[kEscaped]);
    EXPECT_TRUE(r.possible[kLimit]);
    EXPECT_DOUBLE_EQ(UpperBound95(r.rays), 3.0 / 50'000);
}

// One random stream per ray: a scene's figures are the same bits on any number of threads.
TEST(SceneAnalysis, SameFiguresOnAnyNumberOfThreads) {
    Scene s = DefaultScene();
    s.wall.shape = WallShape::DoubleEllipse;
    s.wall.diffuse = 0.3;
    s.lamps = {Lamp(-2 * FocalHalf(), 0, 2), Lamp(2 * FocalHalf(), 0, 2, Emission::Isotropic)};
    s.rods = {Rod(0, 0, 2.5, RodModel::Dielectric)};
    AnalysisOptions o;
    o.rays = 30'000;
    o.threads = 1;
    const AnalysisResult one = AnalyseScene(s, o);
    o.threads = 3;
    const AnalysisResult three = AnalyseScene(s, o);
    EXPECT_EQ(one.fractions.rod.value, three.fractions.rod.value);
    EXPECT_EQ(one.fractions.rod.halfWidth, three.fractions.rod.halfWidth);
    EXPECT_EQ(one.bodies.lamps[1].value, three.bodies.lamps[1].value);
    EXPECT_EQ(one.paths[2].value, three.paths[2].value);
    EXPECT_EQ(one.rodMap.map, three.rodMap.map);
}

// The classic cavity, its scene written and read back, and the scene traced: the same figures
// to the last bit, over both rod models, both emissions, Cutoff and Oval.
struct ClassicCase {
    const char* name;
    RodModel rod;
    Emission emission;
    bool cutoff;
    bool oval;
    double d1;
    double d2;
};

class ClassicEquivalence : public testing::TestWithParam<ClassicCase> {};

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST_P(ClassicEquivalence, SceneFileGivesTheClassicFigures) {
    const ClassicCase& c = GetParam();
    CavityState s = testcav::DefaultCavity();
    s.CutoffOn = c.cutoff;
    s.SourceShift = c.d1;
    s.TargetShift = c.d2;
    AnalysisOptions o;
    o.rays = 20'000;
    o.rod = c.rod;
    o.emission = c.emission;
    const AnalysisResult classic = Analyse(s, c.oval, o);
    const SceneReading read = ParseScene(SceneJson(ClassicScene(s, c.oval, o)));
    ASSERT_TRUE(read.scene) << JoinedMessages(read.problems);
    const AnalysisResult scene = AnalyseScene(*read.scene, o);
    const Estimate* x[] = {&classic.fractions.rod,     &classic.fractions.lamp,
                           &classic.fractions.wall,    &classic.fractions.caps,
                           &classic.fractions.escaped, &classic.dielectric.reached,
                           &classic.firstArrival};
    const Estimate* y[] = {&scene.fractions.rod,     &scene.fractions.lamp,
                           &scene.fractions.wall,    &scene.fractions.caps,
                           &scene.fractions.escaped, &scene.dielectric.reached,
                           &scene.firstArrival};
    for (std::size_t i = 0; i < std::size(x); ++i) {
        EXPECT_TRUE(SameBits(x[i]->value, y[i]->value)) << "figure " << i;
        EXPECT_TRUE(SameBits(x[i]->halfWidth, y[i]->halfWidth)) << "figure " << i;
    }
    EXPECT_EQ(classic.rodMap.map, scene.rodMap.map);
    EXPECT_EQ(classic.rodMap.arrival, scene.rodMap.arrival);
}

INSTANTIATE_TEST_SUITE_P(
    Cavities, ClassicEquivalence,
    testing::Values(
        ClassicCase{"black", RodModel::Black, Emission::Lambert, false, false, 0, 0},
        ClassicCase{"dielectric", RodModel::Dielectric, Emission::Lambert, false, false, 0, 0},
        ClassicCase{"isotropic", RodModel::Dielectric, Emission::Isotropic, false, false, 0, 0},
        ClassicCase{"cutoff", RodModel::Dielectric, Emission::Lambert, true, false, 0, 0},
        ClassicCase{"oval", RodModel::Black, Emission::Isotropic, false, true, 0, 0},
        ClassicCase{"oval_cutoff_shifted", RodModel::Dielectric, Emission::Lambert, true, true, 0.4,
                    -0.3}),
    [](const testing::TestParamInfo<ClassicCase>& info) { return info.param.name; });

// One random stream per ray: two designs that differ a little draw the same numbers for the
// same ray, so the spread of their difference is small for a dielectric rod as for a black
// one, although a dielectric rod's rays draw a number of times that depends on the design.
double SpreadOfDifference(RodModel model) {
    AnalysisOptions o;
    o.rod = model;
    CavityState s = testcav::DefaultCavity();
    const TracedScene first = TraceScene(ClassicScene(s, false, o));
    s.SemiMinor = 9.481;
    s.FocalHalf = std::sqrt(s.SemiMajor * s.SemiMajor - s.SemiMinor * s.SemiMinor);
    const TracedScene second = TraceScene(ClassicScene(s, false, o));
    const RodSpec& rod = first.scene.rods[0];
    RodDeposits deposits(rod.x, rod.y, rod.radius, first.scene.height, 8, 1, 1);
    RayOutcome x;
    RayOutcome y;
    double sum = 0;
    double sumSq = 0;
    const int rays = 100'000;
    for (int i = 0; i < rays; ++i) {
        RandomStream one(5, static_cast<std::uint64_t>(i));
        RandomStream two(5, static_cast<std::uint64_t>(i));
        WalkRay(first, one, x, {&deposits, 1});
        WalkRay(second, two, y, {&deposits, 1});
        const double d = x.part[kRod] - y.part[kRod];
        sum += d;
        sumSq += d * d;
    }
    const double mean = sum / rays;
    return std::sqrt(sumSq / rays - mean * mean);
}

TEST(CommonRandomNumbers, DielectricRodDiffersAsLittleAsABlackOne) {
    const double black = SpreadOfDifference(RodModel::Black);
    const double dielectric = SpreadOfDifference(RodModel::Dielectric);
    std::printf("spread of the per-ray difference, b 9.471 against 9.481: black %.4g, "
                "dielectric %.4g\n",
                black, dielectric);
    EXPECT_GT(black, 0);
    EXPECT_LT(dielectric, 2 * black);
}

// When nearly all the power ends on the wall, each ray's shares add up to 1 only up to
// rounding: the wall's share must still read at most 1, and every share at least 0.
TEST(SceneAnalysis, ASharesRoundingNeverTakesItAboveOne) {
    for (double wall : {0.3, 0.5, 0.7, 0.9, 0.123}) {
        Scene scene = DefaultScene(wall, 1);
        scene.lamps[0].transmission = 1;
        scene.rods[0].radius = 1e-9;
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << "wall " << wall << ", seed " << seed);
            const AnalysisResult r = Trace(scene, 3'000, seed);
            const Estimate* shares[] = {
                &r.fractions.rod,   &r.fractions.lamp,  &r.fractions.wall,
                &r.fractions.caps,  &r.fractions.tubes, &r.fractions.escaped,
                &r.fractions.limit, &r.bodies.rods[0],  &r.bodies.lamps[0]};
            for (const Estimate* e : shares) {
                EXPECT_GE(e->value, 0);
                EXPECT_LE(e->value, 1);
            }
            EXPECT_NEAR(r.fractions.wall.value, 1, 1e-9);
        }
    }
}

} // namespace
