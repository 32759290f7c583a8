#include "thermal/rod_thermal.h"

#include "numbers/text_number.h"
#include "scene/problem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

constexpr double kUmPerCm = 1e4;
constexpr double kMpaPerGpa = 1e3;
constexpr double kAbsoluteZeroC = -273.15;
// How near the profile's last radius must come to r0, as a share of r0.
constexpr double kProfileEndTolerance = 1e-9;

std::string Text(double value) {
    if (std::isfinite(value)) {
        return ShortestText(value);
    }
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
}

// ---------------------------------------------------------------------------------------------
// Checking the load

/// Gathers the problems of a load; each check names the value and says what it must be.
class LoadChecks {
  public:
    void Refuse(std::string message, ProblemKind kind = ProblemKind::Range) {
        problems_.push_back({kind, std::move(message)});
    }

    /// Whether `value` is finite, refusing it otherwise.
    bool Finite(double value, const std::string& name) {
        if (!std::isfinite(value)) {
            Refuse(name + " must be a finite number (it is " + Text(value) + ")");
            return false;
        }
        return true;
    }

    /// Whether `value` is finite and above `low` (or at least `low` when `orEqual`).
    bool Above(double value, double low, const std::string& name, bool orEqual = false) {
        if (!Finite(value, name)) {
            return false;
        }
        if (!(value > low || (orEqual && value == low))) {
            Refuse(name + " must be " + (orEqual ? "at least " : "greater than ") + Text(low) +
                   " (it is " + Text(value) + ")");
            return false;
        }
        return true;
    }

    /// Whether `value` is finite and within (low, high), or (low, high] when `highToo`.
    bool Between(double value, double low, double high, const std::string& name,
                 bool highToo = false) {
        if (!Finite(value, name)) {
            return false;
        }
        if (!(value > low && (value < high || (highToo && value == high)))) {
            Refuse(name + " must be greater than " + Text(low) + " and " +
                   (highToo ? "at most " : "less than ") + Text(high) + " (it is " + Text(value) +
                   ")");
            return false;
        }
        return true;
    }

    Problems Take() { return std::move(problems_); }

  private:
    Problems problems_;
};

void CheckMaterial(const ThermalMaterial& m, LoadChecks& checks) {
    if (!m.conductivity) {
        checks.Refuse("the conductivity K is not known; the temperature needs it",
                      ProblemKind::Input);
    } else {
        checks.Above(*m.conductivity, 0, "the conductivity K (W/(cm K))");
    }
    for (const auto& [constant, name] :
         {std::pair{m.dnDt, "dn/dT"}, std::pair{m.expansion, "the expansion alpha"},
          std::pair{m.cR, "C_r"}, std::pair{m.cTheta, "C_theta"}}) {
        if (constant) {
            checks.Finite(*constant, name);
        }
    }
    if (m.index) {
        checks.Above(*m.index, 1, "the index n0", true);
    }
    if (m.poisson) {
        checks.Between(*m.poisson, -1, 0.5, "Poisson's ratio nu");
    }
    if (m.youngGpa) {
        checks.Above(*m.youngGpa, 0, "Young's modulus E (GPa)");
    }
    if (m.shock) {
        checks.Above(*m.shock, 0, "the thermal-shock parameter R_T (W/cm)");
    }
}

void CheckProfile(const RodHeatLoad& load, bool radiusKnown, LoadChecks& checks) {
    const std::vector<double>& r = load.profileRadiusCm;
    const std::vector<double>& q = load.profileRelativeHeat;
    if (r.size() != q.size()) {
        checks.Refuse("the heat profile has " + std::to_string(r.size()) + " radii but " +
                      std::to_string(q.size()) + " relative heats");
        return;
    }
    if (r.size() == 1) {
        checks.Refuse("the heat profile needs at least two samples, at 0 and at r0");
        return;
    }
    bool ordered = true;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const std::string at = " of heat profile sample " + std::to_string(k);
        ordered = checks.Finite(r[k], "the radius" + at) && ordered;
        checks.Above(q[k], 0, "the relative heat" + at, true);
        if (ordered && k > 0 && r[k] < r[k - 1]) {
            checks.Refuse("the heat profile's radii must not decrease (sample " +
                          std::to_string(k) + " is at " + Text(r[k]) + " cm, after " +
                          Text(r[k - 1]) + " cm)");
            ordered = false;
        }
        if (ordered && k > 1 && r[k] == r[k - 2]) {
            checks.Refuse("the heat profile has three samples at " + Text(r[k]) +
                          " cm; a step takes two");
            ordered = false;
        }
    }
    if (!ordered || r.empty()) {
        return;
    }
    if (r.front() != 0) {
        checks.Refuse("the heat profile must start at the axis, r = 0 (it starts at " +
                      Text(r.front()) + " cm)");
    }
    if (radiusKnown && std::abs(r.back() - load.radiusCm) > kProfileEndTolerance * load.radiusCm) {
        checks.Refuse("the heat profile must end at the rod's radius " + Text(load.radiusCm) +
                      " cm (it ends at " + Text(r.back()) + " cm)");
    }
}

