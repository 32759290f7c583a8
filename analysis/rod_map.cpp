#include "analysis/rod_map.h"

#include "numbers/text_number.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

RodDeposits::RodDeposits(double x, double y, double radius, double height, int gridSize, int rings,
                         int arrivalBins, int axialBins, int extremesGrid, int extremesBins)
    : rodX_(x), rodY_(y), radius_(radius), height_(height), size_(gridSize),
      groups_(gridSize > kLargeMap ? kLargeMapGroups : kMapGroups),
      cellScale_(gridSize / (2 * radius)), extremesGrid_(extremesGrid),
      extremesGroups_(extremesGrid > kLargeMap ? kLargeMapGroups : kExtremesGroups),
      extremesScale_(extremesGrid / (2 * radius)),
      grid_(static_cast<std::size_t>(groups_) * static_cast<std::size_t>(gridSize) *
            static_cast<std::size_t>(gridSize)),
      rings_(static_cast<std::size_t>(rings)), ringHeat_(static_cast<std::size_t>(rings)),
      arrival_(static_cast<std::size_t>(groups_) * static_cast<std::size_t>(arrivalBins)),
      axial_(static_cast<std::size_t>(std::max(1, axialBins))),
      extremes_(static_cast<std::size_t>(extremesGroups_) * static_cast<std::size_t>(extremesGrid) *
                static_cast<std::size_t>(extremesGrid)),
      arrivalExtremes_(static_cast<std::size_t>(extremesGroups_) *
                       static_cast<std::size_t>(extremesBins)) {}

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

void RodDeposits::Absorb(double x, double y, double z, double p) {
    const double ox = x - rodX_;
    const double oy = y - rodY_;
    const int column = Clamp((ox + radius_) * cellScale_, size_);
    const int row = Clamp((oy + radius_) * cellScale_, size_);
    const std::size_t cells = static_cast<std::size_t>(size_) * size_;
    const Wide fixed = Fixed(p);
    grid_[group_ * cells + static_cast<std::size_t>(row) * size_ + column] += fixed;
    const int rings = static_cast<int>(rings_.size());
    const int ring = Clamp(std::sqrt(ox * ox + oy * oy) / radius_ * rings, rings);
    rings_[ring] += fixed;
    ringHeat_[ring] += heatShare_ == 1 ? fixed : Fixed(p * heatShare_);
    const int axial = static_cast<int>(axial_.size());
    axial_[Clamp((z / height_ + 0.5) * axial, axial)] += fixed;
    const int n = extremesGrid_;
    const std::size_t extremesCells = static_cast<std::size_t>(n) * n;
    extremes_[extremesGroup_ * extremesCells +
              static_cast<std::size_t>(Clamp((oy + radius_) * extremesScale_, n)) * n +
              Clamp((ox + radius_) * extremesScale_, n)] += fixed;
}

void RodDeposits::Arrive(double x, double y, double p) {
    const int bins = ArrivalBins();
    const int extremesBins = ExtremesBins();
    const double share = TurnShare(x - rodX_, y - rodY_);
    const Wide fixed = Fixed(p);
    arrival_[static_cast<std::size_t>(group_) * bins + Clamp(share * bins, bins)] += fixed;
    arrivalExtremes_[static_cast<std::size_t>(extremesGroup_) * extremesBins +
                     Clamp(share * extremesBins, extremesBins)] += fixed;
}

void RodDeposits::Merge(const RodDeposits& other) {
    const auto add = [](LineVector<Wide>& to, const LineVector<Wide>& from) {
        for (std::size_t i = 0; i < to.size(); ++i) {
            to[i] += from[i];
        }
    };
    add(grid_, other.grid_);
    add(rings_, other.rings_);
    add(ringHeat_, other.ringHeat_);
    add(arrival_, other.arrival_);
    add(axial_, other.axial_);
    add(extremes_, other.extremes_);
    add(arrivalExtremes_, other.arrivalExtremes_);
}

double RodDeposits::CellPower(int group, int row, int column) const {
    const std::size_t cells = static_cast<std::size_t>(size_) * size_;
    return Power(grid_[group * cells + static_cast<std::size_t>(row) * size_ + column]);
}

double RodDeposits::CellPower(int row, int column) const {
    Wide sum = 0;
    const std::size_t cells = static_cast<std::size_t>(size_) * size_;
    for (int g = 0; g < groups_; ++g) {
        sum += grid_[g * cells + static_cast<std::size_t>(row) * size_ + column];
    }
    return Power(sum);
}

double RodDeposits::RingPower(int ring) const {
    return Power(rings_[ring]);
}

double RodDeposits::RingHeat(int ring) const {
    return Power(ringHeat_[ring]);
}

