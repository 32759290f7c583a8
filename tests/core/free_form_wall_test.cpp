// The free-form wall: a curve fitted to an ellipse reproduces it and its figures, the samples
// are simple polygons, and the rules refuse every design that breaks them.

#include "analysis/analysis.h"
#include "study/free_form_wall.h"
#include "study/wall_search.h"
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

// A small search: every design it traced keeps the rules, the figure reported is the fresh
// evaluation's, and the same seed and budget give the same result.
class WallSearchTest : public testing::Test {
  protected:
    static WallSearchSettings Small() {
        WallSearchSettings s;
        s.scene = DefaultScene();
        s.start = FitEllipse(kA, kB, 0, 4, true);
        s.rules.gap = 0.5;
        s.rules.halfWidth = kA + 0.2; // a fit of few terms overshoots the ellipse a little
        s.rules.halfHeight = kB + 0.2;
        s.facets = 180;
        s.evaluations = 16;
        s.rays = 4'000;
        s.finalists = 2;
        s.finalRays = 20'000;
        s.threads = 2;
        return s;
    }
};

TEST_F(WallSearchTest, ReportsTheFreshEvaluationOfDesignsThatKeepTheRules) {
    const WallSearchSettings s = Small();
    const WallSearchResult r = SearchWall(s);
    ASSERT_EQ(r.evaluated.size(), 16u);
    for (const WallDesign& d : r.evaluated) {
        if (d.broken.empty()) {
            EXPECT_EQ(RuleBroken(s.scene, SampleCurve(d.curve, s.facets), s.rules), "");
        }
    }
    ASSERT_FALSE(r.finalists.empty());
    const WallDesign& best = r.finalists.front();
    Scene scene = s.scene;
    scene.wall.shape = WallShape::Polygon;
    scene.wall.points = SampleCurve(best.curve, s.facets);
    AnalysisOptions o;
    o.rays = s.finalRays;
    o.seed = FreshSeed(s.seed);
    o.threads = 1;
    EXPECT_EQ(AnalyseScene(scene, o).fractions.rod.value, best.rod.value);
    EXPECT_NE(r.freshSeed, s.seed);

    const WallSearchResult again = SearchWall(s);
    EXPECT_EQ(again.finalists.front().curve.cosines, best.curve.cosines);
    EXPECT_EQ(again.finalists.front().rod.value, best.rod.value);
}

TEST_F(WallSearchTest, TheEllipseSearchKeepsTheSameRulesAndReportsFreshFigures) {
    EllipseSearchSettings s;
    s.scene = DefaultScene();
    s.rules.gap = 0.5;
    s.rules.halfWidth = kA;
    s.rules.halfHeight = kB;
    s.low[0] = 9;
    s.high[0] = kA;
    s.low[1] = 8;
    s.high[1] = kB;
    s.evaluations = 12;
    s.rays = 4'000;
    s.finalists = 2;
    s.finalRays = 20'000;
    s.threads = 2;
    const EllipseSearchResult r = SearchEllipse(s);
    ASSERT_FALSE(r.finalists.empty());
    for (const EllipseDesign& d : r.evaluated) {
        if (d.broken.empty()) {
            EXPECT_LE(d.a, kA);
            EXPECT_LE(d.b, kB);
            const Scene scene = EllipseScene(s.scene, d.a, d.b);
            // the lamp and rod at the foci, clear of each other and the wall
            EXPECT_GE(2 * std::sqrt(d.a * d.a - d.b * d.b), 2 + 2.5 + 0.5);
            EXPECT_EQ(scene.lamps[0].x, -scene.rods[0].x);
        }
    }
    const EllipseDesign& best = r.finalists.front();
    AnalysisOptions o;
    o.rays = s.finalRays;
    o.seed = r.freshSeed;
    EXPECT_EQ(AnalyseScene(EllipseScene(s.scene, best.a, best.b), o).fractions.rod.value,
              best.rod.value);
}

