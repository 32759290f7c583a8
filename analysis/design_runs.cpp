#include "analysis/design_runs.h"

#include <exception>
#include <utility>

DesignRuns::~DesignRuns() {
    Cancel();
    Join();
}

std::uint64_t DesignRuns::Start(const Scene& scene, const DesignRunSettings& settings,
                                Callback callback) {
    Cancel();
    Join();
    cancel_ = false;
    const std::uint64_t generation = ++generation_;
    thread_ = std::thread([this, scene, settings, generation, callback = std::move(callback)] {
        const auto send = [&](DesignRunEvent event) {
            event.generation = generation;
            callback(std::move(event));
        };
        try {
            // Step: the preview, a few rays with the same seed
            if (settings.previewRays > 0 && settings.previewRays < settings.options.rays) {
                AnalysisOptions quick = settings.options;
                quick.rays = settings.previewRays;
                quick.targetError.reset();
                AnalysisResult preview = AnalyseScene(scene, quick, {}, &cancel_);
                if (cancel_) {
                    return;
                }
                send({DesignRunEvent::Kind::Preview, 0, std::move(preview), {}, {}});
            }
            // Step: the full run, with its progress
            AnalysisResult full = AnalyseScene(
                scene, settings.options,
                [&](const AnalysisProgress& p) {
                    send({DesignRunEvent::Kind::Progress, 0, std::nullopt, p, {}});
                },
                &cancel_);
            send({DesignRunEvent::Kind::Final, 0, std::move(full), {}, {}});
        } catch (const std::exception& e) {
            send({DesignRunEvent::Kind::Failed, 0, std::nullopt, {}, e.what()});
        }
    });
    return generation;
}

void DesignRuns::Cancel() {
    cancel_ = true;
}

void DesignRuns::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}
