// Metamorphic properties of the analysis, with fixed seeds: what a change of the scene that
// cannot change the physics leaves alone. Scaling every length by 2^k and every absorption
// coefficient by 2^-k gives the same fractions bit for bit; mirroring in the x axis, rotating a
// polygon scene by 90 degrees and moving it, and listing the lamps or rods in another order
// give the same figures within a few standard errors.

#include "analysis/analysis.h"
#include "scene/scene_edit.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace testscene;

constexpr long long kRays = 100'000;

// Every point of `s` moved by `move` (a polygon wall's too).
Scene Moved(Scene s, const std::function<Point2(Point2)>& move) {
    for (Point2& p : s.wall.points) {
        p = move(p);
    }
    for (LampSpec& l : s.lamps) {
        const Point2 p = move({l.x, l.y});
        l.x = p.x;
        l.y = p.y;
    }
    for (RodSpec& r : s.rods) {
        const Point2 p = move({r.x, r.y});
        r.x = p.x;
        r.y = p.y;
    }
    return s;
}

// A dielectric rod in a flow tube, a second lamp with a tube, and an aperture: the paths that
// matter most (refraction, the tube's glass and fill, two lamps, the aperture).
Scene Busy() {
    Scene s = DefaultScene(0.9, 0.8);
    s.rods[0].model = RodModel::Dielectric;
    s.rods[0].absorption = 0.3;
    s.lamps.push_back(Lamp(6, 5, 1.2));
    AddTube(s, BodyKind::Rod, 0);
    s.tubes[0].fillAbsorption = 0.05;
    s.tubes[0].glassAbsorption = 0.02;
    AddTube(s, BodyKind::Lamp, 1);
    s.apertureX = -FocalHalf() - 2.9;
    return s;
}

// The default cavity with its wall as a polygon of 97 points (no aperture), the rod
// dielectric, off the x axis so that no symmetry hides a fault.
Scene PolygonScene() {
    Scene s = DefaultScene(0.9, 0.8);
    s.wall.shape = WallShape::Polygon;
    for (int i = 0; i < 97; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / 97;
        s.wall.points.push_back(
            {kA * std::cos(t), kB * std::sin(t) * (1 + 0.05 * std::cos(3 * t))});
    }
    s.rods[0].model = RodModel::Dielectric;
    s.rods[0].y = 1.1;
    s.lamps[0].y = -0.7;
    return s;
}

AnalysisResult Trace(const Scene& s, std::uint64_t seed = 11) {
    AnalysisOptions o;
    o.rays = kRays;
    o.seed = seed;
    o.threads = 2;
    return AnalyseScene(s, o);
}

// The two estimates agree within `z` combined standard errors (the half-widths are 95%).
void ExpectAgree(const Estimate& a, const Estimate& b, const char* what, double z = 4) {
    const double sigma = std::hypot(a.halfWidth, b.halfWidth) / 1.96;
    EXPECT_LE(std::fabs(a.value - b.value), z * sigma + 1e-12)
        << what << ": " << a.value << " against " << b.value;
}

void ExpectSameFractions(const AnalysisResult& a, const AnalysisResult& b) {
    ExpectAgree(a.fractions.rod, b.fractions.rod, "rod");
    ExpectAgree(a.fractions.lamp, b.fractions.lamp, "lamp");
    ExpectAgree(a.fractions.wall, b.fractions.wall, "wall");
    ExpectAgree(a.fractions.caps, b.fractions.caps, "caps");
    ExpectAgree(a.fractions.tubes, b.fractions.tubes, "tubes");
    ExpectAgree(a.fractions.escaped, b.fractions.escaped, "escaped");
}

class ScaleTest : public testing::TestWithParam<int> {};

TEST_P(ScaleTest, PowersOfTwoGiveTheSameFractionsBitForBit) {
    const int k = GetParam();
    for (const Scene& s : {Busy(), PolygonScene()}) {
        const AnalysisResult base = Trace(s);
        const AnalysisResult scaled = Trace(Scaled(s, std::ldexp(1.0, k)));
        EXPECT_EQ(scaled.fractions.rod.value, base.fractions.rod.value);
        EXPECT_EQ(scaled.fractions.lamp.value, base.fractions.lamp.value);
        EXPECT_EQ(scaled.fractions.wall.value, base.fractions.wall.value);
        EXPECT_EQ(scaled.fractions.caps.value, base.fractions.caps.value);
        EXPECT_EQ(scaled.fractions.tubes.value, base.fractions.tubes.value);
        EXPECT_EQ(scaled.fractions.escaped.value, base.fractions.escaped.value);
        EXPECT_EQ(scaled.fractions.rod.halfWidth, base.fractions.rod.halfWidth);
    }
}

// 2^+-320 is near the longest and shortest lengths a scene may have (1e+-100).
INSTANTIATE_TEST_SUITE_P(Powers, ScaleTest, testing::Values(-320, -6, -1, 1, 4, 10, 320));

TEST(MetamorphicTest, MirrorInTheXAxis) {
    const Scene s = Busy();
    const AnalysisResult mirrored = Trace(Moved(s, [](Point2 p) { return Point2{p.x, -p.y}; }), 12);
    ExpectSameFractions(Trace(s), mirrored);
}

TEST(MetamorphicTest, PolygonRotatedAndMoved) {
    const Scene s = PolygonScene();
    const AnalysisResult base = Trace(s);
    const auto turn = [](Point2 p) { return Point2{-p.y, p.x}; };
    ExpectSameFractions(base, Trace(Moved(s, turn), 13));
    ExpectSameFractions(base, Trace(Moved(s,
                                          [](Point2 p) {
                                              return Point2{p.x + 37.25, p.y - 1e3};
                                          }),
                                    14));
    ExpectSameFractions(base, Trace(Moved(s,
                                          [&](Point2 p) {
                                              return Point2{turn(p).x - 4.5, turn(p).y + 8};
                                          }),
                                    15));
}

TEST(MetamorphicTest, LampsAndRodsInAnotherOrder) {
    Scene s = Busy();
    s.tubes.clear(); // tubes name their bodies by index
    s.rods.push_back(Rod(0, -6, 1.5, RodModel::Dielectric));
    const AnalysisResult base = Trace(s);
    Scene swapped = s;
    std::swap(swapped.lamps[0], swapped.lamps[1]);
    std::swap(swapped.rods[0], swapped.rods[1]);
    const AnalysisResult other = Trace(swapped, 16);
    ExpectSameFractions(base, other);
    ExpectAgree(base.bodies.rods[0], other.bodies.rods[1], "rod 0");
    ExpectAgree(base.bodies.rods[1], other.bodies.rods[0], "rod 1");
}

} // namespace
