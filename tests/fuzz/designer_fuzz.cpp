// Seeded random driver for the cavity designer: the designer driver (designer_driver.cpp) on a
// designer showing examples/flow_tube.json, its decisions from a seeded std::mt19937_64.
//
//   designer_fuzz [--seed N] [--steps N] [--seconds S]
//
// A failure prints the seed and the step. Exit status: 0 every invariant held, 1 one did not,
// 2 a usage error.

#include "designer_driver.h"

#include "designer/designer_window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

int main(int argc, char* argv[]) {
    std::uint64_t seed = std::random_device{}();
    long steps = -1;
    double seconds = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::strtod(argv[i + 1], nullptr);
        } else {
            std::fprintf(stderr, "usage: designer_fuzz [--seed N] [--steps N] [--seconds S]\n");
            return 2;
        }
    }
    if (steps < 0 && seconds < 0) {
        steps = 300;
    }
    PrepareQtForDriver();
    QApplication app(argc, argv);
    std::printf("designer_fuzz --seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    SeededChoices choices(seed);
    DesignerWindow window(ExampleScene(QStringLiteral("flow_tube.json")));
    DesignerDriver driver(window, choices);
    QElapsedTimer clock;
    clock.start();
    long step = 0;
    for (; (steps < 0 || step < steps) && (seconds < 0 || clock.elapsed() < seconds * 1000);
         ++step) {
        if (const std::string failed = driver.Step(); !failed.empty()) {
            std::fprintf(stderr,
                         "designer_fuzz: %s at step %ld (%s)\nrepeat with: designer_fuzz --seed "
                         "%llu --steps %ld\n",
                         failed.c_str(), step, driver.LastAction().c_str(),
                         static_cast<unsigned long long>(seed), step + 1);
            return 1;
        }
    }
    std::printf("designer_fuzz: %ld steps, every invariant held (%.1f s)\n", step,
                clock.elapsed() / 1000.0);
    return 0;
}
