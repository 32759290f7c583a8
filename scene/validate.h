#pragma once

// What a scene of the right form may still not be: every geometric and range problem, each a
// Range problem with a sentence that names the part ("rod 1 overlaps lamp 0").

#include "scene/problem.h"
#include "scene/scene.h"

/// Every problem of `scene`, in a fixed order; empty when it can be traced.
Problems ValidateScene(const Scene& scene);
