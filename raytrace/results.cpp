#include "raytrace/results.h"

#include "numbers/text_number.h"

#include <cmath>

double CutToThousandths(double v) {
    const double scaled = v * 1000;
    // trunc to a 64-bit integer; beyond that range (never reached by a sweep) keep the value.
    if (!(std::fabs(scaled) < 9.2e18)) {
        return v;
    }
    return static_cast<double>(static_cast<long long>(scaled)) / 1000;
}

namespace {

// "v (p%)" with p = trunc(100 * v / total).
std::string ShareCaption(double v, double total, char separator) {
    std::string caption = FloatToText(v, separator) + " (";
    const double percent = 100 * v / total;
    if (std::fabs(percent) < 9.2e18) {
        caption += IntToText(static_cast<long long>(percent));
    } else {
        caption += "0";
    }
    return caption + "%)";
}

} // namespace

SweepLabels FinishSweep(CavityState& s, char separator) {
    // total, then cut to three decimals
    s.TotalEmitted = s.LostToSource + s.AbsorbedByTarget + s.LostToLimits + s.AbsorbedByReflector;
    const double absorbedUncut = s.AbsorbedByTarget;
    s.TotalEmitted = CutToThousandths(s.TotalEmitted);
    s.AbsorbedByTarget = CutToThousandths(s.AbsorbedByTarget);
    s.LostToSource = CutToThousandths(s.LostToSource);
    s.LostToLimits = CutToThousandths(s.LostToLimits);
    s.AbsorbedByReflector = CutToThousandths(s.AbsorbedByReflector);

    SweepLabels labels;
    labels.total = FloatToText(s.TotalEmitted, separator);
    labels.target = ShareCaption(s.AbsorbedByTarget, s.TotalEmitted, separator);
    labels.source = ShareCaption(s.LostToSource, s.TotalEmitted, separator);
    labels.limits = ShareCaption(s.LostToLimits, s.TotalEmitted, separator);
    labels.reflector = ShareCaption(s.AbsorbedByReflector, s.TotalEmitted, separator);

    // mean chord; when less than 0.001 of weight reached the rod the cut tally is 0, and the
    // mean is taken over the uncut weight instead (0 when nothing at all reached it)
    double meanChord;
    if (s.AbsorbedByTarget != 0) {
        meanChord = s.ChordSum / s.AbsorbedByTarget;
    } else if (absorbedUncut > 0) {
        meanChord = s.ChordSum / absorbedUncut;
    } else {
        meanChord = 0;
    }
    labels.meanChord = meanChord;
    labels.chord = FloatToText(meanChord, separator);
    return labels;
}
