#include "window/analysis_worker.h"

#include <QMetaObject>

#include <utility>

AnalysisWorker::AnalysisWorker(QObject* parent) : QObject(parent) {}

AnalysisWorker::~AnalysisWorker() = default;

void AnalysisWorker::Start(const CavityState& s, bool oval, const AnalysisOptions& options) {
    if (running_) {
        return;
    }
    running_ = true;
    background_.Start(
        s, oval, options,
        [this](const AnalysisProgress& p) {
            QMetaObject::invokeMethod(
                this, [this, p] { emit Progressed(p.raysTraced, p.raysPlanned); },
                Qt::QueuedConnection);
        },
        [this](AnalysisOutcome outcome) {
            QMetaObject::invokeMethod(
                this, [this, outcome = std::move(outcome)] { End(outcome); }, Qt::QueuedConnection);
        });
}

void AnalysisWorker::Cancel() {
    background_.Cancel();
}

void AnalysisWorker::End(const AnalysisOutcome& outcome) {
    background_.Join();
    running_ = false;
    if (outcome.result) {
        result_ = *outcome.result;
        emit Finished();
    } else {
        emit Failed(QString::fromStdString(outcome.problem));
    }
}
