// Coverage-guided fuzzing of the main window with libFuzzer: each input is a fresh window
// worked by the same driver as window_fuzz, its decisions read from the input's bytes. An
// invariant that does not hold aborts, so that libFuzzer keeps the input. Build and run as
// described in tests/fuzz/CMakeLists.txt; not part of the test run.

#include "window_driver.h"

#include "window/message_seam.h"
#include "window/orvane_unit1.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Steps per input: enough for a setup, a few sweeps and the panel.
constexpr int kStepsPerInput = 48;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PrepareQtForDriver();
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    static QApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1 form;
    RecordingSeam seam;
    form.SetMessageSeam(&seam);
    ByteChoices choices(data, size);
    WindowDriver driver(form, seam, choices, 20);
    try {
        for (int i = 0; i < kStepsPerInput && !choices.Exhausted(); ++i) {
            driver.Step();
        }
    } catch (const Violation& v) {
        std::fprintf(stderr, "window_libfuzzer: %s\n%s\n", v.what.c_str(),
                     driver.Replay().toStdString().c_str());
        std::abort();
    }
    return 0;
}
