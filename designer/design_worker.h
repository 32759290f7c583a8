#pragma once

// The designer's runs (DesignRuns) for its window: events come back on the window's thread as
// signals, and those of a scene already replaced are dropped.

#include "analysis/design_runs.h"

#include <QObject>
#include <QString>

class DesignWorker : public QObject {
    Q_OBJECT

  public:
    explicit DesignWorker(QObject* parent = nullptr);
    /// Cancels the runs and waits for their thread.
    ~DesignWorker() override;

    /// Cancels the runs of the scene before and starts those of `scene`.
    void Start(const Scene& scene, const DesignRunSettings& settings);
    /// Stops the running analysis; Finished follows with the figures so far, marked cancelled.
    void Cancel();
    /// True from Start until Finished or Failed.
    bool Running() const { return running_; }

  signals:
    /// The preview's figures.
    void Previewed(const AnalysisResult& result);
    /// `traced` of `planned` rays of the full run are done.
    void Progressed(long long traced, long long planned);
    /// The full run's figures (cancelled or not).
    void Finished(const AnalysisResult& result);
    /// The scene cannot be traced: `problem` says why.
    void Failed(const QString& problem);

  private:
    void Take(const DesignRunEvent& event);

    DesignRuns runs_;
    bool running_ = false;
};
