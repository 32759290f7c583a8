#include "analysis/lamp_spectrum.h"

#include <algorithm>
#include <cmath>

WavelengthSampler::WavelengthSampler(const LampSpectrum& spectrum) {
    // Step: the continuum, as points of a density
    double continuum = 0; // its power, relative
    if (spectrum.greybody) {
        const Greybody& g = *spectrum.greybody;
        nm_.resize(kGreybodyPoints);
        density_.resize(kGreybodyPoints);
        for (int i = 0; i < kGreybodyPoints; ++i) {
            const double share = static_cast<double>(i) / (kGreybodyPoints - 1);
            nm_[i] = i + 1 == kGreybodyPoints ? g.toNm : g.fromNm + (g.toNm - g.fromNm) * share;
            // the emissivity, one number over the range, drops out of the shares
            density_[i] = PlanckRadiance(nm_[i], g.temperatureK);
        }
    } else if (spectrum.table && spectrum.table->column == SpectralColumn::RelativePowerPerNm) {
        nm_ = spectrum.table->wavelengthNm;
        density_ = spectrum.table->value;
    }
    cumulative_.assign(nm_.size(), 0);
    for (std::size_t i = 1; i < nm_.size(); ++i) {
        continuum += 0.5 * (density_[i - 1] + density_[i]) * (nm_[i] - nm_[i - 1]);
        cumulative_[i] = continuum;
    }

    // Step: the lines: added to a greybody as shares of its power, or the whole spectrum
    const SpectralTable* lines =
        spectrum.lines ? &*spectrum.lines
        : spectrum.table && spectrum.table->column == SpectralColumn::RelativePower
            ? &*spectrum.table
            : nullptr;
    double linePower = 0;
    if (lines != nullptr) {
        const double scale = spectrum.greybody ? continuum : 1;
        for (std::size_t i = 0; i < lines->wavelengthNm.size(); ++i) {
            if (lines->value[i] > 0) {
                lineNm_.push_back(lines->wavelengthNm[i]);
                lineShare_.push_back(lines->value[i] * scale);
                linePower += lines->value[i] * scale;
                lineUpTo_.push_back(linePower);
            }
        }
    }

    // Step: shares of the whole
    const double total = continuum + linePower;
    continuumShare_ = total > 0 ? continuum / total : 0;
    for (std::size_t i = 0; i < nm_.size(); ++i) {
        density_[i] /= total;
        cumulative_[i] = continuum > 0 ? cumulative_[i] / continuum : 0;
    }
    for (std::size_t i = 0; i < lineNm_.size(); ++i) {
        lineShare_[i] /= total;
        lineUpTo_[i] /= linePower;
    }
    if (!lineUpTo_.empty()) {
        lineUpTo_.back() = 1;
    }
    if (!cumulative_.empty()) {
        cumulative_.back() = 1;
    }
}

double WavelengthSampler::Draw(double u) const {
    if (u >= continuumShare_ && !lineNm_.empty()) {
        // a line, by its share of the lines' power
        const double v = continuumShare_ < 1 ? (u - continuumShare_) / (1 - continuumShare_) : 0;
        const auto at = std::upper_bound(lineUpTo_.begin(), lineUpTo_.end(), v);
        return at == lineUpTo_.end() ? lineNm_.back() : lineNm_[at - lineUpTo_.begin()];
    }
    // the continuum: the segment, then the point within it where the linear density's
    // integral reaches the share
    const double v = continuumShare_ > 0 ? std::min(u / continuumShare_, 1.0) : 0;
    const auto hi = std::upper_bound(cumulative_.begin(), cumulative_.end(), v);
    if (hi == cumulative_.begin()) {
        return nm_.front();
    }
    if (hi == cumulative_.end()) {
        return nm_.back();
    }
    const std::size_t k = static_cast<std::size_t>(hi - cumulative_.begin());
    const double width = nm_[k] - nm_[k - 1];
    const double total = cumulative_[k] - cumulative_[k - 1];
    if (total <= 0) {
        return nm_[k - 1];
    }
    // the density a + (b - a) t / width over t in [0, width] holds (a + b) width / 2; the
    // share (v - cumulative[k - 1]) / total of it lies below t where
    // a t + (b - a) t^2 / (2 width) = target, solved in the form that keeps its digits
    const double a = density_[k - 1];
    const double b = density_[k];
    const double target = (v - cumulative_[k - 1]) / total * 0.5 * (a + b) * width;
    const double slope = (b - a) / width;
    const double root = std::sqrt(std::max(0.0, a * a + 2 * slope * target));
    const double t = a + root > 0 ? 2 * target / (a + root) : 0;
    return nm_[k - 1] + std::clamp(t, 0.0, width);
}
