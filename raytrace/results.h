#pragma once

#include "cavity/cavity_state.h"

#include <string>

/// The six result captions of a sweep, in the order the window writes them.
struct SweepLabels {
    std::string total;     ///< Label9
    std::string target;    ///< Label11
    std::string source;    ///< Label13
    std::string limits;    ///< Label15
    std::string reflector; ///< Label17
    std::string chord;     ///< Label24
    double meanChord = 0;  ///< the number behind Label24
};

/// Ends a sweep: sets TotalEmitted to the sum of the four outcome tallies, cuts those five
/// tallies to three decimals (in place) and returns the captions, numbers written with the
/// decimal separator `separator`.
SweepLabels FinishSweep(CavityState& s, char separator = '.');

/// trunc(v * 1000) / 1000, cutting toward zero; values beyond the 64-bit range pass unchanged.
double CutToThousandths(double v);
