#include "designer/designer_start.h"
#include "window/orvane_unit1.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The platform Qt will use: the one named by -platform, else by QT_QPA_PLATFORM (a list of
// names to try, each perhaps with options after ':'), else empty for the default.
QByteArray PlatformAsked(int argc, char* argv[]) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return argv[i + 1];
        }
    }
    return qgetenv("QT_QPA_PLATFORM");
}

// True when the platform asked for draws on a display server (X11 or Wayland): the default,
// xcb and wayland. Any other (offscreen, vnc, eglfs, ...) needs none.
bool NeedsDisplayServer(const QByteArray& platform) {
    const QList<QByteArray> names = platform.split(';');
    for (const QByteArray& entry : names) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland")) {
            return false;
        }
    }
    return true;
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    const bool designer = AsksForDesigner(argc, argv);
    if (designer && WritesOnly(argc, argv)) {
        // a picture or a report for a script: no window, no display needed
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt aborts without a display; say how to run instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        NeedsDisplayServer(PlatformAsked(argc, argv))) {
        std::fputs("orvane: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
                   "set): run it as 'xvfb-run orvane', or use orvane-batch for scripts\n",
                   stderr);
        return 2;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    if (designer) {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--designer") != 0) {
                args.emplace_back(argv[i]);
            }
        }
        return RunDesigner(args);
    }
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
