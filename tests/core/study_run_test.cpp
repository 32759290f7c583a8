// Points on worker threads: each index once, the progress told in order, cancel and errors;
// a study's rows in the grid's order on any number of threads, equal to the calculation of
// each cavity alone, refused points kept as rows with their messages; a scene whose lamps
// have watts gives the first rod's watts, heat and lens in its rows and its table.
#include "cavity/setup.h"
#include "cavity/setup_run.h"
#include "study/point_runner.h"
#include "study/study_run.h"
#include "study/study_table.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

RunControl OnThreads(int threads) {
    RunControl control;
    control.threads = threads;
    return control;
}

class RunPointsTest : public testing::TestWithParam<int> {};

TEST_P(RunPointsTest, RunsEveryIndexOnceAndTellsTheProgressInOrder) {
    constexpr std::size_t kCount = 257;
    std::vector<std::atomic<int>> runs(kCount);
    std::vector<std::size_t> told;
    RunControl control;
    control.threads = GetParam();
    control.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, kCount);
        told.push_back(done);
    };
    const std::thread::id caller = std::this_thread::get_id();
    const std::size_t done = RunPoints(kCount, control, [&](std::size_t i) { ++runs[i]; });
    EXPECT_EQ(done, kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(runs[i], 1) << i;
    }
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), kCount);
    for (std::size_t k = 1; k < told.size(); ++k) {
        EXPECT_LE(told[k - 1], told[k]);
    }
    EXPECT_EQ(std::this_thread::get_id(), caller);
}

INSTANTIATE_TEST_SUITE_P(Threads, RunPointsTest, testing::Values(0, 1, 2, 3, 8));

TEST(RunPoints, UsesTheThreadsAskedForAtMostOnePerPoint) {
    EXPECT_EQ(ThreadsForPoints(3, 100), 3);
    EXPECT_EQ(ThreadsForPoints(8, 2), 2);
    EXPECT_EQ(ThreadsForPoints(4, 0), 1);
    EXPECT_GE(ThreadsForPoints(0, 100), 1);
}

TEST(RunPoints, NoPointStartsAfterCancel) {
    std::atomic<bool> cancel{false};
    std::atomic<int> started{0};
    RunControl control;
    control.threads = 2;
    control.cancel = &cancel;
    const std::size_t done = RunPoints(1000, control, [&](std::size_t) {
        if (++started == 10) {
            cancel = true;
        }
    });
    EXPECT_LT(done, 1000u);
    EXPECT_EQ(done, static_cast<std::size_t>(started.load()));
}

TEST(RunPoints, ThrowsThePointsError) {
    RunControl control;
    control.threads = 2;
    EXPECT_THROW(RunPoints(100, control,
                           [](std::size_t i) {
                               if (i == 37) {
                                   throw std::runtime_error("point 37");
                               }
                           }),
                 std::runtime_error);
}

// b from 9 to 10.5 crosses the overlap of lamp and rod: at b = 10.5 only the thinnest rod fits.
const StudyGrid kTwoAxes{{{StudyParameter::B, 9, 10.5, 4}, {StudyParameter::R2, 2, 3, 3}}};

class StudyThreadsTest : public testing::TestWithParam<int> {};

TEST_P(StudyThreadsTest, RowsInGridOrderEqualToEachCavityAlone) {
    const StudySetup setup;
    const std::vector<StudyRow> rows = RunStudy(setup, kTwoAxes, OnThreads(GetParam()));
    ASSERT_EQ(rows.size(), 12u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<ParameterValue> point = kTwoAxes.Point(i);
        ASSERT_EQ(rows[i].values.size(), 2u);
        EXPECT_EQ(rows[i].values[0].text, point[0].text);
        EXPECT_EQ(rows[i].values[1].text, point[1].text);

        CalculationInput input;
        input.setup.b = point[0].text;
        input.setup.r2 = point[1].text;
        const Calculation alone = Calculate(input);
        EXPECT_EQ(rows[i].messages, alone.messages) << i;
        ASSERT_EQ(rows[i].Ran(), alone.swept) << i;
        if (alone.swept) {
            const CalculationFigures& f = *alone.figures;
            const std::vector<double> expected{f.c,      f.perimeter, f.total,     f.target,
                                               f.source, f.limits,    f.reflector, f.meanChord};
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(rows[i].figures[k], expected[k])
                    << i << " " << FigureNames(setup.model)[k];
            }
            EXPECT_EQ(rows[i].shares[kRodShare].percent, 100 * f.target / f.total);
        }
    }
    EXPECT_GT(RowsRun(rows), 0u);  // some points ran
    EXPECT_LT(RowsRun(rows), 12u); // and some were refused
}

