#pragma once

// The built orvane-batch run as a separate process.

#include <QProcess>
#include <QString>
#include <QStringList>

/// What one run of orvane-batch gave.
struct BatchRun {
    bool finished = false; ///< it ended by itself, with an exit status
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs orvane-batch with `args` and waits for it (the wait only catches a hang).
inline BatchRun RunBatchProcess(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ORVANE_BATCH_EXE), args);
    BatchRun run;
    run.finished = process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
