// Flow tubes, diffuse walls, transparent and volume-emitting lamps and polished rod ends
// against exact physics: Kirchhoff's balance in a closed cavity, reciprocity of view factors
// (with the n^2 of a fill), invisible interfaces and total internal reflection at the ends.
//
// Fixed seeds; tolerances of a few standard errors (the 95% half-width is 1.96 of them).
#include "analysis/analysis.h"
#include "analysis/traced_scene.h"
#include "tests/support/estimates.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace testscene;
using testest::FourSigma;
using testest::StandardError;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long kRays = 40'000;
#else
constexpr long long kRays = 300'000;
#endif

AnalysisResult Trace(const Scene& scene, long long rays = kRays, std::uint64_t seed = 21) {
    AnalysisOptions o;
    o.rays = rays;
    o.seed = seed;
    return AnalyseScene(scene, o);
}

TubeSpec Tube(BodyKind around, int body, double inner, double outer, double glass,
              double fill) {
    TubeSpec t;
    t.around = around;
    t.body = body;
    t.inner = inner;
    t.outer = outer;
    t.glassIndex = glass;
    t.fillIndex = fill;
    return t;
}

// Kirchhoff: in a closed cavity whose wall and caps lose nothing, let every absorber (here
// three lamps, one of them half transparent, one in a water-filled tube) emit Lambertian power
// in proportion to its perimeter times its absorptance, times n^2 in a fill of index n. Then
// each absorbs what it emits, whatever share of the wall reflects diffusely.
class Kirchhoff : public testing::TestWithParam<double> {};

TEST_P(Kirchhoff, EveryAbsorberTakesWhatItEmits) {
    Scene s = DefaultScene(1, 1);
    s.wall.diffuse = GetParam();
    s.rods = {Rod(-5, 0, 1.5)}; // black: it emits nothing and must take nothing
    s.rods[0].model = RodModel::Black;
    s.lamps = {Lamp(5, 0, 2), Lamp(0, 5, 1), Lamp(0, -5, 1.2)};
    s.lamps[1].transmission = 0.5;
    s.tubes = {Tube(BodyKind::Lamp, 2, 1.5, 1.8, 1.46, 1.33)};
    const double weight[] = {2, 1 * 0.5, 1.2 * 1.33 * 1.33};
    // the rod absorbs too, so it is made nearly transparent to the balance: it must be an
    // emitter as well; instead it is kept out of the cavity's way
    s.rods[0].radius = 1e-9;
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        s.lamps[static_cast<std::size_t>(i)].power = weight[i];
        total += weight[i];
    }
    const AnalysisResult r = Trace(s);
    ASSERT_EQ(r.bodies.lamps.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        const Estimate& e = r.bodies.lamps[static_cast<std::size_t>(i)];
        EXPECT_NEAR(e.value, weight[i] / total, 4 * StandardError(e)) << "lamp " << i;
    }
    EXPECT_LT(r.fractions.limit.value, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(DiffuseShares, Kirchhoff, testing::Values(0.0, 0.5, 1.0));

// Reciprocity between two black bodies under a black wall: r1 F(1 -> 2) = r2 F(2 -> 1), and a
// fill of index n around the first body multiplies its side by n^2.
TEST(Reciprocity, ViewFactorsBetweenBlackBodies) {
    const double c = FocalHalf();
    for (double fill : {1.0, 1.33}) {
        SCOPED_TRACE(testing::Message() << "fill " << fill);
        Scene forward = DefaultScene(0, 1); // lamp of radius 2 at (c, 0) to rod 2.5 at (-c, 0)
        Scene backward = DefaultScene(0, 1);
        backward.lamps = {Lamp(-c, 0, 2.5)};
        backward.rods = {Rod(c, 0, 2)};
        if (fill != 1) {
            forward.tubes = {Tube(BodyKind::Lamp, 0, 2.6, 3, 1.46, fill)};
            backward.tubes = {Tube(BodyKind::Rod, 0, 2.6, 3, 1.46, fill)};
        }
        const AnalysisResult f = Trace(forward);
        const AnalysisResult b = Trace(backward, kRays, 22);
        const Estimate lhs{2 * fill * fill * f.fractions.rod.value,
                           2 * fill * fill * f.fractions.rod.halfWidth};
        const Estimate rhs{2.5 * b.fractions.rod.value, 2.5 * b.fractions.rod.halfWidth};
        EXPECT_NEAR(lhs.value, rhs.value, FourSigma(lhs, rhs));
    }
}

// A lamp that lets everything through, in a closed lossless cavity: the rod takes all; and the
// rod's share rises with the transmission.
TEST(TransparentLamp, RodShareRisesToAllOfIt) {
    double last = 0;
    for (double t : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << "t " << t);
        Scene s = DefaultScene(1, 1);
        s.lamps[0].transmission = t;
        const AnalysisResult r = Trace(s, kRays / 4);
        EXPECT_GT(r.fractions.rod.value, last + 4 * StandardError(r.fractions.rod));
        last = r.fractions.rod.value;
        if (t == 1) {
            EXPECT_NEAR(r.fractions.rod.value + r.fractions.limit.value, 1, 1e-12);
            EXPECT_EQ(r.fractions.lamp.value, 0);
        }
    }
}

