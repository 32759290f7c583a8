#include "analysis/rod_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

RodDeposits::RodDeposits(double x, double y, double radius, int gridSize, int rings,
                         int arrivalBins)
    : rodX_(x), rodY_(y), radius_(radius), size_(gridSize), cellScale_(gridSize / (2 * radius)),
      grid_(static_cast<std::size_t>(gridSize) * static_cast<std::size_t>(gridSize)),
      rings_(static_cast<std::size_t>(rings)), arrival_(static_cast<std::size_t>(arrivalBins)) {}

RodDeposits::Wide RodDeposits::Fixed(double p) {
    return p > 0 ? static_cast<Wide>(static_cast<std::int64_t>(p * 0x1.0p62)) : 0;
}

double RodDeposits::Power(Wide sum) {
    return static_cast<double>(sum) * 0x1.0p-62;
}

namespace {

int Clamp(double index, int count) {
    if (!(index >= 0)) {
        return 0;
    }
    return index < count ? static_cast<int>(index) : count - 1;
}

} // namespace

double TurnShare(double x, double y) {
    constexpr double kPi = std::numbers::pi;
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax == 0 && ay == 0) {
        return 0;
    }
    // the angle of the smaller side over the larger, in [0, pi/4], from tan(pi/8) on reduced
    // by pi/4 so that the series' argument stays within tan(pi/8)
    const bool steep = ay > ax;
    double t = steep ? ax / ay : ay / ax;
    double angle = 0;
    if (t > 0.41421356237309503) {
        t = (t - 1) / (t + 1);
        angle = kPi / 4;
    }
    const double t2 = t * t;
    angle +=
        t * (1 - t2 * (1.0 / 3 -
                       t2 * (1.0 / 5 -
                             t2 * (1.0 / 7 -
                                   t2 * (1.0 / 9 - t2 * (1.0 / 11 - t2 * (1.0 / 13 - t2 / 15)))))));
    // back to the whole turn
    if (steep) {
        angle = kPi / 2 - angle;
    }
    if (x < 0) {
        angle = kPi - angle;
    }
    if (y < 0) {
        angle = 2 * kPi - angle;
    }
    const double share = angle / (2 * kPi);
    return share < 1 ? share : 0;
}

void RodDeposits::Absorb(double x, double y, double p) {
    const double ox = x - rodX_;
    const double oy = y - rodY_;
    const int column = Clamp((ox + radius_) * cellScale_, size_);
    const int row = Clamp((oy + radius_) * cellScale_, size_);
    grid_[static_cast<std::size_t>(row) * size_ + column] += Fixed(p);
    const int rings = static_cast<int>(rings_.size());
    rings_[Clamp(std::sqrt(ox * ox + oy * oy) / radius_ * rings, rings)] += Fixed(p);
}

void RodDeposits::Arrive(double x, double y, double p) {
    const int bins = static_cast<int>(arrival_.size());
    arrival_[Clamp(TurnShare(x - rodX_, y - rodY_) * bins, bins)] += Fixed(p);
}

void RodDeposits::Merge(const RodDeposits& other) {
    for (std::size_t i = 0; i < grid_.size(); ++i) {
        grid_[i] += other.grid_[i];
    }
    for (std::size_t i = 0; i < rings_.size(); ++i) {
        rings_[i] += other.rings_[i];
    }
    for (std::size_t i = 0; i < arrival_.size(); ++i) {
        arrival_[i] += other.arrival_[i];
    }
}

double RodDeposits::CellPower(int row, int column) const {
    return Power(grid_[static_cast<std::size_t>(row) * size_ + column]);
}

double RodDeposits::RingPower(int ring) const {
    return Power(rings_[ring]);
}

double RodDeposits::ArrivalPower(int bin) const {
    return Power(arrival_[bin]);
}

