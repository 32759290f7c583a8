#include "scene/walls/facet_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace walls {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// About this many cells per facet: a smooth outline's cells hold a few facets each. But no
// cell is so small that the facets would be filed in more than some kEntriesPerFacet cells
// each, on average: an outline of long facets close together (a corrugated one) gets fewer,
// fuller cells rather than a table of entries many times the number of facets.
constexpr double kCellsPerFacet = 8;
constexpr double kEntriesPerFacet = 32;

// No side of the grid has more cells than this.
constexpr int kMaxSide = 2048;

// How much larger than a cell the region is whose facets the cell holds, as a share of the
// cell's size: far above the rounding of any cell index, far below a cell.
constexpr double kCellMargin = 0x1p-20;

int SideCells(double target) {
    if (!(target >= 1)) {
        return 1;
    }
    return static_cast<int>(std::min(std::round(target), static_cast<double>(kMaxSide)));
}

} // namespace

FacetGrid::FacetGrid(const Facets& facets) {
    const int n = facets.Count();
    const auto byX = [](Point2 p, Point2 q) { return p.x < q.x; };
    const auto byY = [](Point2 p, Point2 q) { return p.y < q.y; };
    const auto [minX, maxX] = std::minmax_element(facets.vertex.begin(), facets.vertex.end(), byX);
    const auto [minY, maxY] = std::minmax_element(facets.vertex.begin(), facets.vertex.end(), byY);
    minX_ = minX->x;
    maxX_ = maxX->x;
    minY_ = minY->y;
    maxY_ = maxY->y;
    const double w = maxX_ - minX_;
    const double h = maxY_ - minY_;
    double length = 0;
    for (int f = 0; f < n; ++f) {
        length += facets.length[f];
    }
    const double side = 1.5 * length / (kEntriesPerFacet * n); // a facet meets ~1.5 cells per side
    const double cells = std::min(kCellsPerFacet * n, w * h / (side * side));
    cols_ = SideCells(std::sqrt(cells * w / h));
    rows_ = SideCells(std::sqrt(cells * h / w));
    cellW_ = w / cols_;
    cellH_ = h / rows_;
    invW_ = cols_ / w;
    invH_ = rows_ / h;

    // calls visit(cell) for each cell facet f's segment meets
    const double mx = cellW_ * kCellMargin;
    const double my = cellH_ * kCellMargin;
    const double hx = 0.5 * cellW_ + mx;
    const double hy = 0.5 * cellH_ + my;
    const auto forCells = [&](int f, auto&& visit) {
        const Point2 a = facets.vertex[f];
        const Point2 b = facets.vertex[f + 1];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double left = std::min(a.x, b.x);
        const double right = std::max(a.x, b.x);
        const int j0 = CellY(std::min(a.y, b.y) - my);
        const int j1 = CellY(std::max(a.y, b.y) + my);
        const double reach = std::abs(ex) * hy + std::abs(ey) * hx;
        for (int i = CellX(left - mx); i <= CellX(right + mx); ++i) {
            // the rows the segment reaches within the column
            int jl = j0;
            int jh = j1;
            if (ex != 0) {
                const double xl = std::max(minX_ + i * cellW_ - mx, left);
                const double xr = std::min(minX_ + (i + 1) * cellW_ + mx, right);
                const double yl = a.y + (xl - a.x) * (ey / ex);
                const double yr = a.y + (xr - a.x) * (ey / ex);
                jl = std::max(j0, CellY(std::min(yl, yr) - my));
                jh = std::min(j1, CellY(std::max(yl, yr) + my));
            }
            const double cx = minX_ + (i + 0.5) * cellW_;
            for (int j = jl; j <= jh; ++j) {
                const double cy = minY_ + (j + 0.5) * cellH_;
                if (std::abs(ex * (cy - a.y) - ey * (cx - a.x)) <= reach) {
                    visit(j * cols_ + i);
                }
            }
        }
    };

    cellStart_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
    for (int f = 0; f < n; ++f) {
        forCells(f, [&](int cell) { ++cellStart_[cell + 1]; });
    }
    for (std::size_t k = 1; k < cellStart_.size(); ++k) {
        cellStart_[k] += cellStart_[k - 1];
    }
    cellFacets_.resize(cellStart_.back());
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int f = 0; f < n; ++f) {
        forCells(f, [&](int cell) { cellFacets_[fill[cell]++] = static_cast<std::uint32_t>(f); });
    }
}

int FacetGrid::NearestFacet(const Facets& facets, double x, double y) const {
    if (NearBox(x, y, 0)) {
        // the cell's own facets, when none outside the cell can be nearer
        const int ix = CellX(x);
        const int iy = CellY(y);
        const int cell = iy * cols_ + ix;
        double best2 = kInf;
        int best = -1;
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const int f = static_cast<int>(cellFacets_[k]);
            const double d2 = facets.Distance2(f, x, y);
            if (d2 < best2) {
                best2 = d2;
                best = f;
            }
        }
        const double left = ix > 0 ? x - (minX_ + ix * cellW_) : kInf;
        const double right = ix < cols_ - 1 ? minX_ + (ix + 1) * cellW_ - x : kInf;
        const double below = iy > 0 ? y - (minY_ + iy * cellH_) : kInf;
        const double above = iy < rows_ - 1 ? minY_ + (iy + 1) * cellH_ - y : kInf;
        const double margin = std::min({left, right, below, above});
        if (best >= 0 && (best2 == 0 || (margin > 0 && best2 <= margin * margin))) {
            return best;
        }
    }
    return Nearest(facets, x, y).facet;
}

