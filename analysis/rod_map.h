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
#include <string>
#include <vector>

/// Rays are dealt into this many groups by their index (ray mod groups), each with its own
/// sums of the map and the arrival, so that the spread figures can be drawn from independent
/// parts of the run; maps of more than kLargeMap cells a side keep kLargeMapGroups.
inline constexpr int kMapGroups = 8;
inline constexpr int kLargeMap = 256;
inline constexpr int kLargeMapGroups = 2;
/// The sums that the extremes are taken over keep more groups, which tell their noise more
/// closely (a grid of more than kLargeMap cells a side keeps kLargeMapGroups).
inline constexpr int kExtremesGroups = 16;

/// The grid that the map's max/mean and min/mean are taken over unless asked otherwise: cells a
/// side over the square around the rod's cross-section, and the equal angles around the rod
/// of the arrival's.
inline constexpr int kExtremesGrid = 8;
inline constexpr int kExtremesBins = 24;

/// Spread figures of a distribution normalised to mean 1, free of the bias that noise in
/// small cells gives, each with its 95% half-width.
///
/// cv^2 comes from pairs of independent groups of rays: sum w (m_g - 1)(m_h - 1) / sum w over
/// every pair g != h, whose expectation holds no noise term; a negative estimate gives cv 0
/// with the half-width as its upper bound. The half-width of cv is a jackknife estimate over
/// the groups.
///
/// max/mean and min/mean are the largest and smallest mean over a cell of a grid fixed before
/// the run (extremesGrid x extremesGrid cells over the rod's square, those at least half inside
/// the rod; or extremesGrid equal angles), so that more rays estimate the same quantity more
/// closely. Each group of rays in turn values the cell that the other groups find largest
/// (smallest), so that the noise that chose the cell does not raise (lower) its value; the
/// figure is the mean of these values. Each half-width joins, in quadrature, the 95% spread of
/// the whole run's mean at the cells chosen and the mean gap between what the choosing groups
/// found and what the valuing group gave: choosing by noise can miss the extreme cell by at
/// most that much in expectation, and it is 0 when every choice falls on the same cell.
struct Uniformity {
    double maxOverMean = 0;
    double minOverMean = 0;
    double cv = 0; ///< coefficient of variation: standard deviation over mean
    double maxHalfWidth = 0;
    double minHalfWidth = 0;
    double cvHalfWidth = 0;
    /// The grid max and min are over: cells a side over the rod's square (byAngle false), or
    /// equal angles around the rod (byAngle true); 0 when nothing was deposited.
    int extremesGrid = 0;
    bool byAngle = false;
    /// The noise there: the median relative standard error of one cell's value.
    double cellNoise = 0;
};

/// What the extremes of `u` are over, in words: "8 x 8 cells over the rod"
/// or "24 angles of 15 degrees".
std::string ExtremesOver(const Uniformity& u);

/// The rod's deposits of one thread or of a whole run.
class RodDeposits {
  public:
    /// Empty sums for the rod of radius `radius` about (x, y) in a cavity of height `height`:
    /// a gridSize x gridSize grid over the square around the cross-section, `rings` rings of
    /// equal width, `arrivalBins` equal angles around the rod and `axialBins` equal lengths
    /// along it; and the sums that the extremes are taken over, on an extremesGrid x
    /// extremesGrid grid over the same square and in extremesBins equal angles.
    RodDeposits(double x, double y, double radius, double height, int gridSize, int rings,
                int arrivalBins, int axialBins = 1, int extremesGrid = kExtremesGrid,
                int extremesBins = kExtremesBins);

    /// Deals the deposits that follow to ray `ray`'s group; what they heat is `heatShare` of
    /// what is absorbed.
    void StartRay(std::uint64_t ray, double heatShare = 1) {
        group_ = static_cast<int>(ray % static_cast<std::uint64_t>(groups_));
        extremesGroup_ = static_cast<int>(ray % static_cast<std::uint64_t>(extremesGroups_));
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
    /// Cells along each side of the extremes' grid, its groups, and the extremes' angles.
    int ExtremesGrid() const { return extremesGrid_; }
    int ExtremesGroups() const { return extremesGroups_; }
    int ExtremesBins() const { return static_cast<int>(arrivalExtremes_.size()) / extremesGroups_; }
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
    /// The power summed by group `group` in a cell of the extremes' grid (laid out as the
    /// map's), and in an angle of the extremes' (counted as the arrival's).
    double ExtremesCellPower(int group, int row, int column) const;
    double ExtremesArrivalPower(int group, int bin) const;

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
    int extremesGrid_;
    int extremesGroups_;
    double extremesScale_; // extremes' cells per unit length
    int group_ = 0;
    int extremesGroup_ = 0;
    double heatShare_ = 1;
    LineVector<Wide> grid_; // groups x cells
    LineVector<Wide> rings_;
    LineVector<Wide> ringHeat_;
    LineVector<Wide> arrival_; // groups x bins
    LineVector<Wide> axial_;
    LineVector<Wide> extremes_;        // extremes' groups x cells
    LineVector<Wide> arrivalExtremes_; // extremes' groups x angles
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
    /// Absorbed power per unit area, row-major: row 0 at y = -r2 (the bottom of the map's
    /// picture, which draws +y upward), column 0 at the rod's far side from the lamp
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
    /// Of the map: max and min over the extremes' cells at least half inside the disk, cv
    /// over the disk weighted by each cell's area in it.
    Uniformity mapUniformity;
    /// Of the arrival: cv over its bins, max and min over the extremes' angles.
    Uniformity arrivalUniformity;
};

/// The figures of `deposits`; all zero where nothing was deposited.
RodMapFigures MakeRodMapFigures(const RodDeposits& deposits);
