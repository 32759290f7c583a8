#pragma once

// A polygon's vertices as its wall uses them: each once, counter-clockwise.

#include "scene/scene.h"

#include <vector>

namespace walls {

/// The vertices of the closed polygon `points` (either orientation, the first vertex perhaps
/// repeated at the end) with repeats of a vertex dropped, in counter-clockwise order.
std::vector<Point2> CounterClockwiseOutline(std::vector<Point2> points);

} // namespace walls
