// The free-form wall: a curve fitted to an ellipse reproduces it and its figures, the samples
// are simple polygons, and the rules refuse every design that breaks them.

#include "analysis/analysis.h"
#include "study/free_form_wall.h"
#include "tests/support/estimates.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace testscene;

TEST(FreeFormWallTest, FitOfAnEllipseLiesOnIt) {
    for (bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric);
        // about a focus, where the radius varies most
        const FreeFormCurve curve = FitEllipse(kA, kB, -FocalHalf(), 24, symmetric);
        EXPECT_EQ(curve.Symmetric(), symmetric);
        for (const Point2& p : SampleCurve(curve, 360)) {
            EXPECT_NEAR(p.x * p.x / (kA * kA) + p.y * p.y / (kB * kB), 1, 1e-6);
        }
    }
}

TEST(FreeFormWallTest, FittedEllipseGivesTheEllipsesFigures) {
    const Scene ellipse = DefaultScene();
    Scene fitted = ellipse;
    fitted.wall.shape = WallShape::Polygon;
    fitted.wall.points = SampleCurve(FitEllipse(kA, kB, 0, 24, true), 2048);
    AnalysisOptions o;
    o.rays = 400'000;
    o.threads = 2;
    const AnalysisResult a = AnalyseScene(ellipse, o);
    const AnalysisResult b = AnalyseScene(fitted, o);
    EXPECT_NEAR(b.fractions.rod.value, a.fractions.rod.value,
                testest::FourSigma(a.fractions.rod, b.fractions.rod));
}

struct RuleCase {
    const char* name;
    double gap;
    double halfWidth;
    double shift;     // of the rod along x
    const char* says; // empty: kept
};

class WallRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(WallRulesTest, RefusesWhatBreaksThem) {
    const RuleCase& c = GetParam();
    Scene s = DefaultScene();
    s.rods[0].x += c.shift;
    WallRules rules;
    rules.gap = c.gap;
    rules.halfWidth = c.halfWidth;
    const std::string broken =
        RuleBroken(s, SampleCurve(FitEllipse(kA, kB, 0, 16, true), 720), rules);
    if (std::string(c.says).empty()) {
        EXPECT_EQ(broken, "");
    } else {
        EXPECT_NE(broken.find(c.says), std::string::npos) << broken;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallRulesTest,
    testing::Values(RuleCase{"Kept", 0.5, 10.71, 0, ""},
                    RuleCase{"OutsideTheBox", 0.5, 10, 0, "outside |x| <= 10"},
                    RuleCase{"RodTooNearTheWall", 0.5, 11, -2.8, "rod 0 is not inside the wall"},
                    RuleCase{"BodiesTooNear", 0.5, 11, 5.6, "lamp 0 and rod 0 are closer"},
                    RuleCase{"GapTooLarge", 3.5, 11, 0, "is not inside the wall"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

} // namespace
