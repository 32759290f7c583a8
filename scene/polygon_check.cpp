#include "scene/polygon_check.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

/// The sign of the turn from a to b to c: 1 left, -1 right, 0 on one line.
int Turn(Point2 a, Point2 b, Point2 c) {
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (cross > 0) - (cross < 0);
}

/// Whether p, on the line through a and b, lies on the segment from a to b.
bool WithinSegment(Point2 a, Point2 b, Point2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

/// Whether the segments ab and cd have a point in common.
bool SegmentsMeet(Point2 a, Point2 b, Point2 c, Point2 d) {
    const int abc = Turn(a, b, c);
    const int abd = Turn(a, b, d);
    const int cda = Turn(c, d, a);
    const int cdb = Turn(c, d, b);
    if (abc * abd < 0 && cda * cdb < 0) {
        return true;
    }
    return (abc == 0 && WithinSegment(a, b, c)) || (abd == 0 && WithinSegment(a, b, d)) ||
           (cda == 0 && WithinSegment(c, d, a)) || (cdb == 0 && WithinSegment(c, d, b));
}

/// Whether the edge from `shared` to `next` runs back along the edge from `previous` to it.
bool FoldsBack(Point2 previous, Point2 shared, Point2 next) {
    const double dot = (previous.x - shared.x) * (next.x - shared.x) +
                       (previous.y - shared.y) * (next.y - shared.y);
    return Turn(previous, shared, next) == 0 && dot > 0;
}

/// Maps coordinates to the cells of `count` columns (or rows) over [low, high]. The cells'
/// starts are quantiles of the vertices' coordinates, so that each holds about as many vertices
/// however they bunch: a vertex far from the rest cannot put all the others into one cell.
struct Axis {
    double low = 0;
    double high = 0;
    std::size_t count = 1;
    std::vector<double> starts; ///< of cells 1 .. count - 1, ascending

    /// The cells' starts at the quantiles of `values` (any order).
    void Divide(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        starts.clear();
        for (std::size_t cell = 1; cell < count; ++cell) {
            starts.push_back(values[cell * values.size() / count]);
        }
    }
    std::size_t Cell(double value) const {
        if (count == 1) {
            return 0;
        }
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), value) -
                                        starts.begin());
    }
    /// Where cell `cell` starts (`count`: where the last ends).
    double Start(std::size_t cell) const {
        return cell == 0 ? low : cell >= count ? high : starts[cell - 1];
    }
    /// A small fraction of a cell's mean width: farther than rounding can move a coordinate.
    double Margin() const { return (high - low) / static_cast<double>(count) * 0x1p-20; }
};

/// Calls `use` with each cell of the grid (xs by ys) that the segment ab passes through or
/// comes within a small margin of, so that rounding cannot leave out a cell it touches.
template <class Use>
void SegmentCells(Point2 a, Point2 b, const Axis& xs, const Axis& ys, Use use) {
    const double left = std::min(a.x, b.x);
    const double right = std::max(a.x, b.x);
    const double bottom = std::min(a.y, b.y);
    const double top = std::max(a.y, b.y);
    const auto yAt = [&](double x) {
        if (a.x == b.x) {
            return a.y;
        }
        const double t = std::clamp((x - a.x) / (b.x - a.x), 0.0, 1.0);
        return std::clamp(a.y + t * (b.y - a.y), bottom, top);
    };
    const std::size_t lastColumn = xs.Cell(right + xs.Margin());
    for (std::size_t column = xs.Cell(left - xs.Margin()); column <= lastColumn; ++column) {
        double low = bottom;
        double high = top;
        if (a.x != b.x) {
            const double x0 = std::max(left, xs.Start(column) - xs.Margin());
            const double x1 = std::min(right, xs.Start(column + 1) + xs.Margin());
            low = std::min(yAt(x0), yAt(x1));
            high = std::max(yAt(x0), yAt(x1));
        }
        const std::size_t firstRow = ys.Cell(low - ys.Margin());
        const std::size_t lastRow = ys.Cell(high + ys.Margin());
        for (std::size_t row = firstRow; row <= lastRow; ++row) {
            use(row * xs.count + column);
        }
    }
}

using Pair = std::pair<std::size_t, std::size_t>;

/// Keeps the first pair in order.
void Keep(std::optional<Pair>& first, Pair pair) {
    if (!first || pair < *first) {
        first = pair;
    }
}

} // namespace

