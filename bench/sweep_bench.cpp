// The automatic sweep of the default cavity, traced ray by ray and path by path, with drawing
// on a 500 x 500 picture. Run with --benchmark_repetitions=N to compare medians.
#include "raytrace/sweep.h"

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

CavityState DefaultCavity() {
    CavityState s;
    s.SemiMajor = 10.71;
    s.SemiMinor = 9.471;
    s.FocalHalf = std::sqrt(10.71 * 10.71 - 9.471 * 9.471);
    s.SourceRadius = 2;
    s.TargetRadius = 2.5;
    s.CavityHeight = 23;
    s.WallRefl = 0.7;
    s.EndRefl = 0.7;
    return s;
}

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