void CheckLoad(const RodHeatLoad& load) {
    LoadChecks checks;
    const bool radiusKnown = checks.Above(load.radiusCm, 0, "the rod's radius (cm)");
    checks.Above(load.lengthCm, 0, "the rod's length (cm)");
    checks.Above(load.heatW, 0, "the heat (W)", true);
    CheckMaterial(load.material, checks);
    checks.Above(load.coolantC, kAbsoluteZeroC, "the coolant's temperature (C)");
    if (load.filmWPerCm2K) {
        checks.Above(*load.filmWPerCm2K, 0, "the film coefficient (W/(cm2 K))");
    }
    checks.Between(load.apertureShare, 0, 1, "the aperture's share of the radius", true);
    if (load.cells < kFewestThermalCells || load.cells > kMostThermalCells) {
        checks.Refuse("the grid's cells must be from " + std::to_string(kFewestThermalCells) +
                      " to " + std::to_string(kMostThermalCells) + " (it is " +
                      std::to_string(load.cells) + ")");
    }
    CheckProfile(load, radiusKnown, checks);
    Problems problems = checks.Take();
    if (!problems.empty()) {
        throw ProblemError(std::move(problems));
    }
}

// ---------------------------------------------------------------------------------------------
// The heat's shape and its exact integrals

/// One linear piece of the shape q on [a, b], with the integrals up to a.
struct Piece {
    double a = 0;
    double b = 0;
    double qa = 0;         ///< q(a)
    double slope = 0;      ///< dq/dr
    double enclosedA = 0;  ///< H(a) = integral_0^a q(s) s ds
    double potentialA = 0; ///< U(a) = integral_0^a H(s) / s ds

    /// H(r) for r in [a, b], exactly.
    double Enclosed(double r) const {
        const double t = r - a;
        return enclosedA + qa * t * (2 * a + t) / 2 + slope * t * t * (a / 2 + t / 3);
    }

    /// U(r) for r in [a, b], exactly: H(r) / r integrated term by term (logarithms for a > 0).
    double Potential(double r) const {
        const double t = r - a;
        if (a == 0) {
            return qa * r * r / 4 + slope * r * r * r / 9;
        }
        const double log = std::log1p(t / a);
        const double squares = t * (2 * a + t);                   // r^2 - a^2
        const double cubes = t * (3 * a * a + 3 * a * t + t * t); // r^3 - a^3
        return potentialA + enclosedA * log + qa * (squares / 4 - a * a * log / 2) +
               slope * (cubes / 9 - a * squares / 4 + a * a * a * log / 6);
    }
};

/// The relative heat q(r): linear between the samples, each piece integrated exactly.
class HeatShape {
  public:
    /// The shape of checked samples (empty: uniform) over [0, r0].
    HeatShape(const std::vector<double>& radii, const std::vector<double>& heats, double r0) {
        if (radii.empty()) {
            pieces_.push_back({0, r0, 1, 0, 0, 0});
            return;
        }
        double enclosed = 0;
        double potential = 0;
        for (std::size_t k = 0; k + 1 < radii.size(); ++k) {
            const double a = radii[k];
            const double b = k + 2 == radii.size() ? r0 : radii[k + 1];
            if (!(b > a)) {
                continue; // a step
            }
            Piece piece{a, b, heats[k], (heats[k + 1] - heats[k]) / (b - a), enclosed, potential};
            enclosed = piece.Enclosed(b);
            potential = piece.Potential(b);
            pieces_.push_back(piece);
        }
    }

