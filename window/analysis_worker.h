#pragma once

// The physical analysis on a worker thread (a BackgroundAnalysis): started from the window's
// thread, it reports its progress and its end there through queued calls, so the window never
// waits for it. Cancel sets the analysis's cancel flag, which it checks between blocks of rays.

#include "analysis/background.h"
#include "cavity/cavity_state.h"

#include <QObject>
#include <QString>

class AnalysisWorker : public QObject {
    Q_OBJECT

  public:
    explicit AnalysisWorker(QObject* parent = nullptr);
    /// Cancels a running analysis and waits for its thread.
    ~AnalysisWorker() override;

    /// Starts the analysis of `s` (oval wall when `oval`) on a new thread; does nothing while
    /// one is running.
    void Start(const CavityState& s, bool oval, const AnalysisOptions& options);
    /// Asks the running analysis to stop; Finished follows with the result marked cancelled.
    void Cancel();
    /// True from Start until Finished or Failed has been emitted.
    bool Running() const { return running_; }
    /// The figures of the last analysis that finished.
    const AnalysisResult& Result() const { return result_; }

  signals:
    /// `traced` rays of the `planned` ones are done.
    void Progressed(long long traced, long long planned);
    /// The analysis ended (Result() holds its figures, cancelled or not).
    void Finished();
    /// The analysis could not run: `problem` says why.
    void Failed(const QString& problem);

  private:
    /// Back on the window's thread: joins the worker and tells the end.
    void End(const AnalysisOutcome& outcome);

    BackgroundAnalysis background_;
    bool running_ = false;
    AnalysisResult result_;
};
