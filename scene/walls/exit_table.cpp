#include "scene/walls/exit_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace walls {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The numbers of buckets: n / 32 directions and n / 64 offsets for n facets, within the
// bounds. The 4,096-facet ellipse gets 8,192 buckets (64 kB) of some 70 facets in a run, which
// interpolation searches in two or three looks; larger tables only cost cache.
constexpr double kFacetsPerDirection = 256; // per eighth of the circle
constexpr double kFacetsPerOffset = 64;
constexpr int kMaxPerOctant = 32;
constexpr int kMaxOffsets = 128;

// A bucket with more runs than this, or more facets to test one by one, is left to the grid.
constexpr std::size_t kMaxRuns = 8;
constexpr std::uint32_t kMaxTested = 64;

// No table is filed when filing would take more facet entries than this (some 0.2 s), nor for
// an outline that turns so much that most lines would cross it more than kMaxRuns times
// (a line crosses an outline about once for each half turn the outline makes).
constexpr double kMaxEntries = 1 << 26;

// Widening of a bucket's directions (radians) and offsets (shares of the reach) when filing
// facets: far above the rounding of a ray's bucket and of its vertex sides (which judge the
// crossing of a facet shorter than a 1e-9 share of the polygon within this angle), far below
// a bucket.
constexpr double kDirectionSlop = 1e-6;
constexpr double kOffsetSlop = 1e-9;

int Clamped(double target, int low, int high) {
    return static_cast<int>(
        std::clamp(std::round(target), static_cast<double>(low), static_cast<double>(high)));
}

// The crossings ahead among facets first ... end - 1, each tested.
void ScanEach(const Facets& facets, std::uint32_t first, std::uint32_t end, double x, double y,
              double dx, double dy, FacetExit& best) {
    double sa = facets.Side(static_cast<int>(first), x, y, dx, dy);
    for (std::uint32_t f = first; f < end; ++f) {
        const double sb = facets.Side(static_cast<int>(f + 1), x, y, dx, dy);
        if ((sa <= 0) & (sb > 0)) {
            KeepCrossing(facets, f, sa, sb, x, y, dx, dy, best);
        }
        sa = sb;
    }
}

// The same for a run whose vertex sides rise along it: it has a crossing only when its first
// vertex is on the right and its last on the left, and the one facet between is found by
// interpolating the sides (they rise almost evenly along a smooth outline, so the facet where
// the interpolated side is 0 is mostly the one), then by halving.
void ScanRising(const Facets& facets, std::uint32_t first, std::uint32_t end, double x, double y,
                double dx, double dy, FacetExit& best) {
    std::uint32_t lo = first;
    std::uint32_t hi = end;
    double slo = facets.Side(static_cast<int>(lo), x, y, dx, dy);
    double shi = facets.Side(static_cast<int>(hi), x, y, dx, dy);
    if (slo > 0 || !(shi > 0)) {
        return;
    }
    for (int step = 0; hi - lo > 1; ++step) {
        const std::uint32_t span = hi - lo;
        if (step < 2) {
            // the facet probe ... probe + 1, both ends at once
            const double share = -slo / (shi - slo);
            const auto guess = static_cast<std::uint32_t>(share * span);
            const std::uint32_t probe = lo + std::min(guess, span - 1);
            const double s0 = facets.Side(static_cast<int>(probe), x, y, dx, dy);
            const double s1 = facets.Side(static_cast<int>(probe + 1), x, y, dx, dy);
            if (s1 <= 0) {
                lo = probe + 1;
                slo = s1;
            } else if (s0 > 0) {
                hi = probe;
                shi = s0;
            } else {
                lo = probe;
                slo = s0;
                hi = probe + 1;
                shi = s1;
            }
        } else {
            const std::uint32_t mid = lo + span / 2;
            const double s = facets.Side(static_cast<int>(mid), x, y, dx, dy);
            if (s <= 0) {
                lo = mid;
                slo = s;
            } else {
                hi = mid;
                shi = s;
            }
        }
    }
    KeepCrossing(facets, lo, slo, shi, x, y, dx, dy, best);
}

} // namespace

ExitTable::ExitTable(const Facets& facets) {
    const int n = facets.Count();
    const auto byX = [](Point2 p, Point2 q) { return p.x < q.x; };
    const auto byY = [](Point2 p, Point2 q) { return p.y < q.y; };
    const auto [minX, maxX] = std::minmax_element(facets.vertex.begin(), facets.vertex.end(), byX);
    const auto [minY, maxY] = std::minmax_element(facets.vertex.begin(), facets.vertex.end(), byY);
    centreX_ = 0.5 * minX->x + 0.5 * maxX->x;
    centreY_ = 0.5 * minY->y + 0.5 * maxY->y;
    std::vector<double> radius(n + 1);
    double far = 0;
    for (int i = 0; i <= n; ++i) {
        const double rx = facets.vertex[i].x - centreX_;
        const double ry = facets.vertex[i].y - centreY_;
        radius[i] = std::sqrt(rx * rx + ry * ry);
        far = std::max(far, radius[i]);
    }
    perOctant_ = Clamped(n / kFacetsPerDirection, 2, kMaxPerOctant);
    offsets_ = Clamped(n / kFacetsPerOffset, 8, kMaxOffsets);
    // offsets are distances over cos(angle from the octant's axis) <= 1 / sqrt(1/2)
    reach_ = far * std::sqrt(2.0);
    offsetScale_ = offsets_ / (2 * reach_);

    // each direction files about half the facets, each in the offsets its turning line sweeps
    const double widest = std::atan(1.0 / perOctant_);
    double entries = 0;
    double turning = 0;
    for (int f = 0; f < n; ++f) {
        const double sweep = facets.length[f] + 2 * std::max(radius[f], radius[f + 1]) * widest;
        entries += (sweep * std::sqrt(2.0) * offsetScale_ + 2) * 4 * perOctant_;
        const Point2 t0 = facets.tangent[f];
        const Point2 t1 = facets.tangent[(f + 1) % n];
        turning += std::abs(std::atan2(t0.x * t1.y - t0.y * t1.x, t0.x * t1.x + t0.y * t1.y));
    }
    if (entries <= kMaxEntries && turning <= 2 * std::numbers::pi * kMaxRuns) {
        Fill(facets, radius);
    }
}

