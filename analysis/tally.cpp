#include "analysis/tally.h"

#include <cmath>

namespace {

// The two-sided 95% point of the normal distribution.
constexpr double kZ95 = 1.959963984540054;

} // namespace

void TallySums::Add(const RayOutcome& ray) {
    ++rays;
    // adding the zeros of the slots not touched would change no bit of the sums
    ray.ForEachTouched([&](std::size_t q) {
        sum[q] += ray.part[q];
        sumSq[q] += ray.part[q] * ray.part[q];
    });
    rodTimesReached += ray.part[kRod] * ray.part[kReached];
    rodTimesPath += ray.part[kRod] * ray.part[kAbsorbedPath];
}

void TallySums::Merge(const TallySums& other) {
    rays += other.rays;
    if (sum.size() < other.sum.size()) {
        sum.resize(other.sum.size());
        sumSq.resize(other.sum.size());
    }
    for (std::size_t q = 0; q < other.sum.size(); ++q) {
        sum[q] += other.sum[q];
        sumSq[q] += other.sumSq[q];
    }
    rodTimesReached += other.rodTimesReached;
    rodTimesPath += other.rodTimesPath;
    if (spectrum.size() < other.spectrum.size()) {
        spectrum.resize(other.spectrum.size());
    }
    for (std::size_t i = 0; i < other.spectrum.size(); ++i) {
        spectrum[i] += other.spectrum[i];
    }
}

void TallySums::AddSpectrum(int bin, int bins, const RayOutcome& ray,
                            const QuantityLayout& layout) {
    const std::size_t row = static_cast<std::size_t>(layout.rods) + 1;
    spectrum.resize(static_cast<std::size_t>(bins) * row);
    double* at = &spectrum[static_cast<std::size_t>(bin) * row];
    at[0] += 1;
    for (int i = 0; i < layout.rods; ++i) {
        at[1 + i] += ray.part[static_cast<std::size_t>(layout.Rod(i))];
    }
}

Estimate MeanOf(const TallySums& t, int q) {
    Estimate e;
    if (t.rays == 0 || q < 0 || static_cast<std::size_t>(q) >= t.sum.size()) {
        return e;
    }
    const double n = static_cast<double>(t.rays);
    e.value = t.sum[q] / n;
    if (t.rays > 1) {
        const double variance = (t.sumSq[q] - t.sum[q] * e.value) / (n - 1);
        e.halfWidth = variance > 0 ? kZ95 * std::sqrt(variance / n) : 0;
    }
    return e;
}

Estimate RatioOf(const TallySums& t, int num, int den, double cross) {
    Estimate e;
    if (t.rays == 0 || t.sum[den] == 0) {
        return e;
    }
    const double n = static_cast<double>(t.rays);
    const double r = t.sum[num] / t.sum[den];
    e.value = r;
    if (t.rays > 1) {
        // the spread of num - r den, whose mean is 0 by the choice of r
        const double spread = t.sumSq[num] - 2 * r * cross + r * r * t.sumSq[den];
        const double variance = spread / (n - 1);
        const double meanDen = t.sum[den] / n;
        e.halfWidth = variance > 0 ? kZ95 * std::sqrt(variance / n) / std::fabs(meanDen) : 0;
    }
    return e;
}
