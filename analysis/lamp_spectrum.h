#pragma once

// A lamp's spectrum made ready for drawing wavelengths: a continuum (a density, linear
// between its points) and lines, each with its share of the lamp's power.

#include "scene/spectrum.h"

#include <vector>

/// Points of a greybody's density over its range.
inline constexpr int kGreybodyPoints = 2001;

/// Draws wavelengths from a lamp's spectrum by inverting its cumulative power.
class WavelengthSampler {
  public:
    WavelengthSampler() = default;
    /// The sampler of `spectrum` (a valid one).
    explicit WavelengthSampler(const LampSpectrum& spectrum);

    /// The wavelength in nm at the cumulative share u in [0, 1).
    double Draw(double u) const;
    /// The continuum's points (nm) and density (share of the power per nm).
    const std::vector<double>& ContinuumNm() const { return nm_; }
    const std::vector<double>& ContinuumDensity() const { return density_; }
    /// The lines' wavelengths (nm) and shares of the power.
    const std::vector<double>& LineNm() const { return lineNm_; }
    const std::vector<double>& LineShare() const { return lineShare_; }
    /// The share of the power in the continuum.
    double ContinuumShare() const { return continuumShare_; }

  private:
    std::vector<double> nm_;
    std::vector<double> density_;
    std::vector<double> cumulative_; ///< share of the continuum's power up to each point
    std::vector<double> lineNm_;
    std::vector<double> lineShare_;
    std::vector<double> lineUpTo_; ///< share of the lines' power up to and with each line
    double continuumShare_ = 0;
};