    /// q(r); at a step the heat beyond it.
    double Density(double r) const {
        const Piece& p = PieceAt(r);
        return p.qa + p.slope * (r - p.a);
    }
    /// H(r) = integral_0^r q(s) s ds.
    double Enclosed(double r) const { return PieceAt(r).Enclosed(r); }
    /// U(r) = integral_0^r H(s) / s ds.
    double Potential(double r) const { return PieceAt(r).Potential(r); }
    /// W = integral_0^r0 q(s) s (r0^2 - s^2) ds, which gives the mean temperature: T_mean -
    /// T(r0) = scale W / (2 K r0^2). Three-point Gauss-Legendre on each piece, exact for its
    /// quartic.
    double MeanMoment(double r0) const {
        constexpr double kNode[] = {-0.7745966692414834, 0, 0.7745966692414834};
        constexpr double kWeight[] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
        double sum = 0;
        for (const Piece& p : pieces_) {
            const double middle = (p.a + p.b) / 2;
            const double half = (p.b - p.a) / 2;
            for (int g = 0; g < 3; ++g) {
                const double r = middle + half * kNode[g];
                const double q = p.qa + p.slope * (r - p.a);
                sum += half * kWeight[g] * q * r * (r0 - r) * (r0 + r);
            }
        }
        return sum;
    }
    /// Where the pieces start.
    std::vector<double> Starts() const {
        std::vector<double> starts;
        for (const Piece& p : pieces_) {
            starts.push_back(p.a);
        }
        return starts;
    }

  private:
    const Piece& PieceAt(double r) const {
        const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), r,
                                            [](double x, const Piece& p) { return x < p.a; });
        return after == pieces_.begin() ? pieces_.front() : *(after - 1);
    }

    std::vector<Piece> pieces_;
};

// ---------------------------------------------------------------------------------------------
// The parabola over the aperture

/// U ~ axis + slope r^2 by least squares over the disk of radius `aperture` (weighted by area),
/// and the rms of what is left.
struct PotentialFit {
    double axis = 0;
    double slope = 0;
    double residualRms = 0;
};

PotentialFit FitPotential(const HeatShape& shape, const std::vector<double>& grid,
                          double aperture) {
    // Step: the intervals, split at the grid's nodes and the pieces' starts, where U is smooth
    std::vector<double> breaks = shape.Starts();
    breaks.insert(breaks.end(), grid.begin(), grid.end());
    breaks.push_back(aperture);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    // Step: four-point Gauss-Legendre nodes on each, weighted by r dr
    constexpr double kNode[] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                0.8611363115940526};
    constexpr double kWeight[] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                  0.3478548451374538};
    struct Sample {
        double x; // r^2
        double u; // U(r)
        double w; // r dr
    };
    std::vector<Sample> samples;
    for (std::size_t i = 0; i + 1 < breaks.size() && breaks[i] < aperture; ++i) {
        const double middle = (breaks[i] + breaks[i + 1]) / 2;
        const double half = (breaks[i + 1] - breaks[i]) / 2;
        for (int g = 0; g < 4; ++g) {
            const double r = middle + half * kNode[g];
            samples.push_back({r * r, shape.Potential(r), half * kWeight[g] * r});
        }
    }

    // Step: the weighted least squares, centred
    double weight = 0;
    double meanX = 0;
    double meanU = 0;
    for (const Sample& s : samples) {
        weight += s.w;
        meanX += s.w * s.x;
        meanU += s.w * s.u;
    }
    meanX /= weight;
    meanU /= weight;
    double spread = 0;
    double together = 0;
    for (const Sample& s : samples) {
        spread += s.w * (s.x - meanX) * (s.x - meanX);
        together += s.w * (s.x - meanX) * (s.u - meanU);
    }
    PotentialFit fit;
    fit.slope = together / spread;
    fit.axis = meanU - fit.slope * meanX;
    double left = 0;
    for (const Sample& s : samples) {
        const double d = s.u - fit.axis - fit.slope * s.x;
        left += s.w * d * d;
    }
    fit.residualRms = std::sqrt(left / weight);
    return fit;
}

/// `lens` with a parabolic OPD of optical power `power` (1/cm) added.
ThermalLens WithParabola(ThermalLens lens, const std::vector<double>& grid, double power) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
        lens.opdUm[i] -= kUmPerCm * power * grid[i] * grid[i] / 2;
    }
    lens.fit.powerPerCm += power;
    return lens;
}

} // namespace

