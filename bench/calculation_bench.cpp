// The whole calculation behind one press of OK and one of Raytrace (Calculate), from the typed
// texts, as orvane-batch trace and the Python package's sweep run it: the core's time that a
// call from Python adds its overhead to. The automatic sweep without and with the 500 x 500
// picture, and the manual sweep of 17 rays, where the overhead of a call shows most.
#include "study/calculation.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Calculate(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    CalculationInput input; // the window's starting texts
    input.automatic = state.range(1) != 0;
    PlotSurface picture;
    for (auto _ : state) {
        if (drawn) {
            picture.Prepare(500, 500);
        }
        const Calculation calc = Calculate(input, drawn ? &picture : nullptr);
        benchmark::DoNotOptimize(calc.figures);
    }
    state.SetLabel(std::string(input.automatic ? "automatic" : "manual") +
                   (drawn ? ", with picture" : ""));
}

BENCHMARK(BM_Calculate)
    ->Name("Calculate")
    ->ArgNames({"picture", "automatic"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
