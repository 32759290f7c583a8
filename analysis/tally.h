#pragma once

// What the rays of an analysis became, ray by ray and summed, and the estimates with their
// 95% confidence half-widths drawn from the per-ray spread.
//
// A ray's quantities are laid out as a fixed head (the seven fates and the figures every run
// reports) followed by one slot per rod, per lamp and per tube of the scene.

#include "analysis/cache_line.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Where emitted power ends: every ray's power ends in exactly one of these (or is split
/// between several of them).
enum Fate { kRod, kLamp, kWall, kCaps, kTubes, kEscaped, kLimit, kFates };

/// The per-ray quantities after the fates: the power arriving at a rod's surface from outside
/// (counted at every arrival), the absorbed power times the path it had travelled inside its
/// rod, the power reaching a rod's surface for the ray's first time, and the rods' absorption
/// split by the wall reflections before it (0, 1, 2, 3 or more).
enum RayQuantity {
    kReached = kFates,
    kAbsorbedPath,
    kFirstArrival,
    kPath0,
    kPath1,
    kPath2,
    kPath3Plus,
    kHeadQuantities
};

/// Where each body's own slot is in a ray's quantities.
struct QuantityLayout {
    int rods = 0;
    int lamps = 0;
    int tubes = 0;
    int heats = 0; ///< the rods' heat, when their heat share depends on the wavelength
    /// The slot of rod i, lamp i, tube i, rod i's heat.
    int Rod(int i) const { return kHeadQuantities + i; }
    int Lamp(int i) const { return kHeadQuantities + rods + i; }
    int Tube(int i) const { return kHeadQuantities + rods + lamps + i; }
    int Heat(int i) const { return kHeadQuantities + rods + lamps + tubes + i; }
    /// All the slots.
    int Size() const { return kHeadQuantities + rods + lamps + tubes + heats; }
};

/// One ray's share of each quantity; the ray emits power 1. A ray touches few of its slots,
/// so the slots it touched are marked (bit q for slot q < 63, bit 63 for all the others) and
/// only those are zeroed and summed.
struct RayOutcome {
    LineVector<double> part;
    std::uint64_t touched = 0;

    /// Zeroes every quantity of a layout of `size` slots.
    void Reset(int size) {
        part.assign(static_cast<std::size_t>(size), 0.0);
        touched = 0;
    }
    /// Adds `p` to slot q.
    void Add(int q, double p) {
        part[static_cast<std::size_t>(q)] += p;
        touched |= std::uint64_t{1} << (q < 63 ? q : 63);
    }
    /// Calls f(q) for every slot q that may have been touched, in increasing order.
    template <class F> void ForEachTouched(F f) const {
        for (std::uint64_t bits = touched & ~(std::uint64_t{1} << 63); bits != 0;
             bits &= bits - 1) {
            f(static_cast<std::size_t>(__builtin_ctzll(bits)));
        }
        if (touched >> 63) {
            for (std::size_t q = 63; q < part.size(); ++q) {
                f(q);
            }
        }
    }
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
    LineVector<double> sum;
    LineVector<double> sumSq;
    double rodTimesReached = 0; ///< sum of rod x reached
    double rodTimesPath = 0;    ///< sum of rod x absorbedPath
    /// By wavelength bin b, (1 + rods) sums: the rays emitted in it, then each rod's
    /// absorption of them (spectral runs; empty otherwise).
    std::vector<double> spectrum;

    /// Empty sums of `size` quantities (kHeadQuantities when not given).
    explicit TallySums(int size = kHeadQuantities)
        : sum(static_cast<std::size_t>(size)), sumSq(static_cast<std::size_t>(size)) {}
    /// Adds one ray.
    void Add(const RayOutcome& ray);
    /// Adds the rays of `other` after those already summed.
    void Merge(const TallySums& other);
    /// Adds a ray of wavelength bin `bin` of `bins` to the spectrum's sums (after Add).
    void AddSpectrum(int bin, int bins, const RayOutcome& ray, const QuantityLayout& layout);
};

/// The mean per ray of quantity q with its 95% half-width (0 with fewer than two rays).
Estimate MeanOf(const TallySums& t, int q);

/// The ratio sum[num] / sum[den] with its 95% half-width by the delta method; `cross` is the
/// sum of num x den over rays. Value and half-width are 0 when sum[den] is 0.
Estimate RatioOf(const TallySums& t, int num, int den, double cross);
