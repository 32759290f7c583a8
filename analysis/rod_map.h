#pragma once

// Where the rod takes its power: absorbed power over the rod's cross-section (integrated over
// the height) on a square grid and in rings, and arriving power by angle around the rod.
//
// The deposits are summed in 2^-62 fixed point in 128-bit integers: integer sums do not depend
// on the order of the additions, so the map comes out the same, bit for bit, whichever thread
// traced which rays.

#include "analysis/cache_line.h"
#include "analysis/geometry.h"

#include <cstdint>
#include <vector>

/// Rays are dealt into this many groups by their index (ray mod groups), each with its own
/// sums of the map and the arrival, so that the spread figures can be drawn from independent
/// parts of the run; maps of more than kLargeMap cells a side keep kLargeMapGroups.
inline constexpr int kMapGroups = 8;
inline constexpr int kLargeMap = 256;
inline constexpr int kLargeMapGroups = 2;

/// Spread figures of a distribution normalised to mean 1, free of the bias that noise in
/// small cells gives, each with its 95% half-width.
///
/// cv^2 comes from pairs of independent groups of rays: sum w (m_g - 1)(m_h - 1) / sum w over
/// every pair g != h, whose expectation holds no noise term; a negative estimate gives cv 0
/// with the half-width as its upper bound. max/mean and min/mean are taken over cells large
/// enough that their noise (median relative standard error) is at most 2%: the map's cells put
/// together 2 x 2, 4 x 4, ... as the rays traced need (the arrival's bins 2, 4, ...). They are
/// cross-checked: the cell that one half of the groups finds largest (smallest) is valued by
/// the other half, and the other way round. The half-width of cv is a jackknife estimate over
/// the groups, those of max and min the spread of the groups at the cells chosen.
struct Uniformity {
    double maxOverMean = 0;
    double minOverMean = 0;
    double cv = 0; ///< coefficient of variation: standard deviation over mean
    double maxHalfWidth = 0;
    double minHalfWidth = 0;
    double cvHalfWidth = 0;
    /// The cells that max and min are taken over: cells a side of the map put together
    /// (cells across squared), or bins of the arrival.
    int extremeCells = 0;
    /// The noise floor there: the median relative standard error of one cell's value.
    double cellNoise = 0;
};

/// The rod's deposits of one thread or of a whole run.
class RodDeposits {
  public:
    /// Empty sums for the rod of radius `radius` about (x, y) in a cavity of height `height`:
    /// a gridSize x gridSize grid over the square around the cross-section, `rings` rings of
    /// equal width, `arrivalBins` equal angles around the rod and `axialBins` equal lengths
    /// along it.
    RodDeposits(double x, double y, double radius, double height, int gridSize, int rings,
                int arrivalBins, int axialBins = 1);

    /// Deals the deposits that follow to ray `ray`'s group; what they heat is `heatShare` of
    /// what is absorbed.
    void StartRay(std::uint64_t ray, double heatShare = 1) {
        group_ = static_cast<int>(ray % static_cast<std::uint64_t>(groups_));
        heatShare_ = heatShare;
    }
    /// Adds power p in [0, 1] absorbed at the point (x, y, z) (cavity frame).
    void Absorb(double x, double y, double z, double p);
    /// Adds power p in [0, 1] arriving at the point (x, y) of the rod's surface.
    void Arrive(double x, double y, double p);
    /// Adds the sums of `other`, which has the same layout.
    void Merge(const RodDeposits& other);

    /// Cells along each side of the grid.
    int GridSize() const { return size_; }
    /// Groups of rays.
    int Groups() const { return groups_; }
    /// Rings of equal width from the axis to the surface.
    int Rings() const { return static_cast<int>(rings_.size()); }
    /// Equal angles around the rod.
    int ArrivalBins() const { return static_cast<int>(arrival_.size()) / groups_; }
    /// Equal lengths along the rod.
    int AxialBins() const { return static_cast<int>(axial_.size()); }
    /// The rod's radius r2.
    double Radius() const { return radius_; }
    /// The power summed in a cell (row along y from -r2, column along x from the far side),
    /// by group `group` or by all.
    double CellPower(int row, int column) const;
    double CellPower(int group, int row, int column) const;
    /// The power summed in ring `ring`, counted from the axis, and the heat it gave.
    double RingPower(int ring) const;
    double RingHeat(int ring) const;
    /// The power summed in arrival bin `bin`, counted counter-clockwise from +x, by group or
    /// by all.
    double ArrivalPower(int bin) const;
    double ArrivalPower(int group, int bin) const;
    /// The power summed in axial bin `bin`, counted from z = -height / 2.
    double AxialPower(int bin) const;

  private:
    __extension__ typedef unsigned __int128 Wide;
    static Wide Fixed(double p);
    static double Power(Wide sum);

    double rodX_;
    double rodY_;
    double radius_;
    double height_;
    int size_;
    int groups_;
    double cellScale_; // grid cells per unit length
    int group_ = 0;
    double heatShare_ = 1;
    LineVector<Wide> grid_;    // groups x cells
    LineVector<Wide> rings_;
    LineVector<Wide> ringHeat_;
    LineVector<Wide> arrival_; // groups x bins
    LineVector<Wide> axial_;
};

/// The angle of (x, y) counter-clockwise from +x as a share of a full turn, in [0, 1), to
/// within 1e-8 of a turn (a short series in place of atan2, which is slow here).
double TurnShare(double x, double y);

/// The exact area of the part of the rectangle [x0, x1] x [y0, y1] inside the disk of radius
/// r about the origin.
double CellAreaInDisk(double x0, double x1, double y0, double y1, double r);

/// The deposits as figures, each normalised to mean 1.
struct RodMapFigures {
    int gridSize = 0;
    /// The rod's radius r2 (in the cavity's length unit): the grid spans -r2 to r2 about the
    /// rod's axis along x and y.
    double radius = 0;
    /// Absorbed power per unit area, row-major: row 0 at y = -r2 (the top of the window's
    /// picture, which draws +y downward), column 0 at the rod's far side from the lamp
    /// (x = d2 - c - r2). Normalised to an area-weighted mean of 1 over the disk; 0 outside it.
    std::vector<double> map;
    /// The share (0 to 1) of each cell that lies inside the disk.
    std::vector<double> cellInDisk;
    /// Absorbed power per unit area in rings of equal width, from the axis outwards.
    std::vector<double> radialProfile;
    /// The heat per unit area in the same rings (its shape; the heat share may vary).
    std::vector<double> heatRadialProfile;
    /// Absorbed power per unit length along the rod, from z = -height / 2 upwards.
    std::vector<double> axialProfile;
    /// Power arriving per unit angle around the rod, bins counter-clockwise from +x.
    std::vector<double> arrival;
    /// Of the map: max and min over cells at least half inside the disk, cv over the disk
    /// weighted by each cell's area in it.
    Uniformity mapUniformity;
    /// Of the arrival bins.
    Uniformity arrivalUniformity;
};

/// The figures of `deposits`; all zero where nothing was deposited.
RodMapFigures MakeRodMapFigures(const RodDeposits& deposits);
