#include "analysis/ray_paths.h"

#include "analysis/ray_walk.h"
#include "analysis/traced_scene.h"
#include "scene/validate.h"

namespace {

// Gathers one ray's points.
class PathRecorder : public RodEntryObserver {
  public:
    void Entered(const Vec3&, const Vec3&) override {}
    void At(const Vec3& point) override { path.push_back({point.x, point.y}); }
    bool Follows() const override { return true; }

    std::vector<Point2> path;
};

} // namespace

std::vector<std::vector<Point2>> SampleRayPaths(const Scene& scene, int rays, std::uint64_t seed) {
    if (const Problems problems = ValidateScene(scene); !problems.empty()) {
        throw ProblemError(problems);
    }
    const TracedScene traced = TraceScene(scene);
    std::vector<RodDeposits> none;
    RayOutcome outcome;
    std::vector<std::vector<Point2>> paths;
    for (int i = 0; i < rays; ++i) {
        const auto index = static_cast<std::uint64_t>(i);
        PathRecorder recorder;
        RandomStream random(seed, index);
        WalkRay(traced, random, outcome, none, &recorder, DrawColour(traced, seed, index));
        paths.push_back(std::move(recorder.path));
    }
    return paths;
}