double RodDeposits::ArrivalPower(int group, int bin) const {
    return Power(arrival_[static_cast<std::size_t>(group) * ArrivalBins() + bin]);
}

double RodDeposits::ArrivalPower(int bin) const {
    Wide sum = 0;
    for (int g = 0; g < groups_; ++g) {
        sum += arrival_[static_cast<std::size_t>(g) * ArrivalBins() + bin];
    }
    return Power(sum);
}

double RodDeposits::AxialPower(int bin) const {
    return Power(axial_[bin]);
}

double RodDeposits::ExtremesCellPower(int group, int row, int column) const {
    const std::size_t cells = static_cast<std::size_t>(extremesGrid_) * extremesGrid_;
    return Power(extremes_[group * cells + static_cast<std::size_t>(row) * extremesGrid_ + column]);
}

double RodDeposits::ExtremesArrivalPower(int group, int bin) const {
    return Power(arrivalExtremes_[static_cast<std::size_t>(group) * ExtremesBins() + bin]);
}

std::string ExtremesOver(const Uniformity& u) {
    const std::string n = std::to_string(u.extremesGrid);
    if (!u.byAngle) {
        return n + " x " + n + " cells over the rod";
    }
    // to a thousandth of a degree, in the same digits whatever the locale
    const double degrees = u.extremesGrid > 0 ? std::round(360000.0 / u.extremesGrid) / 1000 : 0;
    const std::string step = ShortestText(degrees);
    return n + " angles of " + step + " degrees";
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

// Student's t for 95% two-sided with `df` degrees of freedom (1 to 30, then the normal's).
double Student95(int df) {
    constexpr double kT[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                             2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                             2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    return df >= 1 && df <= 30 ? kT[df - 1] : 1.96;
}

// The groups' values of each cell, normalised so that each group's map has the whole run's
// scale: value[g][c] = groups * power[g][c] / size[c] / (total / total size), for the groups
// in `use`. Cells of size 0 are 0.
std::vector<std::vector<double>> GroupValues(const std::vector<std::vector<double>>& power,
                                             const std::vector<double>& size,
                                             const std::vector<int>& use) {
    double total = 0;
    double totalSize = 0;
    for (std::size_t c = 0; c < size.size(); ++c) {
        if (size[c] > 0) {
            totalSize += size[c];
            for (int g : use) {
                total += power[g][c];
            }
        }
    }
    std::vector<std::vector<double>> values(power.size(), std::vector<double>(size.size(), 0));
    if (total <= 0) {
        return values;
    }
    const double scale = static_cast<double>(use.size()) * totalSize / total;
    for (int g : use) {
        for (std::size_t c = 0; c < size.size(); ++c) {
            values[g][c] = size[c] > 0 ? power[g][c] / size[c] * scale : 0;
        }
    }
    return values;
}

// cv^2 from the pairs of groups in `use`: sum w (m_g - 1)(m_h - 1) / sum w over g != h.
double PairCv2(const std::vector<std::vector<double>>& values, const std::vector<double>& weight,
               const std::vector<int>& use) {
    double weightSum = 0;
    double pairs = 0;
    for (std::size_t c = 0; c < weight.size(); ++c) {
        if (weight[c] <= 0) {
            continue;
        }
        double s1 = 0;
        double s2 = 0;
        for (int g : use) {
            const double a = values[g][c] - 1;
            s1 += a;
            s2 += a * a;
        }
        pairs += weight[c] * (s1 * s1 - s2);
        weightSum += weight[c];
    }
    const double n = static_cast<double>(use.size());
    return weightSum > 0 && n > 1 ? pairs / (weightSum * n * (n - 1)) : 0;
}

// The mean over the groups in `use` of cell c.
double MeanOver(const std::vector<std::vector<double>>& values, const std::vector<int>& use,
                std::size_t c) {
    double sum = 0;
    for (int g : use) {
        sum += values[g][c];
    }
    return sum / static_cast<double>(use.size());
}

// The variance of that mean.
double VarianceOfMean(const std::vector<std::vector<double>>& values, const std::vector<int>& use,
                      std::size_t c) {
    const double mean = MeanOver(values, use, c);
    double squares = 0;
    for (int g : use) {
        squares += (values[g][c] - mean) * (values[g][c] - mean);
    }
    const double n = static_cast<double>(use.size());
    return n > 1 ? squares / (n * (n - 1)) : 0;
}

// The median relative standard error of the cells whose weight is at least extremeShare.
double MedianNoise(const std::vector<std::vector<double>>& values,
                   const std::vector<double>& weight, double extremeShare,
                   const std::vector<int>& all) {
    std::vector<double> noise;
    for (std::size_t c = 0; c < weight.size(); ++c) {
        const double mean = MeanOver(values, all, c);
        if (weight[c] > 0 && weight[c] >= extremeShare && mean > 0) {
            noise.push_back(std::sqrt(VarianceOfMean(values, all, c)) / mean);
        }
    }
    if (noise.empty()) {
        return 0;
    }
    std::nth_element(noise.begin(), noise.begin() + noise.size() / 2, noise.end());
    return noise[noise.size() / 2];
}

// The groups 0, 1, ..., groups - 1.
std::vector<int> AllGroups(int groups) {
    std::vector<int> all(groups);
    for (int g = 0; g < groups; ++g) {
        all[g] = g;
    }
    return all;
}

// cv of a distribution kept in independent groups: power[g][c] in cell c of size size[c] (its
// area, or 1), weighted by weight[c]; its half-width by the jackknife over the groups.
void CvSpread(const std::vector<std::vector<double>>& power, const std::vector<double>& size,
              const std::vector<double>& weight, Uniformity& u) {
    const int groups = static_cast<int>(power.size());
    const std::vector<int> all = AllGroups(groups);
    const double cv2 = PairCv2(GroupValues(power, size, all), weight, all);
    double cv2HalfWidth = 0;
    if (groups > 2) {
        std::vector<double> leftOut(groups);
        double mean = 0;
        for (int k = 0; k < groups; ++k) {
            std::vector<int> rest;
            for (int g = 0; g < groups; ++g) {
                if (g != k) {
                    rest.push_back(g);
                }
            }
            leftOut[k] = PairCv2(GroupValues(power, size, rest), weight, rest);
            mean += leftOut[k] / groups;
        }
        double squares = 0;
        for (double v : leftOut) {
            squares += (v - mean) * (v - mean);
        }
        cv2HalfWidth = Student95(groups - 1) * std::sqrt((groups - 1.0) / groups * squares);
    }
    u.cv = std::sqrt(std::max(0.0, cv2));
    const double upper = std::sqrt(std::max(0.0, cv2 + cv2HalfWidth));
    const double lower = std::sqrt(std::max(0.0, cv2 - cv2HalfWidth));
    u.cvHalfWidth = std::max(upper - u.cv, u.cv - lower);
}

// max and min of a distribution kept in independent groups, over the cells whose weight is at
// least extremeShare (Uniformity says how), and the noise of those cells.
void ExtremeSpread(const std::vector<std::vector<double>>& power, const std::vector<double>& size,
                   const std::vector<double>& weight, double extremeShare, Uniformity& u) {
    const int groups = static_cast<int>(power.size());
    const std::vector<int> all = AllGroups(groups);
    const std::vector<std::vector<double>> values = GroupValues(power, size, all);
    u.cellNoise = MedianNoise(values, weight, extremeShare, all);
    // the splits: each group in turn values the cell that the other groups choose
    std::vector<std::pair<std::vector<int>, int>> splits;
    for (int k = 0; k < groups; ++k) {
        std::vector<int> others;
        for (int g = 0; g < groups; ++g) {
            if (g != k) {
                others.push_back(g);
            }
        }
        splits.emplace_back(others, k);
    }
    const auto extreme = [&](bool largest, double& value, double& halfWidth) {
        double judged = 0;   // the valuing groups' values, summed
        double found = 0;    // the choosing groups' own values, summed
        double variance = 0; // of the whole run's mean at the cells chosen, summed
        for (const auto& [find, judge] : splits) {
            std::size_t best = weight.size();
            double bestValue = 0;
            for (std::size_t c = 0; c < weight.size(); ++c) {
                if (!(weight[c] > 0 && weight[c] >= extremeShare)) {
                    continue;
                }
                const double v = MeanOver(values, find, c);
                if (best == weight.size() || (largest ? v > bestValue : v < bestValue)) {
                    best = c;
                    bestValue = v;
                }
            }
            if (best == weight.size()) {
                return;
            }
            found += bestValue;
            judged += values[judge][best];
            variance += VarianceOfMean(values, all, best);
        }
        const double n = static_cast<double>(splits.size());
        value = judged / n;
        // 0 when every split chooses the same cell; else how far, on the mean, the choosing
        // groups' values lie beyond the valuing groups'
        const double gap = std::fabs(found - judged) / n;
        // the 95% spread of the whole run's mean at the cells chosen
        const double spread = Student95(groups - 1) * std::sqrt(variance / n);
        halfWidth = std::sqrt(spread * spread + gap * gap);
    };
    if (groups >= 2) {
        extreme(true, u.maxOverMean, u.maxHalfWidth);
        extreme(false, u.minOverMean, u.minHalfWidth);
    }
}

} // namespace

double CellAreaInDisk(double x0, double x1, double y0, double y1, double r) {
    return std::max(0.0, AreaBelowLevel(x0, x1, y1, r) - AreaBelowLevel(x0, x1, y0, r));
}

namespace {

// The map's max and min over the cells of the extremes' grid at least half inside the disk.
// The area inside the disk of radius r of each cell of an n x n grid over the square around it,
// row-major from y = -r, each row from x = -r.
std::vector<double> CellAreasInDisk(int n, double r) {
    const double side = 2 * r / n;
    std::vector<double> area(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const double x0 = -r + column * side;
            const double y0 = -r + row * side;
            area[static_cast<std::size_t>(row) * n + column] =
                CellAreaInDisk(x0, x0 + side, y0, y0 + side, r);
        }
    }
    return area;
}

void MapExtremes(const RodDeposits& deposits, Uniformity& u) {
    const int n = deposits.ExtremesGrid();
    const double r = deposits.Radius();
    const double side = 2 * r / n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const std::vector<double> area = CellAreasInDisk(n, r);
    std::vector<double> share(cells, 0);
    std::vector<std::vector<double>> power(deposits.ExtremesGroups(),
                                           std::vector<double>(cells, 0));
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * n + column;
            share[i] = area[i] / (side * side);
            for (int g = 0; area[i] > 0 && g < deposits.ExtremesGroups(); ++g) {
                power[g][i] = deposits.ExtremesCellPower(g, row, column);
            }
        }
    }
    u.extremesGrid = n;
    u.byAngle = false;
    ExtremeSpread(power, area, share, 0.5, u);
}

