#pragma once

// The polygonal wall: a closed simple polygon of flat facets, any number of them.

#include "scene/wall.h"
#include "scene/walls/exit_table.h"
#include "scene/walls/facet_grid.h"
#include "scene/walls/facets.h"

#include <cstdint>
#include <vector>

/// A closed simple polygon, worked counter-clockwise whatever the order of its vertices.
class PolygonWall final : public Wall {
  public:
    /// The polygon through `points` (at least three distinct, either orientation; a last
    /// vertex repeating the first is dropped).
    explicit PolygonWall(std::vector<Point2> points);

    /// The first facet ahead the ray leaves through (d.n_out > 0): among its line's facets in the
    /// exit table, or along the grid when the table does not file its line.
    double Exit(double x, double y, double dx, double dy) const override;
    /// The outward normal of the facet this thread's last exit left through, when (x, y) is
    /// its point, else of the facet nearest to (x, y).
    Point2 Normal(double x, double y) const override;
    /// Whether (x, y) is inside by parity, or within the on-wall share of a facet.
    bool Contains(double x, double y) const override;
    /// The distance to the nearest facet.
    double Clearance(double x, double y) const override;
    /// The on-wall share of the wall's size.
    double Tolerance() const override;

  private:
    std::uint64_t serial_; // tells this wall's exits from another's
    walls::Facets facets_;
    walls::FacetGrid grid_;
    walls::ExitTable exits_;
};
