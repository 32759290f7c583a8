#pragma once

// A sample of a run's rays as paths across the cavity: the first rays of the run with its
// seed, each walked as the analysis walks it, seen along the cavity's axis.

#include "scene/scene.h"

#include <cstdint>
#include <vector>

/// The paths of rays 0 to `rays` - 1 of a run of `scene` seeded with `seed`: each a polyline
/// from where the lamp emitted it to where it ended, in the scene's unit. Throws ProblemError
/// for a scene that cannot be traced.
std::vector<std::vector<Point2>> SampleRayPaths(const Scene& scene, int rays, std::uint64_t seed);
