#pragma once

// Statistical tolerances for the analysis's tests: standard errors from 95% half-widths.

#include "analysis/tally.h"

#include <cmath>

namespace testest {

/// The standard error of `e` (its 95% half-width is 1.96 of them).
inline double StandardError(const Estimate& e) {
    return e.halfWidth / 1.96;
}

/// Four standard errors of the difference of two independent estimates.
inline double FourSigma(const Estimate& x, const Estimate& y) {
    return 4 * std::hypot(StandardError(x), StandardError(y));
}

} // namespace testest
