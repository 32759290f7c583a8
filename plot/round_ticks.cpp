#include "plot/round_ticks.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiples of a step within a relative 1e-9 of a range's end count as inside it.
constexpr double kEndSlack = 1e-9;

// The multiple `i` of the step `mantissa` x 10^exponent, as the double nearest the decimal.
double Multiple(long long i, int mantissa, int exponent) {
    const double whole = static_cast<double>(i) * mantissa;
    const double value =
        exponent >= 0 ? whole * std::pow(10.0, exponent) : whole / std::pow(10.0, -exponent);
    return value == 0 ? 0 : value; // no "-0"
}

} // namespace

AxisTicks RoundTicks(double low, double high, int fewest) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) ||
        !std::isfinite(high - low)) {
        return ticks;
    }
    fewest = std::max(fewest, 1);
    // Step: from a step above the whole range downwards until enough multiples fall inside
    // (a step of range / (fewest + 1) always leaves fewest of them)
    const int top = static_cast<int>(std::floor(std::log10(high - low))) + 1;
    for (int exponent = top; exponent > top - 20; --exponent) {
        for (int mantissa : {5, 2, 1}) {
            const double step = mantissa * std::pow(10.0, exponent);
            if (!(step > 0) || !std::isfinite(low / step) || !std::isfinite(high / step)) {
                continue; // beyond the doubles' range
            }
            const auto first = static_cast<long long>(std::ceil(low / step - kEndSlack));
            const auto last = static_cast<long long>(std::floor(high / step + kEndSlack));
            if (last - first + 1 < fewest) {
                continue;
            }
            ticks.step = step;
            ticks.decimals = std::max(0, -exponent);
            for (long long i = first; i <= last; ++i) {
                ticks.values.push_back(Multiple(i, mantissa, exponent));
            }
            return ticks;
        }
    }
    return ticks;
}
