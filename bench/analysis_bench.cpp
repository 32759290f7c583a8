// The physical analysis of the default cavity (a = 10.71, b = 9.471, r1 = 2, r2 = 2.5,
// h = 23, reflectivities 0.7), Lambertian lamp, with a black rod and with a dielectric rod
// (n = 1.82, alpha = 0.1), on 1 and 2 threads. items_per_second is rays per second; compare
// it with the thread count for the scaling. Run with --benchmark_repetitions=N for medians.
#include "analysis/analysis.h"
#include "tests/support/cavities.h"

#include <benchmark/benchmark.h>

namespace {

constexpr long long kRays = 1 << 20;

void BM_Analyse(benchmark::State& state) {
    const bool dielectric = state.range(0) != 0;
    AnalysisOptions options;
    options.rays = kRays;
    options.threads = static_cast<int>(state.range(1));
    options.rod = dielectric ? RodModel::Dielectric : RodModel::Black;
    options.rodIndex = 1.82;
    options.rodAbsorption = 0.1;
    const CavityState s = testcav::DefaultCavity();
    for (auto _ : state) {
        const AnalysisResult r = Analyse(s, false, options);
        benchmark::DoNotOptimize(r.fractions.rod.value);
    }
    state.SetLabel(dielectric ? "dielectric" : "black");
    state.SetItemsProcessed(state.iterations() * kRays);
}

BENCHMARK(BM_Analyse)
    ->Name("Analyse")
    ->ArgNames({"dielectric", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
