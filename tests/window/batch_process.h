#pragma once

// The built orvane-batch run as a separate process: to its end, or until its progress line
// shows and Ctrl-C stops it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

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

/// Runs orvane-batch with `args`, its stderr on a terminal (where it shows its progress line)
/// and its stdout to a file, and sends it Ctrl-C (SIGINT) once its stderr matches `shown`.
/// Waits for its end (the wait only catches a hang). `err` has "\n" line ends.
inline BatchRun InterruptBatchProcess(const QStringList& args, const QRegularExpression& shown) {
    BatchRun run;
    QTemporaryFile outFile;
    if (!outFile.open()) {
        return run;
    }
    // Step: everything the child needs, made before the fork
    const QByteArray outPath = QFile::encodeName(outFile.fileName());
    std::vector<QByteArray> texts{QByteArray(ORVANE_BATCH_EXE)};
    for (const QString& arg : args) {
        texts.push_back(arg.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // Step: the child, on a new terminal, its stdout to the file
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const int out = open(outPath.constData(), O_WRONLY | O_TRUNC);
        if (out >= 0 && dup2(out, STDOUT_FILENO) >= 0) {
            execv(argv[0], argv.data());
        }
        _exit(127);
    }
    if (pid < 0) {
        return run;
    }

    // Step: its stderr until it closes the terminal, Ctrl-C once it shows `shown`
    QByteArray err;
    bool sent = false;
    bool hung = false;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 300000) <= 0) {
            hung = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) { // EIO: the child has ended and the terminal is closed
            break;
        }
        err.append(buffer, static_cast<qsizetype>(n));
        if (!sent && shown.match(QString::fromUtf8(err)).hasMatch()) {
            kill(pid, SIGINT);
            sent = true;
        }
    }
    if (hung) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    run.finished = !hung && WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = QString::fromUtf8(outFile.readAll());
    run.err = QString::fromUtf8(err).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}
