#include "designer/design_worker.h"

#include <QMetaObject>

DesignWorker::DesignWorker(QObject* parent) : QObject(parent) {}

DesignWorker::~DesignWorker() = default;

void DesignWorker::Start(const Scene& scene, const DesignRunSettings& settings) {
    running_ = true;
    runs_.Start(scene, settings, [this](DesignRunEvent event) {
        QMetaObject::invokeMethod(
            this, [this, event = std::move(event)] { Take(event); }, Qt::QueuedConnection);
    });
}

void DesignWorker::Cancel() {
    runs_.Cancel();
}

void DesignWorker::Take(const DesignRunEvent& event) {
    if (event.generation != runs_.Generation()) {
        return; // a scene already replaced
    }
    switch (event.kind) {
    case DesignRunEvent::Kind::Preview:
        emit Previewed(*event.result);
        break;
    case DesignRunEvent::Kind::Progress:
        emit Progressed(event.progress.raysTraced, event.progress.raysPlanned);
        break;
    case DesignRunEvent::Kind::Final:
        runs_.Join();
        running_ = false;
        emit Finished(*event.result);
        break;
    case DesignRunEvent::Kind::Failed:
        runs_.Join();
        running_ = false;
        emit Failed(QString::fromStdString(event.problem));
        break;
    }
}
