#pragma once

// Whether a wall's vertices make a closed simple polygon.

#include "scene/problem.h"
#include "scene/scene.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

/// The first pair (i, j), i < j, in order, of edges of the closed polygon `points` that meet
/// where they must not: edges that are not neighbours and have a point in common, or
/// neighbours that run back along each other. Edge i runs from vertex i to vertex i + 1 (the
/// last back to vertex 0). Only edges that share a cell of a grid of about n cells, its
/// columns and rows at the quantiles of the vertices' coordinates, are tested: about n^1.5
/// steps for a curve, however its vertices bunch. The vertices must be finite, at least 3 and
/// differ from their neighbours.
std::optional<std::pair<std::size_t, std::size_t>> FirstCrossing(const std::vector<Point2>& points);

/// The Range problems of `points` as a wall: fewer than 3 vertices, a vertex repeating its
/// neighbour (the last and the first are neighbours), edges that cross or touch. Messages
/// name the vertices by `path` ("wall.points.3"). The vertices must be finite.
Problems PolygonProblems(const std::vector<Point2>& points, std::string_view path);