INSTANTIATE_TEST_SUITE_P(Threads, StudyThreadsTest, testing::Values(1, 2, 3));

TEST(Study, RefusedPointsAreRowsWithTheirMessages) {
    const StudyGrid grid{{{StudyParameter::R1, 2, 6, 3}}}; // 2, 4, 6: 6 is too large
    const std::vector<StudyRow> rows = RunStudy({}, grid);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].Ran());
    EXPECT_TRUE(rows[0].messages.empty());
    EXPECT_FALSE(rows[2].Ran());
    EXPECT_EQ(rows[2].values[0].text, "6");
    EXPECT_EQ(rows[2].messages,
              (std::vector<std::string>{"r1 too large", "correct the data and try again"}));
}

TEST(Study, TheBaseTextsAndSwitchesReachEveryPoint) {
    StudySetup setup;
    setup.base.setup.oval = true;
    setup.base.lambert = true;
    setup.base.setup.h = "30";
    const StudyGrid grid{{{StudyParameter::D2, -0.5, 0.5, 2}}};
    const std::vector<StudyRow> rows = RunStudy(setup, grid, OnThreads(2));
    for (const StudyRow& row : rows) {
        CalculationInput input = setup.base;
        input.setup.d2 = row.values[0].text;
        ASSERT_TRUE(row.Ran());
        EXPECT_EQ(row.figures[3], Calculate(input).figures->target) << row.values[0].text;
    }
}

TEST(Study, CancelledPointsHaveNeitherFiguresNorMessages) {
    std::atomic<bool> cancel{true};
    RunControl control;
    control.cancel = &cancel;
    const std::vector<StudyRow> rows =
        RunStudy({}, StudyGrid{{{StudyParameter::H, 5, 9, 5}}}, control);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(RowsRun(rows), 0u);
    EXPECT_EQ(rows[4].values[0].text, "9");
    EXPECT_TRUE(rows[4].messages.empty());
    EXPECT_FALSE(RowReached(rows[4]));
}

// The analysis with few rays: enough to tell a point from its neighbours, quick to run.
StudySetup AnalyseSetup(RodModel rod) {
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    setup.analysis.rays = 20'000;
    setup.analysis.rod = rod;
    setup.analysis.seed = 5;
    return setup;
}

// A reflectivity outside 0 to 1 is clamped as the window clamps it, and the row says so: its
// notes (also its messages) name the value typed and the value used, and its figures are those
// of the value used.
class ClampedStudy : public testing::TestWithParam<StudyModel> {};

TEST_P(ClampedStudy, RowsNoteTheValueUsed) {
    const StudySetup setup =
        GetParam() == StudyModel::Analyse ? AnalyseSetup(RodModel::Black) : StudySetup{};
    const std::vector<StudyRow> rows =
        RunStudy(setup, StudyGrid{{{StudyParameter::Refl, 0, 1.5, 4}}}, OnThreads(2));
    ASSERT_EQ(rows.size(), 4u); // 0, 0.5, 1, 1.5
    const std::vector<std::vector<std::string>> notes{{"refl 0 is not above 0, so 0.01 is used"},
                                                      {},
                                                      {},
                                                      {"refl 1.5 is outside 0 to 1, so 1 is used"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i].Ran()) << i;
        EXPECT_EQ(rows[i].notes, notes[i]) << i;
        EXPECT_EQ(rows[i].messages, notes[i]) << i;
    }
    EXPECT_EQ(rows[3].figures, rows[2].figures);
}

INSTANTIATE_TEST_SUITE_P(Models, ClampedStudy,
                         testing::Values(StudyModel::Sweep, StudyModel::Analyse));

TEST(ClampedStudy, ARefusedRowHasItsBoxesThenTheNotes) {
    StudySetup setup;
    setup.base.setup.r1 = "5.8";
    setup.base.setup.endRefl = "-1";
    const std::vector<StudyRow> rows =
        RunStudy(setup, StudyGrid{{{StudyParameter::Refl, 2, 2, 1}}}, OnThreads(1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].Ran());
    EXPECT_TRUE(RowReached(rows[0]));
    EXPECT_EQ(rows[0].messages,
              (std::vector<std::string>{kR1TooLarge, kCorrectData,
                                        "refl 2 is outside 0 to 1, so 1 is used",
                                        "end-refl -1 is outside 0 to 1, so 0.01 is used"}));
}