void ExitTable::Fill(const Facets& facets, const std::vector<double>& radius) {
    const int n = facets.Count();
    const double offsetSlop = kOffsetSlop * reach_;
    const int directions = 8 * perOctant_;
    std::vector<std::vector<Run>> lists(offsets_);
    buckets_.reserve(static_cast<std::size_t>(directions) * offsets_);
    for (int dir = 0; dir < directions; ++dir) {
        // the bucket's directions: within `half` of (ux, uy), at angles a0 ... a1 from the
        // octant's axis
        const int octant = dir / perOctant_;
        const int sub = dir % perOctant_;
        const double a0 = std::atan(static_cast<double>(sub) / perOctant_);
        const double a1 = std::atan(static_cast<double>(sub + 1) / perOctant_);
        const double mid = 0.5 * (a0 + a1);
        const double half = 0.5 * (a1 - a0) + kDirectionSlop;
        const double away = -std::sin(half);
        // an offset of the bucket is a distance times 1 / cos(angle), which lies in stretch
        const double stretch0 = 1 / std::cos(std::max(a0 - kDirectionSlop, 0.0));
        const double stretch1 = 1 / std::cos(a1 + kDirectionSlop);
        double ux = std::cos(mid);
        double uy = std::sin(mid);
        if (octant & 1) {
            std::swap(ux, uy);
        }
        ux = (octant & 4) ? -ux : ux;
        uy = (octant & 2) ? -uy : uy;

        for (std::vector<Run>& list : lists) {
            list.clear();
        }
        for (int f = 0; f < n; ++f) {
            const Point2 normal = facets.Normal(f);
            const double along = ux * normal.x + uy * normal.y;
            if (along <= away) {
                continue; // no direction of the bucket leaves through f
            }
            const std::uint32_t rising = along > -away ? kMonotone : 0;
            const Point2 a = facets.vertex[f];
            const Point2 b = facets.vertex[f + 1];
            const double ca = ux * (a.y - centreY_) - uy * (a.x - centreX_);
            const double cb = ux * (b.y - centreY_) - uy * (b.x - centreX_);
            const double turn = std::max(radius[f], radius[f + 1]) * half + offsetSlop;
            const double low = std::min(ca, cb) - turn;
            const double high = std::max(ca, cb) + turn;
            const int j0 = OffsetBucket(std::min(low * stretch0, low * stretch1) - offsetSlop);
            const int j1 = OffsetBucket(std::max(high * stretch0, high * stretch1) + offsetSlop);
            const auto facet = static_cast<std::uint32_t>(f);
            for (int j = j0; j <= j1; ++j) {
                std::vector<Run>& list = lists[j];
                if (!list.empty() && list.back().end == (facet | rising)) {
                    ++list.back().end;
                } else {
                    list.push_back({facet, (facet + 1) | rising});
                }
            }
        }
        for (const std::vector<Run>& list : lists) {
            std::uint32_t tested = 0;
            for (const Run& run : list) {
                tested += (run.end & kMonotone) ? 0 : (run.end & kCount) - run.first;
            }
            if (list.size() > kMaxRuns || tested > kMaxTested) {
                buckets_.push_back({0, kUnfiled});
            } else if (list.size() == 1) {
                buckets_.push_back(list.front());
            } else {
                buckets_.push_back({static_cast<std::uint32_t>(runs_.size()),
                                    static_cast<std::uint32_t>(list.size()) | kMany});
                runs_.insert(runs_.end(), list.begin(), list.end());
            }
        }
    }
}

std::optional<FacetExit> ExitTable::Exit(const Facets& facets, double x, double y, double dx,
                                         double dy) const {
    if (buckets_.empty()) {
        return std::nullopt;
    }
    const Run bucket = buckets_[Bucket(x, y, dx, dy)];
    if (bucket.end == kUnfiled) {
        return std::nullopt;
    }
    FacetExit best{kInf, -1};
    if (!(bucket.end & kMany)) {
        ScanRun(facets, bucket, x, y, dx, dy, best);
    } else {
        const Run* run = runs_.data() + bucket.first;
        for (const Run* last = run + (bucket.end & kCount); run != last; ++run) {
            ScanRun(facets, *run, x, y, dx, dy, best);
        }
    }
    return best.facet >= 0 ? best : FacetExit{};
}

void ExitTable::ScanRun(const Facets& facets, Run run, double x, double y, double dx, double dy,
                        FacetExit& best) const {
    const std::uint32_t end = run.end & kCount;
    if (run.end & kMonotone) {
        ScanRising(facets, run.first, end, x, y, dx, dy, best);
    } else {
        ScanEach(facets, run.first, end, x, y, dx, dy, best);
    }
}

} // namespace walls
