// Seeded random driver for the main window: generated texts, check boxes, button presses, design
// files saved and opened, physical analyses, and visits to the designer opened on the accepted
// cavity (worked by the designer driver, then closed), in random order, with the window's and
// the designer's invariants checked after every step.
//
//   window_fuzz [--seed N] [--steps N] [--seconds S] [--bound S] [--slow S] [--trace]
//
// --seed     seed of the std::mt19937_64 that makes every decision (default: a random one)
// --steps    number of steps (default 2000, or no limit when only --seconds is given)
// --seconds  stop after this many seconds of wall time
// --bound    longest a single handler may take, in seconds, before the run fails (default 20)
// --slow     print every press whose handler took longer than this many seconds, with its replay
// --trace    print every step
//
// The seed is printed first, so that every run can be repeated: a failure prints the seed, the
// step, the failed invariant, and the window's texts at the last setup with every action since.
// Exit status: 0 when every invariant held, 1 when one did not, 2 for a usage error, 3 when a
// handler did not return within the bound (the watchdog ends the run).

#include "window_driver.h"

#include "window/message_seam.h"
#include "window/orvane_unit1.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ORVANE_FUZZ_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_FUZZ_SANITIZER 1
#endif
#ifdef ORVANE_FUZZ_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// What the watchdog and the sanitizer's death callback print.
std::uint64_t g_seed = 0;
std::atomic<long> g_step{0};
std::mutex g_mutex;
std::string g_pressing; // the press in progress, with the replay that leads to it

void PrintInFlight(const char* why) {
    // called from the watchdog or from the sanitizer as it ends the run: no lock that the main
    // thread might hold is taken for long, and the text was prepared before the press began
    std::fprintf(stderr, "\nwindow_fuzz: %s at step %ld (seed %llu)\n%s\n", why, g_step.load(),
                 static_cast<unsigned long long>(g_seed), g_pressing.c_str());
    std::fprintf(stderr, "repeat with: window_fuzz --seed %llu --steps %ld\n",
                 static_cast<unsigned long long>(g_seed), g_step.load());
    std::fflush(stderr);
}

#ifdef ORVANE_FUZZ_SANITIZER
void OnSanitizerDeath() {
    PrintInFlight("sanitizer report");
}
#endif

// Ends the run when a handler has been running for longer than the bound.
class Watchdog {
  public:
    explicit Watchdog(double boundSeconds) : bound_(boundSeconds), thread_([this] { Run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Start() { startNs_.store(Now()); }
    void Stop() { startNs_.store(0); }

  private:
    static long long Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200));
            const long long start = startNs_.load();
            if (start != 0 && (Now() - start) * 1e-9 > bound_) {
                char why[96];
                std::snprintf(why, sizeof why, "a handler ran for more than %g s", bound_);
                PrintInFlight(why);
                std::_Exit(3);
            }
        }
    }

    double bound_;
    std::atomic<long long> startNs_{0};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

[[noreturn]] void Usage(const char* message) {
    std::fprintf(stderr,
                 "window_fuzz: %s\nusage: window_fuzz [--seed N] [--steps N] [--seconds S] "
                 "[--bound S] [--slow S] [--trace]\n",
                 message);
    std::exit(2);
}

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out >= 0;
}

} // namespace