TEST(AnalyseStudy, EachRowEqualsOneAnalysisOfItsCavityOnAnyThreads) {
    StudySetup setup = AnalyseSetup(RodModel::Dielectric);
    setup.analysis.threads = 2; // a study runs each point on one thread
    const StudyGrid grid{{{StudyParameter::RodIndex, 1.5, 2, 2}, {StudyParameter::R1, 2, 6, 2}}};
    const std::vector<StudyRow> rows = RunStudy(setup, grid, OnThreads(2));
    ASSERT_EQ(rows.size(), 4u);
    for (const StudyRow& row : rows) {
        if (row.values[1].text == "6") { // r1 too large: refused by the setup
            EXPECT_FALSE(row.Ran());
            EXPECT_EQ(row.messages.front(), "r1 too large");
            continue;
        }
        ASSERT_TRUE(row.Ran());
        CavityState state;
        SetupTexts texts;
        texts.r1 = row.values[1].text;
        ASSERT_TRUE(RunSetup(texts, '.', state, nullptr).accepted);
        AnalysisOptions options = setup.analysis;
        options.rodIndex = row.values[0].value;
        const AnalysisResult alone = Analyse(state, false, options);
        const PowerFractions& f = alone.fractions;
        const std::vector<double> expected{f.rod.value,
                                           f.rod.halfWidth,
                                           f.lamp.value,
                                           f.lamp.halfWidth,
                                           f.wall.value,
                                           f.wall.halfWidth,
                                           f.caps.value,
                                           f.caps.halfWidth,
                                           f.escaped.value,
                                           f.escaped.halfWidth,
                                           f.limit.value,
                                           f.limit.halfWidth,
                                           f.tubes.value,
                                           f.tubes.halfWidth,
                                           alone.uniformity.maxOverMean,
                                           alone.uniformity.minOverMean,
                                           alone.uniformity.cv};
        EXPECT_EQ(row.figures, expected) << row.values[0].text;
        EXPECT_EQ(row.shares[kRodShare].percent, 100 * f.rod.value);
        EXPECT_EQ(row.shares[kReflectorShare].percent, 100 * f.wall.value + 100 * f.caps.value);
        EXPECT_EQ(row.cv, alone.uniformity.cv);
    }
}

TEST(AnalyseStudy, OptionsItCannotRunAreMessagesOfTheirPoints) {
    const StudyGrid grid{{{StudyParameter::RodIndex, 0.5, 1.5, 2}}}; // n = 0.5 is below 1
    const std::vector<StudyRow> rows =
        RunStudy(AnalyseSetup(RodModel::Dielectric), grid, OnThreads(2));
    EXPECT_FALSE(rows[0].Ran());
    ASSERT_EQ(rows[0].messages.size(), 1u);
    EXPECT_EQ(rows[0].messages[0], [] {
        AnalysisOptions o;
        o.rod = RodModel::Dielectric;
        o.rodIndex = 0.5;
        return OptionsProblem(o);
    }());
    EXPECT_TRUE(rows[1].Ran());
}

TEST(AnalyseStudy, ATargetErrorNotReachedIsSaidInTheRow) {
    StudySetup setup = AnalyseSetup(RodModel::Black);
    setup.analysis.targetError = 1e-6;
    setup.analysis.maxRays = 20'000;
    const std::vector<StudyRow> rows =
        RunStudy(setup, StudyGrid{{{StudyParameter::H, 20, 20, 1}}}, OnThreads(1));
    ASSERT_TRUE(rows[0].Ran());
    ASSERT_EQ(rows[0].messages.size(), 1u);
    EXPECT_TRUE(rows[0].messages[0].starts_with("the target error was not reached within "));
}

// The default cavity with a lamp of 1000 W at half efficiency and a dielectric rod; with
// `thermal`, its heat (a third of what it absorbs) and its Nd:YAG lens.
Scene WattsScene(bool thermal) {
    Scene scene = testscene::DefaultScene(0.9, 0.9);
    scene.lamps[0].electricalPower = 1000;
    scene.lamps[0].radiativeEfficiency = 0.5;
    RodSpec& rod = scene.rods[0];
    rod.model = RodModel::Dielectric;
    rod.absorption = 0.5;
    if (thermal) {
        RodThermalSpec heat;
        heat.material = "nd-yag";
        heat.heatFraction = 1.0 / 3;
        rod.thermal = heat;
    }
    return scene;
}

