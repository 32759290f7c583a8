// Study throughput: points per second of the window's sweep over a line of semi-minor axes
// of the default cavity, on 1 and 2 threads. Timed by the wall clock (the points run on
// worker threads); compare items_per_second between the thread counts for the scaling.
#include "study/study_run.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StudySweep(benchmark::State& state) {
    const StudySetup setup; // the window's starting texts, automatic sweep
    const StudyGrid grid{{{StudyParameter::B, 8, 10.4, 16}}};
    RunControl control;
    control.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::vector<StudyRow> rows = RunStudy(setup, grid, control);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.Size()));
    state.SetLabel("points");
}

BENCHMARK(BM_StudySweep)
    ->Name("StudySweep")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