// The arrival's max and min over the extremes' angles.
void ArrivalExtremes(const RodDeposits& deposits, Uniformity& u) {
    const int bins = deposits.ExtremesBins();
    std::vector<std::vector<double>> power(deposits.ExtremesGroups(), std::vector<double>(bins, 0));
    for (int g = 0; g < deposits.ExtremesGroups(); ++g) {
        for (int k = 0; k < bins; ++k) {
            power[g][k] = deposits.ExtremesArrivalPower(g, k);
        }
    }
    const std::vector<double> ones(bins, 1.0);
    u.extremesGrid = bins;
    u.byAngle = true;
    ExtremeSpread(power, ones, ones, 0, u);
}

} // namespace

RodMapFigures MakeRodMapFigures(const RodDeposits& deposits) {
    RodMapFigures f;
    const int n = deposits.GridSize();
    const double r = deposits.Radius();
    f.gridSize = n;
    f.radius = r;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    f.map.assign(cells, 0);
    f.cellInDisk.assign(cells, 0);

    // Step: the cells' areas inside the disk and the power on them
    const double side = 2 * r / n;
    const std::vector<double> area = CellAreasInDisk(n, r);
    double diskArea = 0;
    double absorbed = 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * n + column;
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
        std::vector<std::vector<double>> power(deposits.Groups(), std::vector<double>(cells, 0));
        for (int g = 0; g < deposits.Groups(); ++g) {
            for (std::size_t i = 0; i < cells; ++i) {
                if (area[i] > 0) {
                    power[g][i] =
                        deposits.CellPower(g, static_cast<int>(i / n), static_cast<int>(i % n));
                }
            }
        }
        // weights: the share of each cell inside the disk (its area over a cell's)
        CvSpread(power, area, f.cellInDisk, f.mapUniformity);
        MapExtremes(deposits, f.mapUniformity);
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

    // Step: the heat in the same rings, and the power along the rod
    f.heatRadialProfile.assign(rings, 0);
    double heatTotal = 0;
    for (int k = 0; k < rings; ++k) {
        heatTotal += deposits.RingHeat(k);
    }
    if (heatTotal > 0) {
        for (int k = 0; k < rings; ++k) {
            const double share = (2.0 * k + 1) / (static_cast<double>(rings) * rings);
            f.heatRadialProfile[k] = deposits.RingHeat(k) / heatTotal / share;
        }
    }
    const int axial = deposits.AxialBins();
    f.axialProfile.assign(axial, 0);
    double axialTotal = 0;
    for (int k = 0; k < axial; ++k) {
        axialTotal += deposits.AxialPower(k);
    }
    if (axialTotal > 0) {
        for (int k = 0; k < axial; ++k) {
            f.axialProfile[k] = deposits.AxialPower(k) / axialTotal * axial;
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
        std::vector<std::vector<double>> power(deposits.Groups(), std::vector<double>(bins, 0));
        for (int g = 0; g < deposits.Groups(); ++g) {
            for (int k = 0; k < bins; ++k) {
                power[g][k] = deposits.ArrivalPower(g, k);
            }
        }
        const std::vector<double> ones(bins, 1.0);
        CvSpread(power, ones, ones, f.arrivalUniformity);
        ArrivalExtremes(deposits, f.arrivalUniformity);
    }
    return f;
}