int main(int argc, char** argv) {
    bool seedGiven = false;
    double steps = -1;
    double seconds = -1;
    double bound = 20;
    double slow = -1;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](double& out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], out)) {
                Usage(("missing or bad value for " + arg).c_str());
            }
            ++i;
        };
        if (arg == "--seed") {
            if (i + 1 >= argc) {
                Usage("missing value for --seed");
            }
            char* end = nullptr;
            g_seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0') {
                Usage("bad value for --seed");
            }
            seedGiven = true;
        } else if (arg == "--steps") {
            value(steps);
        } else if (arg == "--seconds") {
            value(seconds);
        } else if (arg == "--bound") {
            value(bound);
        } else if (arg == "--slow") {
            value(slow);
        } else if (arg == "--trace") {
            trace = true;
        } else {
            Usage(("unknown argument " + arg).c_str());
        }
    }
    if (!seedGiven) {
        g_seed =
            (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }
    if (steps < 0 && seconds < 0) {
        steps = 2000;
    }
    std::fprintf(stderr, "window_fuzz: seed %llu\n", static_cast<unsigned long long>(g_seed));
    std::fflush(stderr);
#ifdef ORVANE_FUZZ_SANITIZER
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif

    PrepareQtForDriver();
    QApplication app(argc, argv);
    TForm1 form;
    RecordingSeam seam;
    form.SetMessageSeam(&seam);
    form.show();

    SeededChoices choices(g_seed);
    WindowDriver driver(form, seam, choices, bound);
    Watchdog watchdog(bound);
    driver.beforePress = [&](const std::string& what) {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_pressing = "while running: " + what + "\n" + driver.Replay().toStdString();
        }
        watchdog.Start();
    };
    driver.afterPress = [&] { watchdog.Stop(); };

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double nextProgress = 10;
    try {
        while ((steps < 0 || g_step.load() < steps) && (seconds < 0 || elapsed() < seconds)) {
            g_step.fetch_add(1);
            driver.Step();
            const double pressSeconds = driver.Stats().lastPressSeconds;
            if (trace) {
                std::fprintf(stderr, "%6ld %s (%.3f s)\n", g_step.load(),
                             driver.Recent().back().c_str(), pressSeconds);
            }
            if (slow >= 0 && pressSeconds > slow) {
                std::fprintf(stderr, "window_fuzz: step %ld took %.3f s\n%s\n", g_step.load(),
                             pressSeconds, g_pressing.c_str());
            }
            if (elapsed() >= nextProgress) {
                const DriverStats& st = driver.Stats();
                std::fprintf(stderr,
                             "window_fuzz: %.0f s, %ld steps, %ld setups (%ld passed), %ld "
                             "sweeps, %ld designer visits\n",
                             elapsed(), st.steps, st.setups, st.setupsPassed,
                             st.autoSweeps + st.manualSweeps, st.designerVisits);
                nextProgress += 10;
            }
            // let posted paint and layout events run now and then, as the event loop would
            if (g_step.load() % 64 == 0) {
                QApplication::processEvents();
            }
        }
    } catch (const Violation& v) {
        std::fprintf(stderr, "\nwindow_fuzz: FAILED at step %ld (seed %llu): %s\n", g_step.load(),
                     static_cast<unsigned long long>(g_seed), v.what.c_str());
        std::fprintf(stderr, "%s\n", driver.Replay().toStdString().c_str());
        std::fprintf(stderr, "repeat with: window_fuzz --seed %llu --steps %ld\n",
                     static_cast<unsigned long long>(g_seed), g_step.load());
        return 1;
    }

    const DriverStats& st = driver.Stats();
    std::printf("window_fuzz: seed %llu, %ld steps in %.1f s\n",
                static_cast<unsigned long long>(g_seed), st.steps, elapsed());
    std::printf("  setups %ld: %ld passed, %ld stopped at a field that is not a number\n",
                st.setups, st.setupsPassed, st.setupsStoppedByConversion);
    std::printf("  sweeps: %ld automatic, %ld manual, %ld refused (Edit6 not an integer)\n",
                st.autoSweeps, st.manualSweeps, st.sweepsRefused);
    std::printf("  resets %ld; Calculate %ld: %ld wrote, %ld showed a message\n", st.resets,
                st.panelPresses, st.panelWrites, st.panelMessages);
    std::printf("  message boxes %ld, repaints %ld\n", st.messages, st.repaints);
    std::printf("  automatic sweeps compared with one RayTrace per ray %ld; repeated sweeps %ld\n",
                st.plainSweepComparisons, st.repeatedSweeps);
    std::printf("  designs saved and read back %ld, opened again over other texts %ld, saves "
                "refused %ld\n",
                st.designSaves, st.designsReopened, st.designSavesRefused);
    std::printf("  design files opened %ld: %ld refused\n", st.designFiles, st.designFilesRefused);
    std::printf("  analyses %ld: %ld finished, %ld cancelled, %ld dialogs closed while running, "
                "%ld with options refused\n",
                st.analyses, st.analysesFinished, st.analysesCancelled, st.analysesClosed,
                st.analysisOptionsRefused);
    std::printf("  designer visits %ld: %ld designer steps, %ld closed with unsaved changes, %ld "
                "closes answered by Cancel\n",
                st.designerVisits, st.designerSteps, st.designerClosedUnsaved,
                st.designerClosesRefused);
    std::printf("  slowest handler: %.3f s (%s)\n", st.slowestSeconds, st.slowestStep.c_str());
    return 0;
}
