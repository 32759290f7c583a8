// The wall shapes in the tracer's inner loop, all in the default cavity's size (a = 10.71,
// b = 9.471), so the rates compare:
//   Bounce: a ray bouncing inside the wall as off a mirror, Exit + Normal + reflection per item,
//   each
//           bounce starting where the last ended (the tracer's chain of dependent steps);
//   Exit:   Exit alone for independent rays from inside points in fixed random directions.
// Run with --benchmark_repetitions=N to compare medians.
#include "scene/wall.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kA = 10.71;
constexpr double kB = 9.471;

enum Shape { Ellipse, Oval, DoubleEllipse, Polygon4096 };

const char* ShapeName(int shape) {
    switch (shape) {
    case Oval:
        return "oval";
    case DoubleEllipse:
        return "double-ellipse";
    case Polygon4096:
        return "polygon-4096";
    default:
        return "ellipse";
    }
}

WallSpec Form(int shape) {
    WallSpec form;
    form.a = kA;
    form.b = kB;
    switch (shape) {
    case Oval:
        form.shape = WallShape::Oval;
        break;
    case DoubleEllipse:
        form.shape = WallShape::DoubleEllipse;
        break;
    case Polygon4096:
        // inscribed in the ellipse
        form.shape = WallShape::Polygon;
        for (int i = 0; i < 4096; ++i) {
            const double t = 2 * std::numbers::pi * i / 4096;
            form.points.push_back({kA * std::cos(t), kB * std::sin(t)});
        }
        break;
    default:
        form.shape = WallShape::Ellipse;
        break;
    }
    return form;
}

void BM_Bounce(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const auto wall = MakeWall(Form(shape));
    // off the axes and foci, so the chain visits the whole wall at many angles
    double x = 1.3;
    double y = -0.7;
    double dx = std::cos(0.3);
    double dy = std::sin(0.3);
    for (auto _ : state) {
        const double t = wall->Exit(x, y, dx, dy);
        x += t * dx;
        y += t * dy;
        const Point2 n = wall->Normal(x, y);
        const double dn = dx * n.x + dy * n.y;
        dx -= 2 * dn * n.x;
        dy -= 2 * dn * n.y;
    }
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    state.SetLabel(ShapeName(shape));
    state.SetItemsProcessed(state.iterations());
}

void BM_Exit(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const auto wall = MakeWall(Form(shape));
    // inside every shape: within the ellipse's inscribed polygon, shrunk
    struct Ray {
        double x, y, dx, dy;
    };
    std::vector<Ray> rays(4096);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (Ray& r : rays) {
        const double at = 2 * std::numbers::pi * unit(rng);
        const double depth = 0.99 * std::sqrt(unit(rng));
        const double dir = 2 * std::numbers::pi * unit(rng);
        r = {depth * kA * std::cos(at), depth * kB * std::sin(at), std::cos(dir), std::sin(dir)};
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i];
        benchmark::DoNotOptimize(wall->Exit(r.x, r.y, r.dx, r.dy));
        i = (i + 1) & (rays.size() - 1);
    }
    state.SetLabel(ShapeName(shape));
    state.SetItemsProcessed(state.iterations());
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgName("shape")->Arg(Ellipse)->Arg(Oval)->Arg(DoubleEllipse)->Arg(Polygon4096);
}

BENCHMARK(BM_Bounce)->Name("Bounce")->Apply(Shapes);
BENCHMARK(BM_Exit)->Name("Exit")->Apply(Shapes);

} // namespace
