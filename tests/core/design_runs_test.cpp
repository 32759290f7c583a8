// The designer's runs: a preview, then the full run whose figures are AnalyseScene's to the
// last digit; a new scene cancels the runs of the one before, whose later events never come.

#include "analysis/design_runs.h"
#include "analysis/ray_paths.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace testscene;

// The events of the runs, gathered from their thread.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DesignRunEvent> events;

    DesignRuns::Callback Sink() {
        return [this](DesignRunEvent e) {
            std::lock_guard lock(mutex);
            events.push_back(std::move(e));
            changed.notify_all();
        };
    }
};

TEST(DesignRunsTest, PreviewThenTheFullRunEqualToAnalyseScene) {
    DesignRunSettings settings;
    settings.options.rays = 60'000;
    settings.options.threads = 2;
    settings.previewRays = 5'000;
    Events events;
    DesignRuns runs;
    const std::uint64_t generation = runs.Start(DefaultScene(), settings, events.Sink());
    runs.Join();
    ASSERT_GE(events.events.size(), 2u);
    EXPECT_EQ(events.events.front().kind, DesignRunEvent::Kind::Preview);
    EXPECT_EQ(events.events.front().result->rays, 5'000);
    const DesignRunEvent& last = events.events.back();
    ASSERT_EQ(last.kind, DesignRunEvent::Kind::Final);
    EXPECT_EQ(last.generation, generation);
    const AnalysisResult direct = AnalyseScene(DefaultScene(), settings.options);
    EXPECT_EQ(last.result->fractions.rod.value, direct.fractions.rod.value);
    EXPECT_EQ(last.result->fractions.rod.halfWidth, direct.fractions.rod.halfWidth);
    EXPECT_EQ(last.result->uniformity.cv, direct.uniformity.cv);
}

TEST(DesignRunsTest, ANewSceneCancelsTheOneBefore) {
    DesignRunSettings slow;
    slow.options.rays = 400'000'000;
    slow.options.threads = 2;
    slow.previewRays = 0;
    DesignRunSettings quick = slow;
    quick.options.rays = 20'000;
    Events events;
    DesignRuns runs;
    const std::uint64_t first = runs.Start(DefaultScene(), slow, events.Sink());
    const std::uint64_t second = runs.Start(DefaultScene(0.9), quick, events.Sink());
    runs.Join();
    EXPECT_GT(second, first);
    ASSERT_FALSE(events.events.empty());
    // the first run ended cancelled, before any event of the second
    bool secondBegun = false;
    for (const DesignRunEvent& e : events.events) {
        if (e.generation == first) {
            EXPECT_FALSE(secondBegun);
            if (e.kind == DesignRunEvent::Kind::Final) {
                EXPECT_TRUE(e.result->cancelled);
            }
        } else {
            secondBegun = true;
        }
    }
    EXPECT_EQ(events.events.back().generation, second);
    EXPECT_EQ(events.events.back().kind, DesignRunEvent::Kind::Final);
    EXPECT_FALSE(events.events.back().result->cancelled);
}

TEST(DesignRunsTest, ASceneThatCannotBeTracedFails) {
    Scene s = DefaultScene();
    s.rods[0].x = 30;
    Events events;
    DesignRuns runs;
    runs.Start(s, {}, events.Sink());
    runs.Join();
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].kind, DesignRunEvent::Kind::Failed);
    EXPECT_NE(events.events[0].problem.find("rod 0"), std::string::npos);
}

} // namespace

namespace {

// The sampled rays start on a lamp's surface and stay inside the wall.
TEST(RayPathsTest, StartOnALampAndStayInsideTheWall) {
    const Scene scene = testscene::DefaultScene();
    const std::vector<std::vector<Point2>> paths = SampleRayPaths(scene, 50, 3);
    ASSERT_EQ(paths.size(), 50u);
    const LampSpec& lamp = scene.lamps[0];
    for (const std::vector<Point2>& path : paths) {
        ASSERT_GE(path.size(), 2u);
        EXPECT_NEAR(std::hypot(path[0].x - lamp.x, path[0].y - lamp.y), lamp.radius, 1e-9);
        for (const Point2& p : path) {
            const double e = p.x * p.x / (testscene::kA * testscene::kA) +
                             p.y * p.y / (testscene::kB * testscene::kB);
            EXPECT_LE(e, 1 + 1e-9);
        }
    }
    // the same seed, the same rays; another, others
    EXPECT_EQ(SampleRayPaths(scene, 5, 3)[4].size(), paths[4].size());
    EXPECT_EQ(SampleRayPaths(scene, 5, 3)[4][1].x, paths[4][1].x);
    EXPECT_NE(SampleRayPaths(scene, 5, 4)[4][1].x, paths[4][1].x);
}

} // namespace
