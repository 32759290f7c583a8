#pragma once

// A closed counter-clockwise polygon's facets as flat arrays, shared by the polygonal wall's
// lookup structures: facet i runs from vertex i to vertex i + 1.

#include "scene/scene.h"

#include <vector>

namespace walls {

/// The facets of a closed counter-clockwise polygon.
struct Facets {
    std::vector<Point2> vertex;  ///< the vertices, the first once more at the end
    std::vector<Point2> tangent; ///< facet i's unit direction
    std::vector<double> length;  ///< facet i's length
    double size = 0;             ///< the largest |x| or |y| of a vertex

    /// The number of facets.
    int Count() const { return static_cast<int>(length.size()); }

    /// The outward unit normal of facet f.
    Point2 Normal(int f) const { return {tangent[f].y, -tangent[f].x}; }

    /// The squared distance from (px, py) to facet f.
    double Distance2(int f, double px, double py) const {
        const double wx = px - vertex[f].x;
        const double wy = py - vertex[f].y;
        const double along = wx * tangent[f].x + wy * tangent[f].y;
        if (along <= 0) {
            return wx * wx + wy * wy;
        }
        if (along >= length[f]) {
            const double ux = px - vertex[f + 1].x;
            const double uy = py - vertex[f + 1].y;
            return ux * ux + uy * uy;
        }
        const double across = wx * tangent[f].y - wy * tangent[f].x;
        return across * across;
    }

    /// Which side of the line along (dx, dy) through (px, py) vertex v lies on: cross(d, v - p),
    /// positive to the left. Every use of a vertex gets the same value, so a ray through a
    /// vertex finds it on the same side for both facets that meet there.
    double Side(int v, double px, double py, double dx, double dy) const {
        return dx * (vertex[v].y - py) - dy * (vertex[v].x - px);
    }
};

/// The facets of the counter-clockwise outline `ccw` (at least three vertices, no repeats).
Facets MakeFacets(const std::vector<Point2>& ccw);

} // namespace walls
