#pragma once

// What the rays of an analysis became, ray by ray and summed, and the estimates with their
// 95% confidence half-widths drawn from the per-ray spread.

#include <cstddef>

/// Where emitted power ends: every ray's power ends in exactly one of these (or is split
/// between several of them).
enum Fate { kRod, kLamp, kWall, kCaps, kEscaped, kLimit, kFates };

/// The per-ray quantities: the six fates, the power arriving at the rod's surface (counted at
/// every arrival) and the absorbed power times the path it had travelled inside the rod.
enum RayQuantity { kReached = kFates, kAbsorbedPath, kQuantities };

/// One ray's share of each quantity; the ray emits power 1.
struct RayOutcome {
    double part[kQuantities] = {};
};

/// A value with the half-width of its 95% confidence interval.
struct Estimate {
    double value = 0;
    double halfWidth = 0;
};

/// Sums over rays of each quantity, of its square and of the two products the ratio
/// estimates need. Adding the same rays in the same order gives the same bits.
struct TallySums {
    long long rays = 0;
    double sum[kQuantities] = {};
    double sumSq[kQuantities] = {};
    double rodTimesReached = 0; ///< sum of rod x reached
    double rodTimesPath = 0;    ///< sum of rod x absorbedPath

    /// Adds one ray.
    void Add(const RayOutcome& ray);
    /// Adds the rays of `other` after those already summed.
    void Merge(const TallySums& other);
};

/// The mean per ray of quantity q with its 95% half-width (0 with fewer than two rays).
Estimate MeanOf(const TallySums& t, int q);

/// The ratio sum[num] / sum[den] with its 95% half-width by the delta method; `cross` is the
/// sum of num x den over rays. Value and half-width are 0 when sum[den] is 0.
Estimate RatioOf(const TallySums& t, int num, int den, double cross);
