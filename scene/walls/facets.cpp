/*
 * Builds a polygon's facet arrays from its counter-clockwise vertices: each facet's length and
 * unit direction, the largest vertex coordinate magnitude, and the vertices with the first
 * repeated.
 */
#include "scene/walls/facets.h"

#include <algorithm>
#include <cmath>

namespace walls {

Facets MakeFacets(const std::vector<Point2>& ccw) {
    Facets f;
    const std::size_t n = ccw.size();
    f.vertex.resize(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        // i % n maps i == n back to vertex 0, closing the outline so facet n - 1 ends where facet
        // 0 begins.
        f.vertex[i] = ccw[i % n];
        f.size = std::max({f.size, std::abs(f.vertex[i].x), std::abs(f.vertex[i].y)});
    }
    f.tangent.resize(n);
    f.length.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ex = f.vertex[i + 1].x - f.vertex[i].x;
        const double ey = f.vertex[i + 1].y - f.vertex[i].y;
        f.length[i] = std::sqrt(ex * ex + ey * ey);
        f.tangent[i] = {ex / f.length[i], ey / f.length[i]};
    }
    return f;
}

} // namespace walls
