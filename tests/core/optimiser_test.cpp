// The box search: on stepped test functions with holes it finds the best plateau, stays in
// the box and its budget, never returns an infeasible point and repeats itself exactly; on
// the window's sweep it finds a design at least as good as every point of a fine study of
// the same box. The goals: each one's value, half-width and loss from a row, losses ordered as
// the goal's direction inside [0, 1], their names and report lines, a goal whose figure the
// runs lack refused before any search, and the watts and lens goals searched on a scene. The
// analysis's result: its figures are a fresh evaluation (another seed, more rays) of the best
// of the search's best distinct designs, equal to an evaluation of that design made apart and
// within its half-width of a third seed's; the same settings repeat it on any number of
// threads. The sweep's steps about its best; the stop hook ending the search early.
#include "study/optimiser.h"
#include "study/study_run.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

RunControl OnThreads(int threads) {
    RunControl control;
    control.threads = threads;
    return control;
}

// The box low..high searched from `start` with `budget` evaluations.
BoxSearch Box(std::vector<double> low, std::vector<double> high, std::vector<double> start,
              int budget) {
    BoxSearch search;
    search.low = std::move(low);
    search.high = std::move(high);
    search.start = std::move(start);
    search.budget = budget;
    return search;
}

// A bowl cut into steps of 1/40, lowest around (0.71, 0.23); infeasible in a disc around
// (0.3, 0.7) and wherever x + y > 1.7.
std::optional<double> SteppedBowl(const std::vector<double>& p) {
    const double x = p[0], y = p[1];
    if (std::hypot(x - 0.3, y - 0.7) < 0.2 || x + y > 1.7) {
        return std::nullopt;
    }
    const double bowl = 0.5 * ((x - 0.71) * (x - 0.71) + (y - 0.23) * (y - 0.23));
    return std::floor(bowl * 40) / 40;
}

struct BoxCase {
    const char* name;
    std::vector<double> low, high, start;
    int budget;
};

class BoxSearchTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxSearchTest, BestFeasibleAndInsideTheBoxWithinTheBudget) {
    const BoxCase& c = GetParam();
    const BoxSearch search = Box(c.low, c.high, c.start, c.budget);
    int calls = 0;
    const BoxResult result = MinimiseInBox(search, [&](const std::vector<double>& x) {
        ++calls;
        return SteppedBowl(x);
    });
    EXPECT_EQ(calls, static_cast<int>(result.evaluations.size()));
    EXPECT_LE(calls, c.budget);
    for (const BoxEvaluation& e : result.evaluations) {
        for (std::size_t k = 0; k < e.x.size(); ++k) {
            ASSERT_GE(e.x[k], c.low[k]);
            ASSERT_LE(e.x[k], c.high[k]);
        }
    }
    // the start, clamped into the box, comes first
    for (std::size_t k = 0; k < c.start.size(); ++k) {
        EXPECT_EQ(result.evaluations[0].x[k], std::clamp(c.start[k], c.low[k], c.high[k]));
    }
    ASSERT_TRUE(result.best.has_value());
    const BoxEvaluation& best = result.evaluations[*result.best];
    ASSERT_TRUE(best.loss.has_value());
    for (const BoxEvaluation& e : result.evaluations) {
        if (e.loss) {
            EXPECT_LE(*best.loss, *e.loss);
        }
    }
    // no worse than a fine grid of the same box
    double gridBest = 1;
    for (int i = 0; i <= 100; ++i) {
        for (int j = 0; j <= 100; ++j) {
            const std::vector<double> p{std::lerp(c.low[0], c.high[0], i / 100.0),
                                        std::lerp(c.low[1], c.high[1], j / 100.0)};
            if (const auto v = SteppedBowl(p)) {
                gridBest = std::min(gridBest, *v);
            }
        }
    }
    EXPECT_LE(*best.loss, gridBest);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxSearchTest,
    testing::Values(BoxCase{"unit_box", {0, 0}, {1, 1}, {0.3, 0.7}, 150}, // starts in a hole
                    BoxCase{"start_outside", {0, 0}, {1, 1}, {-5, 3}, 150},
                    BoxCase{"narrow", {0.6, 0.1}, {0.9, 0.3}, {0.6, 0.3}, 80},
                    BoxCase{"start_at_a_corner", {0.5, 0}, {1, 0.5}, {1, 0.5}, 80}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxSearch, ABudgetOfOneEvaluatesTheStart) {
    const BoxSearch search = Box({0, 0}, {1, 1}, {0.25, 2}, 1);
    const BoxResult result = MinimiseInBox(search, SteppedBowl);
    ASSERT_EQ(result.evaluations.size(), 1u);
    EXPECT_EQ(result.evaluations[0].x, (std::vector<double>{0.25, 1}));
    EXPECT_EQ(result.best, 0u);
}

TEST(BoxSearch, EveryPointInfeasibleGivesNoBest) {
    const BoxSearch search = Box({0, 0}, {1, 1}, {0.5, 0.5}, 30);
    const BoxResult result = MinimiseInBox(search, [](const auto&) { return std::nullopt; });
    EXPECT_FALSE(result.best.has_value());
    EXPECT_EQ(result.evaluations.size(), 30u);
}

TEST(BoxSearch, EqualBoundsHoldACoordinateFixed) {
    const BoxSearch search = Box({0, 0.4}, {1, 0.4}, {0.2, 0.9}, 60);
    const BoxResult result = MinimiseInBox(search, [](const std::vector<double>& x) {
        return std::optional(std::fabs(x[0] - 0.8) / 2 + x[1]);
    });
    for (const BoxEvaluation& e : result.evaluations) {
        ASSERT_EQ(e.x[1], 0.4);
    }
    EXPECT_NEAR(result.evaluations[*result.best].x[0], 0.8, 1e-3);
}

TEST(BoxSearch, RepeatsItselfExactly) {
    const BoxSearch search = Box({0, 0}, {1, 1}, {0.2, 0.2}, 100);
    const BoxResult first = MinimiseInBox(search, SteppedBowl);
    const BoxResult second = MinimiseInBox(search, SteppedBowl);
    ASSERT_EQ(first.evaluations.size(), second.evaluations.size());
    for (std::size_t i = 0; i < first.evaluations.size(); ++i) {
        EXPECT_EQ(first.evaluations[i].x, second.evaluations[i].x);
    }
    EXPECT_EQ(first.best, second.best);
}

TEST(BoxSearch, TellsTheProgressAfterEachEvaluation) {
    std::vector<int> told;
    BoxSearch search = Box({0}, {1}, {0.5}, 20);
    search.progress = [&](int done, int budget) {
        EXPECT_EQ(budget, 20);
        told.push_back(done);
    };
    const BoxResult result = MinimiseInBox(
        search, [](const std::vector<double>& x) { return std::optional(std::fabs(x[0] - 0.3)); });
    ASSERT_EQ(told.size(), result.evaluations.size());
    for (std::size_t k = 0; k < told.size(); ++k) {
        EXPECT_EQ(told[k], static_cast<int>(k) + 1);
    }
}

// The window's sweep: the rod's share is a step function of the cavity (the fan of rays is
// fixed), and the box reaches into cavities the setup refuses.
struct DesignCase {
    const char* name;
    std::vector<StudyAxis> study; // the fine study; its ranges are the box
    int evaluations;
};

class DesignTest : public testing::TestWithParam<DesignCase> {};

TEST_P(DesignTest, BestAtLeastAsGoodAsEveryPointOfAFineStudyAndInsideTheBox) {
    const DesignCase& c = GetParam();
    const StudySetup setup;
    OptimiseSettings settings;
    for (const StudyAxis& axis : c.study) {
        settings.box.push_back({axis.parameter, axis.from, axis.to});
    }
    settings.evaluations = c.evaluations;
    const OptimiseResult result = OptimiseDesign(setup, settings);
    ASSERT_TRUE(result.best.has_value());
    const StudyRow& best = result.evaluations[*result.best];
    ASSERT_TRUE(best.Ran());
    EXPECT_LE(result.evaluations.size(), static_cast<std::size_t>(c.evaluations));
    for (const StudyRow& e : result.evaluations) {
        for (std::size_t k = 0; k < settings.box.size(); ++k) {
            ASSERT_GE(e.values[k].value, settings.box[k].low);
            ASSERT_LE(e.values[k].value, settings.box[k].high);
        }
    }

    const std::vector<StudyRow> study = RunStudy(setup, StudyGrid{c.study}, OnThreads(2));
    ASSERT_GT(RowsRun(study), 0u);
    for (const StudyRow& row : study) {
        if (row.Ran()) {
            EXPECT_GE(GoalValue(settings.goal, best), GoalValue(settings.goal, row))
                << "study point " << row.values[0].text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, DesignTest,
    testing::Values(
        // the best b lies just before the lamp and the rod overlap (b near 10.47)
        DesignCase{"b_up_to_refusal", {{StudyParameter::B, 8, 10.6, 53}}, 80},
        DesignCase{"rod_radius", {{StudyParameter::R2, 1, 3.5, 51}}, 80},
        DesignCase{
            "shifts", {{StudyParameter::D1, -1, 1, 15}, {StudyParameter::D2, -1, 1, 15}}, 150}),
    [](const auto& info) { return std::string(info.param.name); });

// The analysis with one seed for every point (common random numbers): the goal is a fixed
// function of the design, which the search treats like the sweep's.
TEST(Design, AnalysisGoalsAtLeastAsGoodAsAStudyWithTheSameSeed) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    setup.analysis.rod = RodModel::Dielectric;
    setup.analysis.rays = 10'000;
    setup.analysis.threads = 2;
    const StudyGrid grid{{{StudyParameter::RodIndex, 1.3, 2.3, 9}}};
    const std::vector<StudyRow> study = RunStudy(setup, grid, OnThreads(2));
    for (OptimiseGoal goal : {OptimiseGoal::MaximiseRod, OptimiseGoal::MinimiseCv}) {
        OptimiseSettings settings;
        settings.box = {{StudyParameter::RodIndex, 1.3, 2.3}};
        settings.goal = goal;
        settings.evaluations = 30;
        settings.finalRays = 20'000; // the finalists' fresh evaluations, not checked here
        const OptimiseResult result = OptimiseDesign(setup, settings);
        ASSERT_TRUE(result.best.has_value());
        const StudyRow& best = result.evaluations[*result.best];
        for (const StudyRow& row : study) {
            ASSERT_TRUE(row.Ran());
            EXPECT_LE(GoalLoss(goal, best), GoalLoss(goal, row))
                << GoalName(goal) << " at n = " << row.values[0].text;
        }
    }
}

TEST(Design, StartsFromTheBaseCavityClampedIntoTheBox) {
    StudySetup setup;
    setup.base.setup.r2 = "2.7";
    setup.base.setup.b = "not a number";
    const std::vector<ParameterRange> box{
        {StudyParameter::R2, 1, 2}, {StudyParameter::B, 8, 9}, {StudyParameter::H, 10, 30}};
    EXPECT_EQ(StartOf(setup, box), (std::vector<double>{2, 8.5, 23}));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A point that ran: the rods' share 40 % +- 0.3, cv 0.25 of `cvOf`, then the first rod's `power`
// figures (rod_w, its half-width, heat_w, delta_t_k, focal_radial_cm, focal_tangential_cm).
StudyRow GoalRow(std::vector<double> power = {}, const char* cvOf = "absorption") {
    StudyRow row;
    row.figures.assign(FigureNames(StudyModel::Analyse).size(), 0.4);
    row.figures.insert(row.figures.end(), power.begin(), power.end());
    row.shares[kRodShare].percent = 40;
    row.shares[kRodShare].halfWidth = 0.3;
    row.cv = 0.25;
    row.cvOf = cvOf;
    return row;
}

struct GoalCase {
    const char* name;
    OptimiseGoal goal;
    std::vector<double> power;
    double value; // NaN: the row lacks the figure
    double loss;
    const char* text;     // the report line
    double halfWidth;     // NaN: the row has none
    const char* estimate; // the value with its half-width and unit
};

class GoalTest : public testing::TestWithParam<GoalCase> {};

TEST_P(GoalTest, ValueLossAndReportLineFromTheRow) {
    const GoalCase& c = GetParam();
    const StudyRow row = GoalRow(c.power, "arrival");
    const double value = GoalValue(c.goal, row);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(value)) << value;
    } else {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(GoalText(c.goal, row), c.text);
        EXPECT_EQ(GoalEstimateText(c.goal, row), c.estimate);
    }
    const double halfWidth = GoalHalfWidth(c.goal, row);
    if (std::isnan(c.halfWidth)) {
        EXPECT_TRUE(std::isnan(halfWidth)) << halfWidth;
    } else {
        EXPECT_EQ(halfWidth, c.halfWidth);
    }
    EXPECT_TRUE(std::isnan(GoalHalfWidth(c.goal, StudyRow{})));
    EXPECT_NEAR(GoalLoss(c.goal, row), c.loss, 1e-15);
    // a point that did not run: no value, the worst loss
    EXPECT_TRUE(std::isnan(GoalValue(c.goal, StudyRow{})));
    EXPECT_EQ(GoalLoss(c.goal, StudyRow{}), 1);
}

const std::vector<double> kLens{300, 2, 100, 12, 30, 40};

INSTANTIATE_TEST_SUITE_P(
    Goals, GoalTest,
    testing::Values(
        GoalCase{"rod",
                 OptimiseGoal::MaximiseRod,
                 {},
                 40,
                 0.6,
                 "maximise rod: 40 %",
                 0.3,
                 "40.00 \u00b1 0.30 %"},
        GoalCase{"cv",
                 OptimiseGoal::MinimiseCv,
                 {},
                 0.25,
                 0.2,
                 "minimise cv (of the arrival by angle): 0.25",
                 kNaN,
                 "0.25"},
        GoalCase{"rod_w", OptimiseGoal::MaximiseRodW, kLens, 300, 0.25, "maximise rod-w: 300 W", 2,
                 "300.0 \u00b1 2.0 W"},
        GoalCase{"focal_radial", OptimiseGoal::MaximiseFocalRadial, kLens, 30, 0.25,
                 "maximise focal-radial: 30 cm", kNaN, "30 cm"},
        // a diverging lens is as strong as a converging one of the same length
        GoalCase{"focal_radial_diverging", OptimiseGoal::MaximiseFocalRadial,
                 std::vector<double>{300, 2, 100, 12, -30, -40}, -30, 0.25,
                 "maximise focal-radial: -30 cm", kNaN, "-30 cm"},
        GoalCase{"focal_radial_no_lens", OptimiseGoal::MaximiseFocalRadial,
                 std::vector<double>{300, 2, 0, 0, kInfinity, kInfinity}, kInfinity, 0,
                 "maximise focal-radial: inf cm", kNaN, "inf cm"},
        GoalCase{"rod_w_without_watts", OptimiseGoal::MaximiseRodW, {}, kNaN, 1, "", kNaN, ""},
        GoalCase{"focal_radial_without_heat", OptimiseGoal::MaximiseFocalRadial,
                 std::vector<double>{300, 2, kNaN, kNaN, kNaN, kNaN}, kNaN, 1, "", kNaN, ""},
        // a half-width of the order of the value: the value to its decimals
        GoalCase{"rod_w_wide", OptimiseGoal::MaximiseRodW,
                 std::vector<double>{1234.5678, 150, 100, 12, 30, 40}, 1234.5678,
                 1 / (1 + 12.345678), "maximise rod-w: 1234.5678 W", 150, "1235 \u00b1 150 W"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Goals, ABetterValueHasASmallerLossBelowTheInfeasiblePoints) {
    const std::vector<double> values{0.01, 0.1, 1, 5, 20, 60, 99};
    for (const GoalInfo& g : Goals()) {
        double last = g.maximise ? 1 : 0;
        for (double v : values) {
            const double loss = g.loss(v);
            EXPECT_GE(loss, 0) << g.name << " at " << v;
            EXPECT_LT(loss, 1) << g.name << " at " << v;
            if (g.maximise) {
                EXPECT_LT(loss, last) << g.name << " at " << v;
            } else {
                EXPECT_GT(loss, last) << g.name << " at " << v;
            }
            last = loss;
        }
    }
}

TEST(Goals, NamedByTheirOptionAndDirection) {
    for (std::size_t k = 0; k < Goals().size(); ++k) {
        const GoalInfo& g = Goals()[k];
        EXPECT_EQ(static_cast<std::size_t>(g.goal), k) << "Goals() is in OptimiseGoal's order";
        EXPECT_EQ(GoalNamed(g.name, g.maximise), g.goal);
        EXPECT_EQ(GoalNamed(g.name, !g.maximise), std::nullopt) << g.name;
        EXPECT_EQ(GoalOption(g.goal),
                  std::string(g.maximise ? "--maximise " : "--minimise ") + g.name);
    }
    EXPECT_EQ(GoalText(OptimiseGoal::MinimiseCv, GoalRow({}, "absorption")),
              "minimise cv (of the absorption map): 0.25");
}

// The default cavity with a dielectric rod; with `watts` a lamp of 1000 W at half efficiency;
// with `material`, the rod's heat (a third of what it absorbs) in that material.
Scene GoalScene(bool watts, std::optional<ThermalMaterial> material = std::nullopt) {
    Scene scene = testscene::DefaultScene(0.9, 0.9);
    if (watts) {
        scene.lamps[0].electricalPower = 1000;
        scene.lamps[0].radiativeEfficiency = 0.5;
    }
    scene.rods[0].model = RodModel::Dielectric;
    scene.rods[0].absorption = 0.5;
    if (material) {
        RodThermalSpec heat;
        heat.constants = *material;
        heat.heatFraction = 1.0 / 3;
        scene.rods[0].thermal = heat;
    }
    return scene;
}

// Nd:YAG's constants, or without the photo-elastic ones (no radial lens).
ThermalMaterial Yag(bool photoElastic) {
    ThermalMaterial m;
    m.conductivity = 0.14;
    m.dnDt = 7.3e-6;
    m.expansion = 7.5e-6;
    m.index = 1.82;
    if (photoElastic) {
        m.cR = 0.017;
        m.cTheta = -0.0025;
    }
    return m;
}

StudySetup SceneSetup(Scene scene) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    setup.scene = std::move(scene);
    setup.analysis.rays = 5'000;
    setup.analysis.threads = 2;
    return setup;
}

struct ProblemCase {
    const char* name;
    OptimiseGoal goal;
    Scene scene;
    const char* problem; // a part of the sentence; "" when there is none
};

class GoalProblemTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(GoalProblemTest, SaysWhatTheRunsLackForTheGoalsFigure) {
    const ProblemCase& c = GetParam();
    const std::string problem = GoalProblem(SceneSetup(c.scene), c.goal);
    if (*c.problem == '\0') {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, GoalProblemTest,
    testing::Values(
        ProblemCase{"rod_without_watts", OptimiseGoal::MaximiseRod, GoalScene(false), ""},
        ProblemCase{"rod_w_without_watts", OptimiseGoal::MaximiseRodW, GoalScene(false),
                    "the runs have no watts"},
        ProblemCase{"rod_w", OptimiseGoal::MaximiseRodW, GoalScene(true), ""},
        ProblemCase{"focal_without_watts", OptimiseGoal::MaximiseFocalRadial, GoalScene(false),
                    "the runs have no watts"},
        ProblemCase{"focal_without_heat", OptimiseGoal::MaximiseFocalRadial, GoalScene(true),
                    "the first rod has no heat figures"},
        ProblemCase{"focal_without_photo_elastic_constants", OptimiseGoal::MaximiseFocalRadial,
                    GoalScene(true, Yag(false)), "does not give the radial thermal lens"},
        ProblemCase{"focal", OptimiseGoal::MaximiseFocalRadial, GoalScene(true, Yag(true)), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The watts and lens goals on a scene, every point with one seed: the best is at least as good
// as every point of a study of the same box.
TEST(Design, SceneWattsGoalsAtLeastAsGoodAsAStudyWithTheSameSeed) {
    const StudySetup setup = SceneSetup(GoalScene(true, Yag(true)));
    const StudyParameter radius = StudyParameter::ScenePath("rods.0.radius");
    const std::vector<StudyRow> study =
        RunStudy(setup, StudyGrid{{{radius, 1.5, 3, 7}}}, OnThreads(2));
    for (OptimiseGoal goal : {OptimiseGoal::MaximiseRodW, OptimiseGoal::MaximiseFocalRadial}) {
        OptimiseSettings settings;
        settings.box = {{radius, 1.5, 3}};
        settings.goal = goal;
        settings.evaluations = 20;
        settings.finalRays = 20'000; // the finalists' fresh evaluations, not checked here
        const OptimiseResult result = OptimiseDesign(setup, settings);
        ASSERT_TRUE(result.best.has_value()) << GoalName(goal);
        const StudyRow& best = result.evaluations[*result.best];
        ASSERT_FALSE(std::isnan(GoalValue(goal, best)));
        for (const StudyRow& row : study) {
            ASSERT_TRUE(row.Ran());
            EXPECT_LE(GoalLoss(goal, best), GoalLoss(goal, row))
                << GoalName(goal) << " at r = " << row.values[0].text;
        }
    }
}

TEST(Design, PointsWithoutTheGoalsFigureAreNeverTheBest) {
    OptimiseSettings settings;
    settings.box = {{StudyParameter::ScenePath("rods.0.radius"), 1.5, 3}};
    settings.goal = OptimiseGoal::MaximiseFocalRadial;
    settings.evaluations = 6;
    settings.finalRays = 20'000; // the finalists' fresh evaluations, not checked here
    const OptimiseResult result = OptimiseDesign(SceneSetup(GoalScene(true)), settings);
    ASSERT_FALSE(result.evaluations.empty());
    for (const StudyRow& row : result.evaluations) {
        EXPECT_TRUE(row.Ran());
    }
    EXPECT_FALSE(result.best.has_value());
}

// The analysis's search with one seed picks its luckiest point: the result is instead the best
// of the search's best distinct designs evaluated again with a fresh seed and more rays.
class FreshFinalists : public testing::Test {
  protected:
    static StudySetup Setup(int threads) {
        StudySetup setup;
        setup.model = StudyModel::Analyse;
        setup.analysis.rod = RodModel::Dielectric;
        setup.analysis.rays = 5'000;
        setup.analysis.seed = 7;
        setup.analysis.threads = threads;
        return setup;
    }
    static OptimiseSettings Settings() {
        OptimiseSettings settings;
        settings.box = {{StudyParameter::D2, -1, 1}};
        settings.evaluations = 12;
        settings.finalists = 3;
        settings.finalRays = 40'000;
        return settings;
    }
    // The setup of the fresh evaluations, made apart from the optimiser.
    static StudySetup FreshSetup(const StudySetup& setup) {
        StudySetup fresh = setup;
        fresh.analysis.seed = OptimiseFreshSeed(setup.analysis.seed);
        fresh.analysis.rays = 40'000;
        return fresh;
    }
};

TEST_F(FreshFinalists, ReportedFiguresAreAFreshEvaluationOfTheBestFinalist) {
    const StudySetup setup = Setup(2);
    const OptimiseSettings settings = Settings();
    const OptimiseResult result = OptimiseDesign(setup, settings);
    EXPECT_EQ(result.freshSeed, OptimiseFreshSeed(7));
    EXPECT_NE(result.freshSeed, 7u);
    EXPECT_LT(result.freshSeed, 1ULL << 53); // a JSON number and --seed carry it
    EXPECT_EQ(result.finalRays, 40'000);
    EXPECT_FALSE(result.stopped);
    ASSERT_EQ(result.finalists.size(), 3u);
    ASSERT_EQ(result.Reported(), &result.finalists[0].fresh);
    ASSERT_EQ(result.ReportedSearch(), &result.evaluations[result.finalists[0].evaluation]);

    const StudySetup fresh = FreshSetup(setup);
    std::set<std::string> designs;
    double worstChosen = 0; // the largest search loss among the finalists
    for (std::size_t k = 0; k < result.finalists.size(); ++k) {
        const OptimiseFinalist& f = result.finalists[k];
        const StudyRow& searched = result.evaluations.at(f.evaluation);
        ASSERT_EQ(f.fresh.values.size(), 1u);
        EXPECT_EQ(f.fresh.values[0].text, searched.values[0].text);
        EXPECT_TRUE(designs.insert(searched.values[0].text).second) << "finalists are distinct";
        // bit for bit the evaluation of the design with the fresh seed and the final rays
        EXPECT_EQ(f.fresh.figures, EvaluatePoint(fresh, searched.values).figures);
        // and not the search's own figures of it
        EXPECT_NE(GoalValue(settings.goal, f.fresh), GoalValue(settings.goal, searched));
        if (k > 0) {
            EXPECT_LE(GoalLoss(settings.goal, result.finalists[k - 1].fresh),
                      GoalLoss(settings.goal, f.fresh));
        }
        worstChosen = std::max(worstChosen, GoalLoss(settings.goal, searched));
    }
    // the finalists are the search's best distinct designs
    for (const StudyRow& row : result.evaluations) {
        if (!designs.contains(row.values[0].text)) {
            EXPECT_GE(GoalLoss(settings.goal, row), worstChosen) << "d2 = " << row.values[0].text;
        }
    }
    // the search's own best is among them
    ASSERT_TRUE(result.best.has_value());
    EXPECT_TRUE(designs.contains(result.evaluations[*result.best].values[0].text));
}

// The fresh figure's half-width covers an evaluation of the same design with a third seed:
// within four combined standard errors (each half-width is 1.96 of its standard error).
TEST_F(FreshFinalists, FreshFigureAgreesWithAnotherSeedWithinItsHalfWidth) {
    const OptimiseResult result = OptimiseDesign(Setup(2), Settings());
    const StudyRow* reported = result.Reported();
    ASSERT_NE(reported, nullptr);
    StudySetup other = FreshSetup(Setup(2));
    other.analysis.seed = 12345;
    other.analysis.rays = 400'000;
    const StudyRow check = EvaluatePoint(other, reported->values);
    const Share& a = reported->shares[kRodShare];
    const Share& b = check.shares[kRodShare];
    EXPECT_GT(a.halfWidth, 0);
    EXPECT_NEAR(a.percent, b.percent, 4 * std::hypot(a.halfWidth, b.halfWidth) / 1.96);
}

TEST_F(FreshFinalists, SameSettingsRepeatTheResultOnAnyNumberOfThreads) {
    const OptimiseResult one = OptimiseDesign(Setup(1), Settings());
    const OptimiseResult two = OptimiseDesign(Setup(2), Settings());
    ASSERT_EQ(one.evaluations.size(), two.evaluations.size());
    for (std::size_t i = 0; i < one.evaluations.size(); ++i) {
        EXPECT_EQ(one.evaluations[i].values[0].text, two.evaluations[i].values[0].text);
        EXPECT_EQ(one.evaluations[i].figures, two.evaluations[i].figures);
    }
    ASSERT_EQ(one.finalists.size(), two.finalists.size());
    for (std::size_t k = 0; k < one.finalists.size(); ++k) {
        EXPECT_EQ(one.finalists[k].evaluation, two.finalists[k].evaluation);
        EXPECT_EQ(one.finalists[k].fresh.figures, two.finalists[k].fresh.figures);
    }
}

TEST_F(FreshFinalists, OneFinalistIsTheSearchsBestEvaluatedAgain) {
    OptimiseSettings settings = Settings();
    settings.finalists = 1;
    std::vector<std::pair<int, int>> told;
    settings.finalistProgress = [&](int done, int total) { told.emplace_back(done, total); };
    const OptimiseResult result = OptimiseDesign(Setup(2), settings);
    ASSERT_EQ(result.finalists.size(), 1u);
    EXPECT_EQ(result.finalists[0].evaluation, result.best);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
}

TEST(FinalRays, TwentyTimesTheSearchsRaysAndAtLeastAMillion) {
    const std::vector<std::pair<long long, long long>> cases{
        {1'000, 1'000'000}, {50'000, 1'000'000}, {60'000, 1'200'000}, {1'000'000, 20'000'000}};
    for (const auto& [rays, final] : cases) {
        AnalysisOptions search;
        search.rays = rays;
        EXPECT_EQ(DefaultFinalRays(search), final) << rays;
    }
}

// The sweep has no seed: its best is probed along each parameter, and the largest jump of the
// goal between neighbouring probes is reported.
struct StepsCase {
    const char* name;
    std::vector<ParameterRange> box;
    int evaluations;
    double leastJump; // the largest jump is at least this (percentage points)
};

class SweepSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(SweepSteps, ProbesAboutTheBestInsideTheBoxAndTheirLargestJump) {
    const StepsCase& c = GetParam();
    const StudySetup setup;
    OptimiseSettings settings;
    settings.box = c.box;
    settings.evaluations = c.evaluations;
    const OptimiseResult result = OptimiseDesign(setup, settings);
    ASSERT_TRUE(result.best.has_value());
    const StudyRow& best = result.evaluations[*result.best];
    EXPECT_EQ(result.Reported(), &best);
    EXPECT_TRUE(result.finalists.empty());
    ASSERT_EQ(result.steps.size(), c.box.size());
    double largest = 0;
    for (std::size_t k = 0; k < c.box.size(); ++k) {
        const ParameterSteps& steps = result.steps[k];
        EXPECT_EQ(steps.parameter, k);
        ASSERT_EQ(steps.probes.size(), steps.offsets.size());
        const double width = c.box[k].high - c.box[k].low;
        for (std::size_t i = 0; i < steps.probes.size(); ++i) {
            const StudyRow& probe = steps.probes[i];
            const double offset = steps.offsets[i];
            EXPECT_TRUE(offset == 0 || std::find(StepOffsets().begin(), StepOffsets().end(),
                                                 std::abs(offset)) != StepOffsets().end());
            // along parameter k only, inside the box, in order
            for (std::size_t j = 0; j < c.box.size(); ++j) {
                const double v = probe.values[j].value;
                EXPECT_GE(v, c.box[j].low);
                EXPECT_LE(v, c.box[j].high);
                if (j == k) {
                    EXPECT_NEAR(v, best.values[j].value + offset * width, 1e-12 * width);
                } else {
                    EXPECT_EQ(probe.values[j].text, best.values[j].text);
                }
            }
            if (i > 0) {
                EXPECT_LT(steps.offsets[i - 1], offset);
            }
            // each probe is the sweep of its design
            EXPECT_EQ(probe.figures, EvaluatePoint(setup, probe.values).figures);
        }
        // the best itself, and every offset either side that stays inside the box
        EXPECT_EQ(std::count(steps.offsets.begin(), steps.offsets.end(), 0.0), 1);
        for (double offset : StepOffsets()) {
            for (double signed_offset : {-offset, offset}) {
                const double v = best.values[k].value + signed_offset * width;
                const bool inside = v >= c.box[k].low && v <= c.box[k].high;
                EXPECT_EQ(std::count(steps.offsets.begin(), steps.offsets.end(), signed_offset),
                          inside ? 1 : 0)
                    << signed_offset;
            }
        }
        // the largest jump: between the neighbours it names, no smaller than any other
        ASSERT_FALSE(std::isnan(steps.largestJump));
        ASSERT_LT(steps.jumpAt + 1, steps.probes.size());
        const auto goal = [&](std::size_t i) { return GoalValue(settings.goal, steps.probes[i]); };
        EXPECT_EQ(steps.largestJump, std::abs(goal(steps.jumpAt + 1) - goal(steps.jumpAt)));
        for (std::size_t i = 0; i + 1 < steps.probes.size(); ++i) {
            if (steps.probes[i].Ran() && steps.probes[i + 1].Ran()) {
                EXPECT_GE(steps.largestJump, std::abs(goal(i + 1) - goal(i)));
            }
        }
        largest = std::max(largest, steps.largestJump);
    }
    EXPECT_GE(largest, c.leastJump);
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, SweepSteps,
    testing::Values(
        // the best lies on a step just before the lamp and the rod overlap (b near 10.47):
        // probes past it are refused, and the share falls by over a point within 1% of the range
        StepsCase{"b_up_to_refusal", {{StudyParameter::B, 8, 10.6}}, 80, 1.0},
        // the share grows with b: the best at the box's edge, probed on one side only
        StepsCase{"best_at_the_edge", {{StudyParameter::B, 8, 9}}, 30, 0},
        StepsCase{"shifts", {{StudyParameter::D1, -1, 1}, {StudyParameter::D2, -1, 1}}, 60, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The stop hook, asked before each new point: the search ends there, what was done stays, and
// the finalists (or the steps) are still evaluated.
struct StopCase {
    const char* name;
    StudyModel model;
    int stopAfter; // the points evaluated when the hook says stop; -1: never
};

class StopHook : public testing::TestWithParam<StopCase> {};

TEST_P(StopHook, EndsTheSearchWhereItSaysStop) {
    const StopCase& c = GetParam();
    StudySetup setup;
    setup.model = c.model;
    setup.analysis.rays = 3'000;
    setup.analysis.threads = 2;
    OptimiseSettings settings;
    settings.box = {{StudyParameter::B, 8, 10}};
    settings.evaluations = 20;
    settings.finalRays = 10'000;
    int evaluated = 0;
    settings.progress = [&](int done, int) { evaluated = done; };
    settings.stop = [&] { return c.stopAfter >= 0 && evaluated >= c.stopAfter; };
    const OptimiseResult result = OptimiseDesign(setup, settings);

    const bool stops = c.stopAfter >= 0;
    EXPECT_EQ(result.stopped, stops);
    EXPECT_EQ(result.evaluations.size(), stops ? static_cast<std::size_t>(c.stopAfter) : 20u);
    if (result.evaluations.empty()) {
        EXPECT_FALSE(result.best.has_value());
        EXPECT_EQ(result.Reported(), nullptr);
        EXPECT_TRUE(result.finalists.empty());
        EXPECT_TRUE(result.steps.empty());
        return;
    }
    ASSERT_NE(result.Reported(), nullptr);
    if (c.model == StudyModel::Analyse) {
        EXPECT_EQ(result.finalists.size(), std::min<std::size_t>(3, result.evaluations.size()));
        EXPECT_TRUE(result.steps.empty());
    } else {
        EXPECT_TRUE(result.finalists.empty());
        EXPECT_EQ(result.steps.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, StopHook,
                         testing::Values(StopCase{"sweep_at_once", StudyModel::Sweep, 0},
                                         StopCase{"sweep_after_seven", StudyModel::Sweep, 7},
                                         StopCase{"sweep_never", StudyModel::Sweep, -1},
                                         StopCase{"analysis_at_once", StudyModel::Analyse, 0},
                                         StopCase{"analysis_after_two", StudyModel::Analyse, 2},
                                         StopCase{"analysis_after_five", StudyModel::Analyse, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