// Every design traced, bodies moved or not, keeps the rules: the polygon traced is simple, in
// the box, and clear of every body by the gap.
TEST_F(WallSearchTest, MovedBodiesKeepTheRulesInEveryDesign) {
    for (BoxMethodKind method : {BoxMethodKind::GlobalThenLocal, BoxMethodKind::Multistart}) {
        WallSearchSettings s = Small();
        s.moveBodies = true;
        s.method = method;
        s.span = 0.3;
        s.evaluations = 40;
        const WallSearchResult r = SearchWall(s);
        int kept = 0;
        bool moved = false;
        for (const WallDesign& d : r.evaluated) {
            const Scene scene = DesignScene(s.scene, d, s.facets);
            moved = moved || scene.rods[0].x != s.scene.rods[0].x;
            if (d.broken.empty()) {
                ++kept;
                EXPECT_EQ(RuleBroken(scene, scene.wall.points, s.rules), "");
            } else {
                EXPECT_NE(RuleBroken(scene, scene.wall.points, s.rules), "") << d.broken;
            }
        }
        EXPECT_GT(kept, 0);
        EXPECT_TRUE(moved);
    }
}

TEST_F(WallSearchTest, StopEndsTheSearchAndTheFinalistsAreStillTraced) {
    WallSearchSettings s = Small();
    int asked = 0;
    s.stop = [&] { return ++asked > 5; };
    const WallSearchResult r = SearchWall(s);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.evaluated.size(), 5u);
    EXPECT_FALSE(r.finalists.empty());

    // stopped before the first design: nothing traced, nothing to report, no crash
    for (BoxMethodKind method : {BoxMethodKind::GlobalThenLocal, BoxMethodKind::Multistart}) {
        s.method = method;
        s.stop = [] { return true; };
        const WallSearchResult none = SearchWall(s);
        EXPECT_TRUE(none.stopped);
        EXPECT_TRUE(none.evaluated.empty());
        EXPECT_TRUE(none.finalists.empty());
    }
    EXPECT_LT(FreshSeed(~0ULL), 1ULL << 53);
}

TEST_F(WallSearchTest, TheGoalsFigureIsTheOneSearched) {
    WallSearchSettings s = Small();
    s.goal = WallGoal::Cv;
    s.evaluations = 8;
    const WallSearchResult r = SearchWall(s);
    ASSERT_FALSE(r.finalists.empty());
    AnalysisOptions o;
    o.rays = s.finalRays;
    o.seed = r.freshSeed;
    const AnalysisResult fresh = AnalyseScene(DesignScene(s.scene, r.finalists[0], s.facets), o);
    EXPECT_EQ(r.finalists[0].figure.value, fresh.uniformity.cv);
    EXPECT_EQ(r.finalists[0].rod.value, fresh.fractions.rod.value);
    // the finalists best first: the smallest cv
    for (std::size_t k = 1; k < r.finalists.size(); ++k) {
        EXPECT_LE(r.finalists[0].figure.value, r.finalists[k].figure.value);
    }
    // watts need lamps with electrical powers
    s.goal = WallGoal::RodW;
    EXPECT_THROW(SearchWall(s), ProblemError);
}

TEST(FreeFormWallTest, AFitInsideKeepsToTheBox) {
    WallRules rules;
    rules.halfWidth = 9.79;
    rules.halfHeight = 9.471;
    for (int terms : {2, 4, 8}) {
        const FreeFormCurve c = FitInside(9.79, 9.471, terms, true, rules);
        for (const Point2& p : SampleCurve(c, 720)) {
            EXPECT_LE(std::fabs(p.x), 9.79);
            EXPECT_LE(std::fabs(p.y), 9.471);
        }
    }
}

TEST_F(WallSearchTest, AStartThatBreaksTheRulesIsRefused) {
    WallSearchSettings s = Small();
    s.rules.halfWidth = 10;
    EXPECT_THROW(SearchWall(s), ProblemError);
}

} // namespace
