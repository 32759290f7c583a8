#pragma once

// Round tick marks for a plot's axes and colour scales: 1, 2 or 5 times a power of ten apart,
// so that their labels read 0.5, 1, 1.5 rather than 0.577, 1.15, 1.73.

#include <vector>

/// Tick marks at whole multiples of a round step.
struct AxisTicks {
    double step = 0;            ///< 1, 2 or 5 times a power of ten; 0 when there are none
    int decimals = 0;           ///< the decimals a label needs to show every tick exactly
    std::vector<double> values; ///< the multiples of step from low to high, ascending
};

/// The ticks over [low, high] with the largest round step that leaves at least `fewest` of
/// them in the range (ends included); none when the range is empty or not finite.
AxisTicks RoundTicks(double low, double high, int fewest = 4);
