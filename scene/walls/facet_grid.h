#pragma once

// The facets of a polygon filed by the cells of a uniform grid over its bounding box: for the
// queries about a point (the nearest facet, the parity of the facets to its right) and for the
// exit of a ray whose line the exit table does not file, found by walking the cells the ray
// passes through (a 2-D DDA) until one holds a crossing no farther than the cell's end.
//
// A facet is filed in every cell its segment meets, each cell taken a little larger than it is
// (a share of the cell's size), so that a point placed in a cell by rounded arithmetic never
// misses a facet through the cell's border.

#include "scene/walls/facet_crossing.h"
#include "scene/walls/facets.h"

#include <cstdint>
#include <vector>

namespace walls {

/// A facet and the distance to it.
struct FacetDistance {
    int facet = 0;
    double distance = 0;
};

/// A polygon's facets in a uniform grid.
class FacetGrid {
  public:
    /// The grid of `facets`.
    explicit FacetGrid(const Facets& facets);

    /// The facet of `facets` (those it was built from) nearest to (x, y), and its distance.
    FacetDistance Nearest(const Facets& facets, double x, double y) const;

    /// The first facet of `facets` ahead of (x, y) along (dx, dy) that the ray leaves through
    /// (d.n_out > 0), and the path length to it, found cell by cell along the ray.
    FacetExit Walk(const Facets& facets, double x, double y, double dx, double dy) const;

    /// Whether an odd number of facets cross the half-line from (x, y) towards +x.
    bool OddCrossings(const Facets& facets, double x, double y) const;

    /// The facet nearest to (x, y), quickest for a point on the wall (in its cell's own facets).
    int NearestFacet(const Facets& facets, double x, double y) const;

    /// Whether (x, y) lies within `margin` of the polygon's bounding box.
    bool NearBox(double x, double y, double margin) const {
        return x >= minX_ - margin && x <= maxX_ + margin && y >= minY_ - margin &&
               y <= maxY_ + margin;
    }

  private:
    int CellX(double x) const {
        const double u = (x - minX_) * invW_;
        if (!(u > 0)) {
            return 0;
        }
        return u < cols_ ? static_cast<int>(u) : cols_ - 1;
    }
    int CellY(double y) const {
        const double v = (y - minY_) * invH_;
        if (!(v > 0)) {
            return 0;
        }
        return v < rows_ ? static_cast<int>(v) : rows_ - 1;
    }

    double minX_ = 0;
    double minY_ = 0;
    double maxX_ = 0;
    double maxY_ = 0;
    double cellW_ = 0;
    double cellH_ = 0;
    double invW_ = 0;
    double invH_ = 0;
    int cols_ = 1;
    int rows_ = 1;
    std::vector<std::uint32_t> cellStart_; // cell k's facets: cellFacets_[cellStart_[k]...]
    std::vector<std::uint32_t> cellFacets_;
};

} // namespace walls
