// The physical analysis of scenes, one thread unless said: the default cavity as a scene with
// a black rod, its wall as a polygon of 4,096 facets, a double ellipse with two lamps, the
// rod in a water-filled flow tube, a fully diffuse wall, the default scene on 2 threads, and a
// dielectric rod grey and with spectra (a greybody lamp, absorption and reflectance tables).
// items_per_second is rays per second. Also the check that a polygon wall is simple, on a wall
// of 100,000 vertices, with and without one vertex far from the others.
#include "analysis/analysis.h"
#include "scene/polygon_check.h"
#include "tests/support/scenes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

using namespace testscene;

constexpr long long kRays = 1 << 20;

enum Variant {
    kDefault,
    kPolygon,
    kDoubleEllipse,
    kFlowTube,
    kDiffuse,
    kTwoThreads,
    kDielectric,
    kSpectral
};

Scene SceneFor(Variant v) {
    Scene s = DefaultScene();
    switch (v) {
    case kPolygon:
        s.wall.shape = WallShape::Polygon;
        for (int k = 0; k < 4096; ++k) {
            const double t = 2 * std::numbers::pi * k / 4096;
            s.wall.points.push_back({kA * std::cos(t), kB * std::sin(t)});
        }
        break;
    case kDoubleEllipse:
        s.wall.shape = WallShape::DoubleEllipse;
        s.lamps = {Lamp(-2 * FocalHalf(), 0, 2), Lamp(2 * FocalHalf(), 0, 2)};
        s.rods = {Rod(0, 0, 2.5)};
        break;
    case kFlowTube: {
        TubeSpec tube;
        tube.around = BodyKind::Rod;
        tube.inner = 3;
        tube.outer = 3.5;
        s.tubes = {tube};
        break;
    }
    case kDiffuse:
        s.wall.diffuse = 1;
        break;
    case kDielectric:
    case kSpectral:
        s.rods[0].model = RodModel::Dielectric;
        if (v == kSpectral) {
            LampSpectrum spectrum;
            spectrum.greybody = Greybody{9000, 0.8, 400, 1100};
            s.lamps[0].spectrum = spectrum;
            // tables of 8 rows over the lamp's range (made-up shapes, for timing only)
            std::vector<double> nm;
            std::vector<double> alpha;
            std::vector<double> reflectance;
            for (int k = 0; k < 8; ++k) {
                nm.push_back(400 + 100 * k);
                alpha.push_back(k % 2 == 0 ? 0.02 : 0.3);
                reflectance.push_back(0.9 + 0.01 * k);
            }
            s.rods[0].absorption.table = SpectralTable{"", SpectralColumn::AlphaPerMm, nm, alpha};
            s.wall.reflectance.table =
                SpectralTable{"", SpectralColumn::Reflectance, nm, reflectance};
        }
        break;
    default:
        break;
    }
    return s;
}

void BM_Scene(benchmark::State& state) {
    const auto variant = static_cast<Variant>(state.range(0));
    const Scene scene = SceneFor(variant);
    AnalysisOptions options;
    options.rays = kRays;
    options.threads = variant == kTwoThreads ? 2 : 1;
    for (auto _ : state) {
        const AnalysisResult r = AnalyseScene(scene, options);
        benchmark::DoNotOptimize(r.fractions.rod.value);
    }
    const char* names[] = {"default, black rod", "polygon of 4096 facets",
                           "double ellipse, two lamps", "water-filled flow tube",
                           "fully diffuse wall", "default, 2 threads",
                           "dielectric rod, grey", "dielectric rod, spectra"};
    state.SetLabel(names[variant]);
    state.SetItemsProcessed(state.iterations() * kRays);
}

BENCHMARK(BM_Scene)
    ->Name("AnalyseScene")
    ->ArgName("scene")
    ->DenseRange(kDefault, kSpectral)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// FirstCrossing on an ellipse of 100,000 vertices; with `far`, one vertex a million times as
// far out (a typing slip), which must not put the other vertices into one cell of its grid.
void BM_PolygonCheck(benchmark::State& state) {
    const bool far = state.range(0) != 0;
    constexpr int kVertices = 100'000;
    std::vector<Point2> points;
    for (int k = 0; k < kVertices; ++k) {
        const double t = 2 * std::numbers::pi * k / kVertices;
        points.push_back({kA * std::cos(t), kB * std::sin(t)});
    }
    if (far) {
        points[kVertices / 4] = {points[kVertices / 4].x * 1e6, points[kVertices / 4].y * 1e6};
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(FirstCrossing(points));
    }
    state.SetLabel(far ? "one vertex far out" : "an ellipse");
    state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_PolygonCheck)
    ->Name("FirstCrossing")
    ->ArgName("far")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);

} // namespace
