// orvane-batch: runs the main window's calculation without a display and prints its texts.
#include "batch/batch_run.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// Qt's own notices (a missing runtime directory and the like) are not the tool's output.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "orvane-batch: %s\n", qPrintable(message));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto parsed = ParseBatchArgs(args, error);
    if (!parsed) {
        std::cerr << UsageErrorText(args, error);
        return 2;
    }
    if (parsed->command == BatchArgs::Command::Help) {
        return RunBatch(*parsed, std::cout, std::cerr);
    }

    // The window runs offscreen: no display is needed, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    // The tool's texts are for scripts: its window writes '.' decimals whatever the locale.
    QLocale::setDefault(QLocale::c());
    try {
        return RunBatch(*parsed, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "orvane-batch: " << e.what() << '\n';
        return 1;
    }
}