std::optional<Pair> FirstCrossing(const std::vector<Point2>& points) {
    const std::size_t n = points.size();
    const auto from = [&](std::size_t edge) { return points[edge]; };
    const auto to = [&](std::size_t edge) { return points[(edge + 1) % n]; };
    std::optional<Pair> first;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        if (FoldsBack(from(i), to(i), to(next))) {
            Keep(first, std::minmax(i, next));
        }
    }

    // A grid of about n cells over the polygon's bounds, its columns and rows at quantiles. Each
    // edge goes into the cells it passes through; only edges that share a cell are tested, each
    // pair once.
    Axis xs;
    Axis ys;
    xs.low = xs.high = points[0].x;
    ys.low = ys.high = points[0].y;
    for (const Point2& p : points) {
        xs.low = std::min(xs.low, p.x);
        xs.high = std::max(xs.high, p.x);
        ys.low = std::min(ys.low, p.y);
        ys.high = std::max(ys.high, p.y);
    }
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    xs.count = xs.high > xs.low ? side : 1;
    ys.count = ys.high > ys.low ? side : 1;
    std::vector<double> coordinates(n);
    std::transform(points.begin(), points.end(), coordinates.begin(),
                   [](const Point2& p) { return p.x; });
    xs.Divide(coordinates);
    std::transform(points.begin(), points.end(), coordinates.begin(),
                   [](const Point2& p) { return p.y; });
    ys.Divide(std::move(coordinates));
    const std::size_t cells = xs.count * ys.count;

    // Each edge's cells, then each cell's edges (in order of edge), as offsets into one array.
    std::vector<std::size_t> edgeStart(n + 1, 0);
    std::vector<std::size_t> edgeCells;
    std::vector<std::size_t> cellStart(cells + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        SegmentCells(from(i), to(i), xs, ys, [&](std::size_t cell) {
            edgeCells.push_back(cell);
            ++cellStart[cell + 1];
        });
        edgeStart[i + 1] = edgeCells.size();
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        cellStart[cell + 1] += cellStart[cell];
    }
    std::vector<std::size_t> cellEdges(edgeCells.size());
    std::vector<std::size_t> filled(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = edgeStart[i]; k < edgeStart[i + 1]; ++k) {
            cellEdges[filled[edgeCells[k]]++] = i;
        }
    }

    std::vector<std::size_t> testedWith(n, n); // the last edge i each edge was tested with
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = edgeStart[i]; k < edgeStart[i + 1]; ++k) {
            const std::size_t cell = edgeCells[k];
            const auto begin = cellEdges.begin() + static_cast<std::ptrdiff_t>(cellStart[cell]);
            const auto end = cellEdges.begin() + static_cast<std::ptrdiff_t>(cellStart[cell + 1]);
            for (auto at = std::upper_bound(begin, end, i); at != end; ++at) {
                const std::size_t j = *at;
                if (testedWith[j] == i) {
                    continue;
                }
                testedWith[j] = i;
                const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
                if (!neighbours && SegmentsMeet(from(i), to(i), from(j), to(j))) {
                    Keep(first, {i, j});
                }
            }
        }
    }
    return first;
}

Problems PolygonProblems(const std::vector<Point2>& points, std::string_view path) {
    const auto vertex = [&](std::size_t i) { return std::string(path) + "." + std::to_string(i); };
    const std::size_t n = points.size();
    if (n < 3) {
        return {{ProblemKind::Range, std::string(path) + " must have at least 3 vertices (it has " +
                                         std::to_string(n) + ")"}};
    }
    Problems problems;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        if (points[i] == points[next]) {
            problems.push_back({ProblemKind::Range,
                                vertex(std::min(i, next)) + " and " + vertex(std::max(i, next)) +
                                    " are the same point (neighbouring vertices must differ)"});
        }
    }
    if (!problems.empty()) {
        return problems;
    }
    if (const auto crossing = FirstCrossing(points)) {
        const auto [i, j] = *crossing;
        const auto edge = [&](std::size_t e) {
            return "from " + vertex(e) + " to " + vertex((e + 1) % n);
        };
        problems.push_back({ProblemKind::Range, "the wall crosses itself: its edges " + edge(i) +
                                                    " and " + edge(j) + " meet"});
    }
    return problems;
}