double OpdParabola::FocalCm() const {
    if (powerPerCm == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 1 / powerPerCm;
}

RodHeatLoad WithParabolicHeat(RodHeatLoad load, double beta) {
    const int cells = std::max(load.cells, 1);
    load.profileRadiusCm.assign(static_cast<std::size_t>(cells) + 1, 0);
    load.profileRelativeHeat.assign(static_cast<std::size_t>(cells) + 1, 0);
    for (int i = 0; i <= cells; ++i) {
        const double share = static_cast<double>(i) / cells;
        load.profileRadiusCm[i] = i == cells ? load.radiusCm : load.radiusCm * i / cells;
        load.profileRelativeHeat[i] = 1 + beta * share * share;
    }
    return load;
}

RodThermal SolveRodThermal(const RodHeatLoad& load) {
    CheckLoad(load);
    const ThermalMaterial& m = load.material;
    const double r0 = load.radiusCm;
    const double length = load.lengthCm;
    const double k = *m.conductivity;
    const HeatShape shape(load.profileRadiusCm, load.profileRelativeHeat, r0);
    const double enclosed = shape.Enclosed(r0);
    if (!(enclosed > 0)) {
        throw ProblemError(ProblemKind::Range, "the heat profile's relative heat is 0 everywhere");
    }

    // Step: Q = scale q, so that the rod holds P_h: 2 pi L integral_0^r0 Q r dr = P_h
    const double scale = load.heatW / (2 * std::numbers::pi * length * enclosed);

    // Step: the surface above the coolant by the film's drop, and T(r) from there:
    // T(r) = T(r0) + scale (U(r0) - U(r)) / K
    RodThermal result;
    result.heatPerLengthWPerCm = load.heatW / length;
    result.surfaceC = load.coolantC;
    if (load.filmWPerCm2K) {
        result.surfaceC += load.heatW / (2 * std::numbers::pi * r0 * length * *load.filmWPerCm2K);
    }
    const double potential0 = shape.Potential(r0);
    result.deltaTK = scale * potential0 / k;
    result.centreC = result.surfaceC + result.deltaTK;
    const int cells = load.cells;
    for (int i = 0; i <= cells; ++i) {
        const double r = i == cells ? r0 : r0 * i / cells;
        result.radiusCm.push_back(r);
        result.heatWPerCm3.push_back(scale * shape.Density(r));
        result.temperatureC.push_back(result.surfaceC +
                                      scale * (potential0 - shape.Potential(r)) / k);
    }

    // Step: the parabola of T over the aperture, T(0) - T(r) ~ c + Q_eq r^2 / (4 K)
    result.apertureCm = load.apertureShare * r0;
    const PotentialFit fit = FitPotential(shape, result.radiusCm, result.apertureCm);
    const double qEq = 4 * scale * fit.slope;
    result.equivalentHeatWPerCm3 = qEq;

    // Step: the lens of dn/dT, OPD = L dn/dT (T(r) - T(0)), and its parabola a0 - r^2 / (2 f)
    if (m.dnDt) {
        const double perPotential = -length * *m.dnDt * scale / k; // OPD (cm) per unit of U
        ThermalLens lens;
        for (double r : result.radiusCm) {
            lens.opdUm.push_back(kUmPerCm * perPotential * shape.Potential(r));
        }
        lens.fit.axisUm = kUmPerCm * perPotential * fit.axis;
        lens.fit.powerPerCm = -2 * perPotential * fit.slope;
        lens.residualRmsUm = kUmPerCm * std::abs(perPotential) * fit.residualRms;
        result.dnDt = lens;
    }

    // Step: the photo-elastic and end-bulging powers for Q_eq, added to the dn/dT lens
    if (m.expansion && m.index) {
        result.endBulgingPowerPerCm = qEq / k * *m.expansion * r0 * (*m.index - 1);
        if (result.dnDt) {
            const double stressOptic = qEq * length / k * *m.expansion * std::pow(*m.index, 3);
            if (m.cR) {
                result.radial = WithParabola(*result.dnDt, result.radiusCm,
                                             stressOptic * *m.cR + *result.endBulgingPowerPerCm);
            }
            if (m.cTheta) {
                result.tangential =
                    WithParabola(*result.dnDt, result.radiusCm,
                                 stressOptic * *m.cTheta + *result.endBulgingPowerPerCm);
            }
        }
    }

    // Step: the mean temperature, T_mean - T(r0) = scale W / (2 K r0^2), and from it the
    // surface stress and the fracture limit. For a shape whose W equals that of uniform heat
    // (W = r0^2 H(r0) / 2) the limit is 8 pi R_T; `peaking` is the ratio of the two.
    const double moment = shape.MeanMoment(r0);
    const double meanRise = scale * moment / (2 * k * r0 * r0);
    result.meanC = result.surfaceC + meanRise;
    const double peaking = 2 * moment / (r0 * r0 * enclosed);
    if (m.expansion && m.youngGpa && m.poisson) {
        const double perKelvin = *m.expansion * *m.youngGpa * kMpaPerGpa / (1 - *m.poisson);
        result.maxSurfaceStressMpa = perKelvin * meanRise;
        if (m.shock) {
            result.fractureStressMpa = perKelvin * *m.shock / k;
        }
    }
    if (m.shock) {
        const double limit = 8 * std::numbers::pi * *m.shock / peaking;
        result.fractureLimitWPerCm = limit;
        result.fractureMargin = load.heatW > 0 ? limit / result.heatPerLengthWPerCm
                                               : std::numeric_limits<double>::infinity();
    }
    return result;
}
