#pragma once

// Where a ray crosses one facet outwards: the test both of the polygon's exit searches share.

#include "scene/walls/facets.h"

#include <cstdint>

namespace walls {

/// Where a ray leaves: the path length and the facet, or none (facet -1).
struct FacetExit {
    double t = 0;
    int facet = -1;
};

/// Keeps facet f in `best` when the ray from (x, y) along (dx, dy) leaves through it ahead of
/// the exit found so far; sa and sb, the sides of its ends (Facets::Side), must be sa <= 0 < sb
/// (the ray heads out through it: d.n_out > 0). A line through the facet's first vertex that
/// only touches the outline there (it comes to the vertex from the side it leaves it to) does
/// not cross it.
void KeepCrossing(const Facets& facets, std::uint32_t f, double sa, double sb, double x, double y,
                  double dx, double dy, FacetExit& best);

} // namespace walls
