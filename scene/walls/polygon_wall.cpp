#include "scene/walls/polygon_wall.h"

#include "scene/walls/on_wall.h"
#include "scene/walls/polygon_outline.h"

#include <atomic>
#include <optional>
#include <utility>

namespace {

// The last exit found on this thread: the wall, the point (computed as a caller computes it,
// start + t * direction) and the facet. A normal asked for at that point is that facet's, with
// no search: the tracer asks for the normal where the exit it has just found ends.
struct LastExit {
    std::uint64_t wall;
    double x;
    double y;
    int facet;
};
thread_local LastExit lastExit{0, 0, 0, 0};

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

PolygonWall::PolygonWall(std::vector<Point2> points)
    : serial_(NextSerial()),
      facets_(walls::MakeFacets(walls::CounterClockwiseOutline(std::move(points)))), grid_(facets_),
      exits_(facets_) {}

double PolygonWall::Exit(double x, double y, double dx, double dy) const {
    const std::optional<walls::FacetExit> filed = exits_.Exit(facets_, x, y, dx, dy);
    const walls::FacetExit exit = filed ? *filed : grid_.Walk(facets_, x, y, dx, dy);
    if (exit.facet >= 0) {
        lastExit = {serial_, x + exit.t * dx, y + exit.t * dy, exit.facet};
    }
    return exit.t;
}

Point2 PolygonWall::Normal(double x, double y) const {
    const LastExit& last = lastExit;
    if (last.wall == serial_ && last.x == x && last.y == y) {
        return facets_.Normal(last.facet);
    }
    return facets_.Normal(grid_.NearestFacet(facets_, x, y));
}

bool PolygonWall::Contains(double x, double y) const {
    const double band = Tolerance();
    if (!grid_.NearBox(x, y, band)) {
        return false;
    }
    return grid_.OddCrossings(facets_, x, y) || grid_.Nearest(facets_, x, y).distance <= band;
}

double PolygonWall::Clearance(double x, double y) const {
    return grid_.Nearest(facets_, x, y).distance;
}

double PolygonWall::Tolerance() const {
    return walls::kOnWallShare * facets_.size;
}
