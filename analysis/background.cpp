#include "analysis/background.h"

#include <exception>
#include <utility>

BackgroundAnalysis::~BackgroundAnalysis() {
    Cancel();
    Join();
}

void BackgroundAnalysis::Start(const CavityState& s, bool oval, const AnalysisOptions& options,
                               ProgressCallback progress, EndCallback end) {
    Join();
    cancel_ = false;
    thread_ =
        std::thread([this, s, oval, options, progress = std::move(progress), end = std::move(end)] {
            AnalysisOutcome outcome;
            try {
                outcome.result = Analyse(s, oval, options, progress, &cancel_);
            } catch (const std::exception& e) {
                outcome.problem = e.what();
            }
            end(std::move(outcome));
        });
}

void BackgroundAnalysis::Cancel() {
    cancel_ = true;
}

void BackgroundAnalysis::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}
