#pragma once

// The facets a ray may leave a polygon through, filed by the ray's line: a bucket of the line's
// direction and a bucket of its offset from the polygon's centre. A bucket holds every facet
// that some line of the bucket crosses outwards (its direction within a right angle of the
// facet's outward normal), as runs of consecutive facets. A ray looks up its line's bucket and
// tests those facets alone, however far it travels and however many facets there are: no walk
// across the cavity.
//
// A line may cross a corrugated outline many times; a bucket that would hold many runs, or
// many facets to test one by one, is left unfiled (as is the whole table when it would be
// too large), and its rays walk the grid of facets instead.

#include "scene/walls/facet_crossing.h"
#include "scene/walls/facets.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace walls {

/// The outward-crossed facets of a polygon by line.
class ExitTable {
  public:
    /// The table of `facets`.
    explicit ExitTable(const Facets& facets);

    /// The first facet of `facets` (those it was built from) ahead of (x, y) along (dx, dy) that
    /// the ray leaves through (d.n_out > 0), and the path length to it; nothing when the ray's
    /// line is not filed.
    std::optional<FacetExit> Exit(const Facets& facets, double x, double y, double dx,
                                  double dy) const;

  private:
    // Facets first ... (end & kCount) - 1 of the outline, with kMonotone set in `end` when
    // every direction of the bucket leaves through each of them, so that the sides of their
    // vertices rise along the run. A bucket is its one run, or with kMany set in `end` the
    // runs runs_[first ... first + (end & kCount) - 1], or with `end` kUnfiled none: its rays
    // walk the grid.
    struct Run {
        std::uint32_t first;
        std::uint32_t end;
    };
    static constexpr std::uint32_t kMany = 0x80000000u;
    static constexpr std::uint32_t kMonotone = 0x40000000u;
    static constexpr std::uint32_t kCount = 0x3fffffffu;
    static constexpr std::uint32_t kUnfiled = 0xffffffffu;

    void Fill(const Facets& facets, const std::vector<double>& radius);

    void ScanRun(const Facets& facets, Run run, double x, double y, double dx, double dy,
                 FacetExit& best) const;

    // The bucket of the line through (x, y) along (dx, dy): its direction's octant and the
    // tangent of its angle from the octant's axis, and its offset from the centre as
    // cross(d, p - centre) / max(|dx|, |dy|), which asks no square root of the ray.
    int Bucket(double x, double y, double dx, double dy) const {
        const double ax = dx < 0 ? -dx : dx;
        const double ay = dy < 0 ? -dy : dy;
        const bool swap = ay > ax;
        const double inv = 1 / (swap ? ay : ax);
        const double tangent = (swap ? ax : ay) * inv * perOctant_;
        const int sub = tangent < perOctant_ ? static_cast<int>(tangent) : perOctant_ - 1;
        const int octant = (dx < 0 ? 4 : 0) | (dy < 0 ? 2 : 0) | (swap ? 1 : 0);
        const double offset = (dx * (y - centreY_) - dy * (x - centreX_)) * inv;
        return (octant * perOctant_ + sub) * offsets_ + OffsetBucket(offset);
    }
    int OffsetBucket(double offset) const {
        const double u = (offset + reach_) * offsetScale_;
        if (!(u > 0)) {
            return 0;
        }
        return u < offsets_ ? static_cast<int>(u) : offsets_ - 1;
    }

    double centreX_ = 0;
    double centreY_ = 0;
    double reach_ = 0;         // no offset of a line through the polygon is larger
    double offsetScale_ = 0;   // offset buckets per unit of offset
    int perOctant_ = 1;        // direction buckets per eighth of the circle
    int offsets_ = 1;          // offset buckets
    std::vector<Run> buckets_; // empty when no line is filed
    std::vector<Run> runs_;    // the runs of the buckets with more than one
};

} // namespace walls
