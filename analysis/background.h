#pragma once

// The physical analysis on a thread of its own, for a caller that must not wait for it (the
// window's analysis dialog). The progress and the end are reported on that thread through
// callbacks; the caller hands them on to its own thread and joins the analysis's thread when
// the end arrives. Cancel sets the flag that Analyse checks between blocks of rays.

#include "analysis/analysis.h"
#include "cavity/cavity_state.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

/// How an analysis on its own thread ended: its figures, or why it could not run.
struct AnalysisOutcome {
    std::optional<AnalysisResult> result; ///< the figures, cancelled or not
    std::string problem;                  ///< why the analysis did not run, when no result
};

class BackgroundAnalysis {
  public:
    using ProgressCallback = std::function<void(const AnalysisProgress&)>;
    using EndCallback = std::function<void(AnalysisOutcome)>;

    BackgroundAnalysis() = default;
    BackgroundAnalysis(const BackgroundAnalysis&) = delete;
    BackgroundAnalysis& operator=(const BackgroundAnalysis&) = delete;
    /// Cancels a running analysis and waits for its thread.
    ~BackgroundAnalysis();

    /// Waits for the thread of an earlier analysis, then analyses `s` (oval wall when `oval`)
    /// on a new thread, which calls `progress` between blocks and `end` once, last.
    void Start(const CavityState& s, bool oval, const AnalysisOptions& options,
               ProgressCallback progress, EndCallback end);
    /// Asks the running analysis to stop soon; its end still follows, marked cancelled.
    void Cancel();
    /// Waits for the thread of the last analysis started; never call it from a callback.
    void Join();

  private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};
