// The box search: on stepped test functions with holes it finds the best plateau, stays in
// the box and its budget, never returns an infeasible point and repeats itself exactly; on
// the window's sweep it finds a design at least as good as every point of a fine study of
// the same box.
#include "study/optimiser.h"
#include "study/study_run.h"

#include <gtest/gtest.h>

#include <cmath>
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

} // namespace