class SceneWattsTest : public testing::TestWithParam<bool> {};

TEST_P(SceneWattsTest, RowsHaveTheFirstRodsWattsHeatAndLensAsItsAnalysisGivesThem) {
    const bool thermal = GetParam();
    StudySetup setup;
    setup.model = StudyModel::Analyse;
    setup.scene = WattsScene(thermal);
    setup.analysis.rays = 5'000;
    const StudyParameter radius = StudyParameter::ScenePath("rods.0.radius");
    const std::vector<StudyRow> rows =
        RunStudy(setup, StudyGrid{{{radius, 2, 2.5, 2}}}, OnThreads(2));
    const std::vector<std::string>& all = AllFigureNames(StudyModel::Analyse);
    auto figure = [&](const StudyRow& row, const char* name) {
        return FigureAt(row, *FigureIndex(StudyModel::Analyse, name));
    };
    for (const StudyRow& row : rows) {
        ASSERT_TRUE(row.Ran()) << row.values[0].text;
        ASSERT_EQ(row.figures.size(), all.size());
        // one rod: its watts are the rods' share of the 500 W emitted
        EXPECT_DOUBLE_EQ(figure(row, "rod_w"), figure(row, "rod") * 500);
        EXPECT_DOUBLE_EQ(figure(row, "rod_w_half_width"), figure(row, "rod_half_width") * 500);
        Scene alone = *setup.scene;
        alone.rods[0].radius = row.values[0].value;
        const AnalysisResult r = AnalyseScene(alone, setup.analysis);
        if (!thermal) {
            for (const char* name : {"heat_w", "delta_t_k", "focal_radial_cm"}) {
                EXPECT_TRUE(std::isnan(figure(row, name))) << name;
            }
            continue;
        }
        ASSERT_TRUE(r.thermal[0].has_value());
        EXPECT_DOUBLE_EQ(figure(row, "heat_w"), figure(row, "rod_w") / 3);
        EXPECT_EQ(figure(row, "delta_t_k"), r.thermal[0]->deltaTK);
        EXPECT_EQ(figure(row, "focal_radial_cm"), r.thermal[0]->radial->fit.FocalCm());
        EXPECT_EQ(figure(row, "focal_tangential_cm"), r.thermal[0]->tangential->fit.FocalCm());
        EXPECT_GT(figure(row, "focal_radial_cm"), 0); // Nd:YAG focuses
    }

    // the table: the figures the rows have, after the model's own
    const StudyTable table = MakeStudyTable(StudyModel::Analyse, {radius}, rows);
    std::vector<std::string> expected{"cv", "rod_w", "rod_w_half_width"};
    if (thermal) {
        expected.insert(expected.end(),
                        {"heat_w", "delta_t_k", "focal_radial_cm", "focal_tangential_cm"});
    }
    expected.emplace_back("messages");
    const std::vector<std::string> tail(table.header.end() - static_cast<long>(expected.size()),
                                        table.header.end());
    EXPECT_EQ(tail, expected);
}

INSTANTIATE_TEST_SUITE_P(Heat, SceneWattsTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "thermal" : "watts_only"; });

TEST(FixedParameters, ListTheFieldsNotVariedAndTheSweep) {
    StudySetup setup;
    setup.base.setup.oval = true;
    EXPECT_EQ(FixedParametersText(setup, {StudyParameter::B, StudyParameter::R2}),
              "a=10.71, r1=2, refl=0.7, end-refl=0.7, h=23, d1=0, d2=0, oval, sweep: automatic");
    setup.base.automatic = false;
    setup.base.npnt = "3";
    setup.base.lambert = true;
    EXPECT_TRUE(FixedParametersText(setup, {}).ends_with(
        "d1=0, d2=0, oval, sweep: manual from point 3, Lambert"));
}

TEST(FixedParameters, ListTheAnalysisOptionsNotVaried) {
    StudySetup setup = AnalyseSetup(RodModel::Dielectric);
    EXPECT_TRUE(FixedParametersText(setup, {StudyParameter::RodIndex})
                    .ends_with("d2=0, analyse: dielectric rod alpha=0.1, Lambert emission, "
                               "20000 rays, seed 5"));
    setup.analysis.targetError = 0.002;
    setup.analysis.rod = RodModel::Black;
    EXPECT_TRUE(FixedParametersText(setup, {}).ends_with(
        "analyse: black rod, Lambert emission, half-width 0.002, seed 5"));
}

} // namespace