FacetExit FacetGrid::Walk(const Facets& facets, double x, double y, double dx, double dy) const {
    int ix = CellX(x);
    int iy = CellY(y);
    int stepX = 0;
    int stepY = 0;
    double tMaxX = kInf; // where the ray reaches the cell's next column, and row
    double tMaxY = kInf;
    double tDeltaX = kInf;
    double tDeltaY = kInf;
    if (dx != 0) {
        stepX = dx > 0 ? 1 : -1;
        tDeltaX = cellW_ / std::abs(dx);
        tMaxX = (minX_ + (ix + (dx > 0)) * cellW_ - x) / dx;
    }
    if (dy != 0) {
        stepY = dy > 0 ? 1 : -1;
        tDeltaY = cellH_ / std::abs(dy);
        tMaxY = (minY_ + (iy + (dy > 0)) * cellH_ - y) / dy;
    }
    FacetExit best{kInf, -1};
    for (;;) {
        const int cell = iy * cols_ + ix;
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const std::uint32_t f = cellFacets_[k];
            const double sa = facets.Side(static_cast<int>(f), x, y, dx, dy);
            const double sb = facets.Side(static_cast<int>(f + 1), x, y, dx, dy);
            if ((sa <= 0) & (sb > 0)) {
                KeepCrossing(facets, f, sa, sb, x, y, dx, dy, best);
            }
        }
        // every crossing up to the cell's end is found once the cell is done
        if (tMaxX < tMaxY) {
            if (best.t <= tMaxX) {
                break;
            }
            ix += stepX;
            if (ix < 0 || ix >= cols_) {
                break;
            }
            tMaxX += tDeltaX;
        } else {
            if (best.t <= tMaxY || stepY == 0) {
                break;
            }
            iy += stepY;
            if (iy < 0 || iy >= rows_) {
                break;
            }
            tMaxY += tDeltaY;
        }
    }
    return best.facet >= 0 ? best : FacetExit{};
}

FacetDistance FacetGrid::Nearest(const Facets& facets, double x, double y) const {
    double best2 = kInf;
    int bestFacet = 0;
    const auto consider = [&](int f) {
        const double d2 = facets.Distance2(f, x, y);
        if (d2 < best2) {
            best2 = d2;
            bestFacet = f;
        }
    };
    if (!NearBox(x, y, 0)) {
        for (int f = 0; f < facets.Count(); ++f) {
            consider(f);
        }
        return {bestFacet, std::sqrt(best2)};
    }

    // rings of cells about the point's cell, until no facet outside them can be nearer
    const int ix = CellX(x);
    const int iy = CellY(y);
    const auto visitCell = [&](int i, int j) {
        const int cell = j * cols_ + i;
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            consider(static_cast<int>(cellFacets_[k]));
        }
    };
    for (int r = 0;; ++r) {
        const int i0 = ix - r;
        const int i1 = ix + r;
        const int j0 = iy - r;
        const int j1 = iy + r;
        for (int j = std::max(j0, 0); j <= std::min(j1, rows_ - 1); ++j) {
            if (j == j0 || j == j1) {
                for (int i = std::max(i0, 0); i <= std::min(i1, cols_ - 1); ++i) {
                    visitCell(i, j);
                }
            } else {
                if (i0 >= 0) {
                    visitCell(i0, j);
                }
                if (i1 < cols_) {
                    visitCell(i1, j);
                }
            }
        }
        // the distance from the point to the block's sides that have cells beyond them
        double margin = kInf;
        if (i0 > 0) {
            margin = std::min(margin, x - (minX_ + i0 * cellW_));
        }
        if (i1 < cols_ - 1) {
            margin = std::min(margin, minX_ + (i1 + 1) * cellW_ - x);
        }
        if (j0 > 0) {
            margin = std::min(margin, y - (minY_ + j0 * cellH_));
        }
        if (j1 < rows_ - 1) {
            margin = std::min(margin, minY_ + (j1 + 1) * cellH_ - y);
        }
        if (margin == kInf || best2 == 0 || (margin > 0 && best2 <= margin * margin)) {
            break;
        }
    }
    return {bestFacet, std::sqrt(best2)};
}

bool FacetGrid::OddCrossings(const Facets& facets, double x, double y) const {
    if (!(y >= minY_ && y <= maxY_) || !(x <= maxX_)) {
        return false;
    }
    // the facets of the cells from the point's to the right end of its row, each once
    std::array<std::uint32_t, 512> small;
    std::vector<std::uint32_t> large;
    std::size_t count = 0;
    const int iy = CellY(y);
    for (int i = CellX(x); i < cols_; ++i) {
        const int cell = iy * cols_ + i;
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            if (count < small.size()) {
                small[count] = cellFacets_[k];
            } else {
                large.push_back(cellFacets_[k]);
            }
            ++count;
        }
    }
    std::uint32_t* begin = small.data();
    std::uint32_t* end = small.data() + std::min(count, small.size());
    if (count > small.size()) {
        large.insert(large.end(), begin, end);
        begin = large.data();
        end = large.data() + large.size();
    }
    std::sort(begin, end);
    end = std::unique(begin, end);

    bool odd = false;
    for (const std::uint32_t* p = begin; p != end; ++p) {
        const std::uint32_t f = *p;
        const double ay = facets.vertex[f].y;
        const double by = facets.vertex[f + 1].y;
        if ((ay > y) != (by > y)) {
            const double ax = facets.vertex[f].x;
            const double bx = facets.vertex[f + 1].x;
            if (ax + (y - ay) * (bx - ax) / (by - ay) > x) {
                odd = !odd;
            }
        }
    }
    return odd;
}

} // namespace walls
