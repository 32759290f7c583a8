// The box search: on stepped test functions with holes it finds the best plateau, stays in
// the box and its budget, never returns an infeasible point and repeats itself exactly; on
// the window's sweep it finds a design at least as good as every point of a fine study of
// the same box. The goals: each one's value and loss from a row, losses ordered as the goal's
// direction inside [0, 1], their names and report lines, a goal whose figure the runs lack
// refused before any search, and the watts and lens goals searched on a scene.
#include "study/optimiser.h"
#include "study/study_run.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

RunControl OnThreads(int threads) {
    RunControl control;
    control.threads = threads;
    return control;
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
    const BoxSearch search{c.low, c.high, c.start, c.budget, {}};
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
    const BoxSearch search{{0, 0}, {1, 1}, {0.25, 2}, 1, {}};
    const BoxResult result = MinimiseInBox(search, SteppedBowl);
    ASSERT_EQ(result.evaluations.size(), 1u);
    EXPECT_EQ(result.evaluations[0].x, (std::vector<double>{0.25, 1}));
    EXPECT_EQ(result.best, 0u);
}

TEST(BoxSearch, EveryPointInfeasibleGivesNoBest) {
    const BoxSearch search{{0, 0}, {1, 1}, {0.5, 0.5}, 30, {}};
    const BoxResult result = MinimiseInBox(search, [](const auto&) { return std::nullopt; });
    EXPECT_FALSE(result.best.has_value());
    EXPECT_EQ(result.evaluations.size(), 30u);
}

TEST(BoxSearch, EqualBoundsHoldACoordinateFixed) {
    const BoxSearch search{{0, 0.4}, {1, 0.4}, {0.2, 0.9}, 60, {}};
    const BoxResult result = MinimiseInBox(search, [](const std::vector<double>& x) {
        return std::optional(std::fabs(x[0] - 0.8) / 2 + x[1]);
    });
    for (const BoxEvaluation& e : result.evaluations) {
        ASSERT_EQ(e.x[1], 0.4);
    }
    EXPECT_NEAR(result.evaluations[*result.best].x[0], 0.8, 1e-3);
}

TEST(BoxSearch, RepeatsItselfExactly) {
    const BoxSearch search{{0, 0}, {1, 1}, {0.2, 0.2}, 100, {}};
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
    BoxSearch search{{0}, {1}, {0.5}, 20, {}};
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

// A point that ran: the rods' share 40 %, cv 0.25 of `cvOf`, then the first rod's `power`
// figures (rod_w, its half-width, heat_w, delta_t_k, focal_radial_cm, focal_tangential_cm).
StudyRow GoalRow(std::vector<double> power = {}, const char* cvOf = "absorption") {
    StudyRow row;
    row.figures.assign(FigureNames(StudyModel::Analyse).size(), 0.4);
    row.figures.insert(row.figures.end(), power.begin(), power.end());
    row.shares[kRodShare].percent = 40;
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
    const char* text; // the report line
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
    }
    EXPECT_NEAR(GoalLoss(c.goal, row), c.loss, 1e-15);
    // a point that did not run: no value, the worst loss
    EXPECT_TRUE(std::isnan(GoalValue(c.goal, StudyRow{})));
    EXPECT_EQ(GoalLoss(c.goal, StudyRow{}), 1);
}

const std::vector<double> kLens{300, 2, 100, 12, 30, 40};

INSTANTIATE_TEST_SUITE_P(
    Goals, GoalTest,
    testing::Values(GoalCase{"rod", OptimiseGoal::MaximiseRod, {}, 40, 0.6, "maximise rod: 40 %"},
                    GoalCase{"cv",
                             OptimiseGoal::MinimiseCv,
                             {},
                             0.25,
                             0.2,
                             "minimise cv (of the arrival by angle): 0.25"},
                    GoalCase{"rod_w", OptimiseGoal::MaximiseRodW, kLens, 300, 0.25,
                             "maximise rod-w: 300 W"},
                    GoalCase{"focal_radial", OptimiseGoal::MaximiseFocalRadial, kLens, 30, 0.25,
                             "maximise focal-radial: 30 cm"},
                    // a diverging lens is as strong as a converging one of the same length
                    GoalCase{"focal_radial_diverging",
                             OptimiseGoal::MaximiseFocalRadial,
                             {300, 2, 100, 12, -30, -40},
                             -30,
                             0.25,
                             "maximise focal-radial: -30 cm"},
                    GoalCase{"focal_radial_no_lens",
                             OptimiseGoal::MaximiseFocalRadial,
                             {300, 2, 0, 0, kInfinity, kInfinity},
                             kInfinity,
                             0,
                             "maximise focal-radial: inf cm"},
                    GoalCase{"rod_w_without_watts", OptimiseGoal::MaximiseRodW, {}, kNaN, 1, ""},
                    GoalCase{"focal_radial_without_heat",
                             OptimiseGoal::MaximiseFocalRadial,
                             {300, 2, kNaN, kNaN, kNaN, kNaN},
                             kNaN,
                             1,
                             ""}),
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
    const OptimiseResult result = OptimiseDesign(SceneSetup(GoalScene(true)), settings);
    ASSERT_FALSE(result.evaluations.empty());
    for (const StudyRow& row : result.evaluations) {
        EXPECT_TRUE(row.Ran());
    }
    EXPECT_FALSE(result.best.has_value());
}

} // namespace
