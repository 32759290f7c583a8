#pragma once

// The analyses behind a designer: after each edit a quick preview of the scene, then the full
// run, on a thread of their own. A new scene cancels the runs of the one before; every event
// carries the generation of the scene it belongs to, so that the caller can drop stale ones.
// The full run is exactly AnalyseScene(scene, options): its figures equal those of any other
// caller with the same scene, options and seed.

#include "analysis/analysis.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

/// What a designer's runs trace.
struct DesignRunSettings {
    AnalysisOptions options;        ///< the full run's
    long long previewRays = 30'000; ///< the preview's, with the same seed; 0: no preview
};

/// One event of the runs, in order: the preview's end, the full run's progress, its end.
struct DesignRunEvent {
    enum class Kind { Preview, Progress, Final, Failed } kind = Kind::Preview;
    std::uint64_t generation = 0;
    std::optional<AnalysisResult> result; ///< Preview, Final (cancelled when stopped early)
    AnalysisProgress progress;            ///< Progress
    std::string problem;                  ///< Failed: why the scene cannot be traced
};

class DesignRuns {
  public:
    using Callback = std::function<void(DesignRunEvent)>;

    DesignRuns() = default;
    DesignRuns(const DesignRuns&) = delete;
    DesignRuns& operator=(const DesignRuns&) = delete;
    /// Cancels the runs and waits for their thread.
    ~DesignRuns();

    /// Cancels and waits for the runs of an earlier scene, then runs `scene` on a new thread:
    /// the preview, then the full run, each event passed to `callback` on that thread. Returns
    /// the generation its events carry.
    std::uint64_t Start(const Scene& scene, const DesignRunSettings& settings, Callback callback);
    /// Asks the running analysis to stop soon; its Final event follows, marked cancelled.
    void Cancel();
    /// Waits for the thread of the last runs; never call it from the callback.
    void Join();
    /// The generation of the last runs started.
    std::uint64_t Generation() const { return generation_; }

  private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::uint64_t generation_ = 0;
};
