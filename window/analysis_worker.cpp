#include "window/analysis_worker.h"

#include <QMetaObject>

#include <exception>
#include <memory>

AnalysisWorker::AnalysisWorker(QObject* parent) : QObject(parent) {}

AnalysisWorker::~AnalysisWorker() {
    cancel_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void AnalysisWorker::Start(const CavityState& s, bool oval, const AnalysisOptions& options) {
    if (running_) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = true;
    cancel_ = false;
    thread_ = std::thread([this, s, oval, options] {
        const auto progress = [this](const AnalysisProgress& p) {
            QMetaObject::invokeMethod(
                this, [this, p] { emit Progressed(p.raysTraced, p.raysPlanned); },
                Qt::QueuedConnection);
        };
        try {
            auto result =
                std::make_shared<AnalysisResult>(Analyse(s, oval, options, progress, &cancel_));
            QMetaObject::invokeMethod(
                this, [this, result] { End(result.get(), {}); }, Qt::QueuedConnection);
        } catch (const std::exception& e) {
            const QString problem = QString::fromStdString(e.what());
            QMetaObject::invokeMethod(
                this, [this, problem] { End(nullptr, problem); }, Qt::QueuedConnection);
        }
    });
}

void AnalysisWorker::Cancel() {
    cancel_ = true;
}

void AnalysisWorker::End(const AnalysisResult* result, const QString& problem) {
    thread_.join();
    running_ = false;
    if (result) {
        result_ = *result;
        emit Finished();
    } else {
        emit Failed(problem);
    }
}