// A volume-emitting lamp that lets everything through emits isotropically from its volume;
// in a closed lossless cavity with a black rod the rod takes it all as well.
TEST(TransparentLamp, VolumeEmissionEndsInTheRod) {
    Scene s = DefaultScene(1, 1);
    s.lamps[0].emission = Emission::Volume;
    s.lamps[0].transmission = 1;
    const AnalysisResult r = Trace(s, kRays / 4);
    EXPECT_NEAR(r.fractions.rod.value + r.fractions.limit.value, 1, 1e-12);
}

// Interfaces between equal indices do nothing: a tube of index 1 that absorbs nothing, or a
// rod, fill and glass of one index with the fill's radius moved.
TEST(InvisibleInterfaces, ChangeNothing) {
    Scene bare = DefaultScene();
    bare.rods[0].model = RodModel::Dielectric;
    Scene air = bare;
    air.tubes = {Tube(BodyKind::Rod, 0, 3, 3.5, 1, 1)};
    const AnalysisResult a = Trace(bare);
    const AnalysisResult b = Trace(air);
    EXPECT_NEAR(a.fractions.rod.value, b.fractions.rod.value, 1e-3 * a.fractions.rod.value);
    EXPECT_NEAR(a.fractions.lamp.value, b.fractions.lamp.value, 1e-3 * a.fractions.lamp.value);

    Scene one = bare;
    one.rods[0].index = 1.5;
    one.tubes = {Tube(BodyKind::Rod, 0, 3, 3.5, 1.5, 1.5)};
    Scene moved = one;
    moved.tubes[0].inner = 2.7;
    const AnalysisResult x = Trace(one);
    const AnalysisResult y = Trace(moved);
    EXPECT_NEAR(x.fractions.rod.value, y.fractions.rod.value, 1e-3 * x.fractions.rod.value);
    EXPECT_NEAR(x.fractions.wall.value, y.fractions.wall.value, 1e-3 * x.fractions.wall.value);
    EXPECT_EQ(x.fractions.tubes.value, 0);
}

// Tubes that absorb take their share, and the seven fractions sum to 1.
TEST(Tubes, AbsorbingGlassAndFillTakeTheirShare) {
    Scene s = DefaultScene();
    s.rods[0].model = RodModel::Dielectric;
    s.tubes = {Tube(BodyKind::Rod, 0, 3, 3.5, 1.46, 1.33),
               Tube(BodyKind::Lamp, 0, 2.5, 3, 1.46, 1.33)};
    s.tubes[0].fillAbsorption = 0.05;
    s.tubes[1].glassAbsorption = 0.2;
    const AnalysisResult r = Trace(s, kRays / 4);
    ASSERT_EQ(r.bodies.tubes.size(), 2U);
    EXPECT_GT(r.bodies.tubes[0].value, 0);
    EXPECT_GT(r.bodies.tubes[1].value, 0);
    EXPECT_NEAR(r.bodies.tubes[0].value + r.bodies.tubes[1].value, r.fractions.tubes.value, 1e-12);
    const PowerFractions& f = r.fractions;
    EXPECT_NEAR(f.rod.value + f.lamp.value + f.wall.value + f.caps.value + f.tubes.value +
                    f.escaped.value + f.limit.value,
                1, 1e-12);
}

// Light that entered a rod through its side meets its end face beyond the critical angle when
// n^2 > n_src^2 + 1: polished ends then act as mirrors of reflectance 1 inside the rod. Below
// that, part of it may leave through the faces: never more than perfect mirrors keep. Either
// way polished ends keep more than the caps' own mirrors of reflectance 0.7.
TEST(PolishedEnds, TotalInternalReflectionEqualsPerfectMirrors) {
    struct Case {
        double index;
        double fill; // 0: no tube
        bool total;  // n^2 > n_src^2 + 1
    };
    for (const Case& c : {Case{1.82, 0, true}, Case{1.82, 1.33, true}, Case{1.2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.index << " fill " << c.fill);
        Scene s = DefaultScene();
        s.height = 5; // a short rod: much of its light reaches the ends
        s.rods[0].model = RodModel::Dielectric;
        s.rods[0].index = c.index;
        if (c.fill > 0) {
            s.tubes = {Tube(BodyKind::Rod, 0, 3, 3.5, c.fill, c.fill)};
        }
        AnalysisOptions o;
        o.rays = 150'000; // in every build: the gain over mirror ends is a few percent
        const AnalysisResult mirror = AnalyseScene(s, o);
        s.rods[0].ends = RodEnds::Polished;
        const AnalysisResult polished = AnalyseScene(s, o);
        s.rods[0].ends = RodEnds::Mirror;
        TracedScene mirrors = TraceScene(s);
        mirrors.rodEndMirror = 1;
        const AnalysisResult perfect = AnalyseTraced(mirrors, o);
        const Estimate& p = polished.fractions.rod;
        if (c.total) {
            EXPECT_NEAR(p.value, perfect.fractions.rod.value,
                        3 * StandardError(perfect.fractions.rod));
        } else {
            EXPECT_LE(p.value, perfect.fractions.rod.value + 3 * StandardError(p));
        }
        EXPECT_GT(p.value, mirror.fractions.rod.value + FourSigma(p, mirror.fractions.rod));
    }
}

} // namespace
