// The whole calculation behind one press of OK and one of Raytrace (Calculate), from the typed
// texts, as orvane-batch trace and the Python package's sweep run it: the core's time that a
// call from Python adds its overhead to. Without a picture, and with the 500 x 500 one.
#include "study/calculation.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Calculate(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    const CalculationInput input; // the window's starting texts
    PlotSurface picture;
    for (auto _ : state) {
        if (drawn) {
            picture.Prepare(500, 500);
        }
        const Calculation calc = Calculate(input, drawn ? &picture : nullptr);
        benchmark::DoNotOptimize(calc.figures);
    }
    state.SetLabel(drawn ? "with picture" : "figures only");
}

BENCHMARK(BM_Calculate)
    ->Name("Calculate")
    ->ArgName("picture")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
