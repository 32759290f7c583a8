// The analysis on a thread of its own, the way the window runs it: the end arrives once, after
// every progress report, whether the run finishes, is cancelled at any moment, cannot run, or
// its owner goes away first. The ThreadSanitizer build runs this test (label "threads").
//
// Cancel moments come from a seeded engine; a failure prints the round and the seed. Longer runs
// by hand take other seeds from ORVANE_SEED:
//   for s in $(seq 1 100); do ORVANE_SEED=$s analysis_background_test || break; done
#include "analysis/background.h"
#include "tests/support/cavities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace {

using testcav::DefaultCavity;

AnalysisOptions Options(long long rays, int threads) {
    AnalysisOptions o;
    o.rays = rays;
    o.threads = threads;
    return o;
}

// What the callbacks saw, handed over under a lock as the window's event queue would.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable changed;
    int progress = 0;
    int ends = 0;
    int progressAfterEnd = 0;
    std::optional<AnalysisOutcome> outcome;

    BackgroundAnalysis::ProgressCallback Progress() {
        return [this](const AnalysisProgress&) {
            std::lock_guard<std::mutex> lock(mutex);
            ++progress;
            progressAfterEnd += ends;
        };
    }
    BackgroundAnalysis::EndCallback End() {
        return [this](AnalysisOutcome o) {
            std::lock_guard<std::mutex> lock(mutex);
            ++ends;
            outcome = std::move(o);
            changed.notify_all();
        };
    }
    /// Waits for the end, at most a minute (a hang fails the test instead of stopping it).
    bool WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [this] { return ends > 0; });
    }
};

bool SameFractions(const PowerFractions& x, const PowerFractions& y) {
    const Estimate* ex[] = {&x.rod, &x.lamp, &x.wall, &x.caps, &x.escaped, &x.limit};
    const Estimate* ey[] = {&y.rod, &y.lamp, &y.wall, &y.caps, &y.escaped, &y.limit};
    for (std::size_t i = 0; i < std::size(ex); ++i) {
        if (std::memcmp(&ex[i]->value, &ey[i]->value, sizeof(double)) != 0 ||
            std::memcmp(&ex[i]->halfWidth, &ey[i]->halfWidth, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

TEST(BackgroundAnalysis, FinishesWithTheFiguresOfADirectRun) {
    const AnalysisOptions o = Options(40 * kBlockRays, 2);
    const AnalysisResult direct = Analyse(DefaultCavity(), false, o);
    Mailbox box;
    BackgroundAnalysis run;
    run.Start(DefaultCavity(), false, o, box.Progress(), box.End());
    ASSERT_TRUE(box.WaitForEnd());
    run.Join();
    EXPECT_EQ(box.ends, 1);
    EXPECT_EQ(box.progressAfterEnd, 0);
    EXPECT_GT(box.progress, 0);
    ASSERT_TRUE(box.outcome->result);
    EXPECT_FALSE(box.outcome->result->cancelled);
    EXPECT_EQ(box.outcome->result->rays, direct.rays);
    EXPECT_TRUE(SameFractions(box.outcome->result->fractions, direct.fractions));
}

TEST(BackgroundAnalysis, ACavityThatCannotRunEndsWithItsProblem) {
    CavityState flat = DefaultCavity();
    flat.CavityHeight = 0;
    Mailbox box;
    BackgroundAnalysis run;
    run.Start(flat, false, Options(kBlockRays, 1), box.Progress(), box.End());
    ASSERT_TRUE(box.WaitForEnd());
    run.Join();
    EXPECT_EQ(box.ends, 1);
    EXPECT_FALSE(box.outcome->result);
    EXPECT_EQ(box.outcome->problem, CavityProblem(flat));
}

// Cancel at a random moment, from the start to after the end, on one to three threads, with
// the next run started on the same object: each run ends once, either whole with the direct
// run's figures or cancelled with fewer rays.
TEST(BackgroundAnalysis, CancelAtAnyMoment) {
    const char* given = std::getenv("ORVANE_SEED");
    const std::uint64_t seed = given ? std::strtoull(given, nullptr, 10) : 20261217;
    std::mt19937_64 rng(seed);
    const AnalysisOptions whole = Options(64 * kBlockRays, 1);
    const AnalysisResult direct = Analyse(DefaultCavity(), false, whole);
    BackgroundAnalysis run;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", seed " << seed);
        AnalysisOptions o = whole;
        o.threads = 1 + static_cast<int>(rng() % 3);
        const bool atOnce = rng() % 4 == 0;
        const auto wait = std::chrono::microseconds(rng() % 40'000);
        Mailbox box;
        run.Start(DefaultCavity(), false, o, box.Progress(), box.End());
        if (!atOnce) {
            std::this_thread::sleep_for(wait);
        }
        run.Cancel();
        ASSERT_TRUE(box.WaitForEnd());
        if (round % 2 == 0) {
            run.Join(); // otherwise the next Start waits for the thread
        }
        EXPECT_EQ(box.ends, 1);
        EXPECT_EQ(box.progressAfterEnd, 0);
        ASSERT_TRUE(box.outcome->result);
        const AnalysisResult& r = *box.outcome->result;
        if (r.cancelled) {
            EXPECT_LT(r.rays, direct.rays);
            EXPECT_EQ(r.rays % kBlockRays, 0);
        } else {
            EXPECT_EQ(r.rays, direct.rays);
            EXPECT_TRUE(SameFractions(r.fractions, direct.fractions));
        }
    }
}

// The owner goes away while the analysis runs: its destructor cancels and waits, and the end
// has been told by the time it returns.
TEST(BackgroundAnalysis, DestroyingItCancelsAndWaits) {
    Mailbox box;
    {
        BackgroundAnalysis run;
        run.Start(DefaultCavity(), false, Options(1'000'000'000, 2), box.Progress(), box.End());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> lock(box.mutex);
    EXPECT_EQ(box.ends, 1);
    ASSERT_TRUE(box.outcome->result);
    EXPECT_TRUE(box.outcome->result->cancelled);
}

} // namespace
