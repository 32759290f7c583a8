// The automatic sweep of the default cavity, traced ray by ray and path by path, with drawing
// on a 500 x 500 picture. Run with --benchmark_repetitions=N to compare medians.
#include "raytrace/sweep.h"
#include "tests/support/cavities.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

enum Variant { Default, Lambert, Oval, Cutoff };

const char* VariantName(int variant) {
    switch (variant) {
    case Lambert:
        return "lambert";
    case Oval:
        return "oval";
    case Cutoff:
        return "cutoff";
    default:
        return "default";
    }
}

using testcav::DefaultCavity;

template <void (*Launch)(CavityState&, PlotSurface&, const SweepOptions&)>
void BM_Sweep(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    CavityState s = DefaultCavity();
    s.CutoffOn = variant == Cutoff;
    SweepOptions options;
    options.lambert = variant == Lambert;
    options.oval = variant == Oval;
    PlotSurface surface;
    surface.Prepare(500, 500);
    for (auto _ : state) {
        ZeroTallies(s);
        Launch(s, surface, options);
        benchmark::DoNotOptimize(s.ChordSum);
        benchmark::ClobberMemory();
    }
    state.SetLabel(VariantName(variant));
    state.SetItemsProcessed(state.iterations() * SweepRayCount(options));
}

void Variants(benchmark::internal::Benchmark* b) {
    b->ArgName("variant")->Arg(Default)->Arg(Lambert)->Arg(Oval)->Arg(Cutoff);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Sweep<LaunchRaysPlain>)->Name("PlainSweep")->Apply(Variants);
BENCHMARK(BM_Sweep<LaunchRays>)->Name("FastSweep")->Apply(Variants);

} // namespace