namespace {

// The integral of sqrt(r^2 - x^2) from -r to x, for x clamped to [-r, r].
double ChordIntegral(double x, double r) {
    x = std::clamp(x, -r, r);
    return 0.5 * (x * std::sqrt(std::max(0.0, r * r - x * x)) + r * r * std::asin(x / r)) +
           0.25 * std::numbers::pi * r * r;
}

// The integral of sqrt(r^2 - x^2) over [u, v] (0 when empty).
double HalfChordArea(double u, double v, double r) {
    return v > u ? ChordIntegral(v, r) - ChordIntegral(u, r) : 0;
}

// The integral over [x0, x1] of min(level, sqrt(r^2 - x^2)), for level >= 0.
double CappedHalfChordArea(double x0, double x1, double level, double r) {
    if (level >= r) {
        return HalfChordArea(x0, x1, r);
    }
    const double reach = std::sqrt(r * r - level * level); // the half-chord exceeds level within
    const double lo = std::max(x0, -reach);
    const double hi = std::min(x1, reach);
    const double flat = hi > lo ? level * (hi - lo) : 0;
    return flat + HalfChordArea(x0, std::min(x1, -reach), r) +
           HalfChordArea(std::max(x0, reach), x1, r);
}

// The area of the disk within x0 <= x <= x1 and y <= level, less its area there with y <= 0:
// at each x the chord (-s, s) contributes clamp(level + s, 0, 2s) - s = sign(level) min(|level|,
// s).
double AreaBelowLevel(double x0, double x1, double level, double r) {
    const double m = CappedHalfChordArea(x0, x1, std::fabs(level), r);
    return level >= 0 ? m : -m;
}

Uniformity SpreadOf(const std::vector<double>& values, const std::vector<double>& weights,
                    double extremeShare) {
    Uniformity u;
    double weightSum = 0;
    double squares = 0;
    bool first = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double w = weights.empty() ? 1 : weights[i];
        if (w <= 0) {
            continue;
        }
        weightSum += w;
        squares += w * (values[i] - 1) * (values[i] - 1);
        if (w >= extremeShare) {
            u.maxOverMean = first ? values[i] : std::max(u.maxOverMean, values[i]);
            u.minOverMean = first ? values[i] : std::min(u.minOverMean, values[i]);
            first = false;
        }
    }
    u.cv = weightSum > 0 ? std::sqrt(squares / weightSum) : 0;
    return u;
}

} // namespace

double CellAreaInDisk(double x0, double x1, double y0, double y1, double r) {
    return std::max(0.0, AreaBelowLevel(x0, x1, y1, r) - AreaBelowLevel(x0, x1, y0, r));
}

RodMapFigures MakeRodMapFigures(const RodDeposits& deposits) {
    RodMapFigures f;
    const int n = deposits.GridSize();
    const double r = deposits.Radius();
    f.gridSize = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    f.map.assign(cells, 0);
    f.cellInDisk.assign(cells, 0);

    // Step: the cells' areas inside the disk and the power on them
    const double side = 2 * r / n;
    std::vector<double> area(cells, 0);
    double diskArea = 0;
    double absorbed = 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * n + column;
            const double x0 = -r + column * side;
            const double y0 = -r + row * side;
            area[i] = CellAreaInDisk(x0, x0 + side, y0, y0 + side, r);
            f.cellInDisk[i] = area[i] / (side * side);
            if (area[i] > 0) {
                diskArea += area[i];
                absorbed += deposits.CellPower(row, column);
            }
        }
    }

    // Step: the map, per unit area over the disk's mean
    if (absorbed > 0) {
        for (std::size_t i = 0; i < cells; ++i) {
            if (area[i] > 0) {
                const int row = static_cast<int>(i / n);
                const int column = static_cast<int>(i % n);
                f.map[i] = deposits.CellPower(row, column) / area[i] * (diskArea / absorbed);
            }
        }
        f.mapUniformity = SpreadOf(f.map, f.cellInDisk, 0.5); // cellInDisk: area / cell area
    }

    // Step: the rings of equal width
    const int rings = deposits.Rings();
    f.radialProfile.assign(rings, 0);
    double ringTotal = 0;
    for (int k = 0; k < rings; ++k) {
        ringTotal += deposits.RingPower(k);
    }
    if (ringTotal > 0) {
        for (int k = 0; k < rings; ++k) {
            // ring k holds the share (2k + 1) / rings^2 of the disk's area
            const double share = (2.0 * k + 1) / (static_cast<double>(rings) * rings);
            f.radialProfile[k] = deposits.RingPower(k) / ringTotal / share;
        }
    }

    // Step: the arrival by angle
    const int bins = deposits.ArrivalBins();
    f.arrival.assign(bins, 0);
    double arrived = 0;
    for (int k = 0; k < bins; ++k) {
        arrived += deposits.ArrivalPower(k);
    }
    if (arrived > 0) {
        for (int k = 0; k < bins; ++k) {
            f.arrival[k] = deposits.ArrivalPower(k) / arrived * bins;
        }
        f.arrivalUniformity = SpreadOf(f.arrival, {}, 0);
    }
    return f;
}
