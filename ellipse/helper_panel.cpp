#include "ellipse/helper_panel.h"
#include "ellipse/perimeter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926;
// The square root of the smallest normal double: the square of anything smaller is subnormal
// or 0, and has lost some or all of its digits.
constexpr double kSmallestSquarable = 1.4916681462400413e-154;

// True when the larger of two positive values is so small that the squares of both lose their
// precision, so that sqrt(x*x +- y*y) and the perimeter formula give wrong results (c = 0 for
// a > b, for example).
bool SquaresUnderflow(double x, double y) {
    return std::max(x, y) < kSmallestSquarable;
}

// Only the one-character text "0" marks an unknown; "0.0", "00", " 0" and "-0" are given.
bool IsUnknown(const std::string& text) {
    return text == "0";
}

PanelOutcome Message(std::string_view text) {
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Message;
    outcome.message = std::string(text);
    return outcome;
}

// Both values in the order given, or a message and no write when either is not finite.
PanelOutcome Write(PanelField first, double firstValue, PanelField second, double secondValue) {
    if (!std::isfinite(firstValue) || !std::isfinite(secondValue)) {
        return Message(kPanelNotFinite);
    }
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Write;
    outcome.writes = {{first, firstValue}, {second, secondValue}};
    return outcome;
}

// Why a solver found no shape for p, given its perimeters at the low and high ends of the
// shape range: p at or below the low end, p at or above the high end, or (p in between) the two
// ends closer together than the solver's tolerance.
PanelOutcome Unsolved(double p, double lowEnd, double highEnd, std::string_view atOrBelowLow,
                      std::string_view atOrAboveHigh) {
    if (p <= lowEnd) {
        return Message(atOrBelowLow);
    }
    if (p >= highEnd) {
        return Message(atOrAboveHigh);
    }
    return Message(kPanelTooSmall);
}

// Case 1: a and b from c and p.
PanelOutcome SolveAB(double c, double p) {
    if (c <= 0 || p <= 0) {
        return Message(kPanelNeedCP);
    }
    if (c >= p / 2) {
        return Message(kPanelBoundCP);
    }
    const double s = SolveShapeFromC(p, c);
    if (s < 0) {
        return Unsolved(p, PerimeterFromC(c, 1), PerimeterFromC(c, 0), kPanelNoEllipseCP,
                        kPanelNoEllipseCP);
    }
    const double b = SemiMinorFromC(s, c);
    if (SquaresUnderflow(b, c)) {
        return Message(kPanelSquaresUnderflow);
    }
    const double a = std::sqrt(b * b + c * c);
    return Write(PanelField::B, b, PanelField::A, a);
}

// Case 2: b and c from a and p.
PanelOutcome SolveBC(double a, double p) {
    if (a <= 0 || p <= 0) {
        return Message(kPanelNeedAP);
    }
    if (a >= p * 0.25) {
        return Message(kPanelBoundAP);
    }
    const double s = SolveShapeFromA(a, p);
    if (s < 0) {
        return Unsolved(p, PerimeterFromA(a, 1), PerimeterFromA(a, 0), kPanelBoundAP,
                        kPanelNoEllipseAP);
    }
    const double b = (1 - std::sqrt(s)) * a / (1 + std::sqrt(s));
    const double c = std::sqrt(a * a - b * b);
    return Write(PanelField::C, c, PanelField::B, b);
}

// Case 3: a and c from b and p.
PanelOutcome SolveAC(double b, double p) {
    if (b <= 0 || p <= 0) {
        return Message(kPanelNeedBP);
    }
    if (b >= (p * 0.5) / kPi) {
        return Message(kPanelBoundBP);
    }
    const double s = SolveShapeFromB(b, p);
    if (s < 0) {
        return Unsolved(p, PerimeterFromB(b, 0), PerimeterFromB(b, 1), kPanelBoundBP,
                        kPanelNoEllipseBP);
    }
    const double a = (1 + std::sqrt(s)) * b / (1 - std::sqrt(s));
    const double c = std::sqrt(a * a - b * b);
    return Write(PanelField::C, c, PanelField::A, a);
}

// Case 4: b and p from c and a.
PanelOutcome SolveBP(double c, double a) {
    if (c <= 0 || a <= 0) {
        return Message(kPanelNeedCA);
    }
    if (a < c) {
        return Message(kPanelNoEllipseCA);
    }
    if (SquaresUnderflow(a, c)) {
        return Message(kPanelSquaresUnderflow);
    }
    const double b = std::sqrt(a * a - c * c);
    const double p = EllipsePerimeter(a, b);
    return Write(PanelField::B, b, PanelField::P, p);
}

// Case 5: c and p from a and b.
PanelOutcome SolveCP(double a, double b) {
    if (a <= 0 || b <= 0 || b > a) {
        return Message(kPanelNeedAB);
    }
    if (SquaresUnderflow(a, b)) {
        return Message(kPanelSquaresUnderflow);
    }
    const double c = std::sqrt(a * a - b * b);
    const double p = EllipsePerimeter(a, b);
    return Write(PanelField::C, c, PanelField::P, p);
}

// Case 6: a and p from c and b.
PanelOutcome SolveAP(double c, double b) {
    if (c <= 0 || b <= 0) {
        return Message(kPanelNeedCB);
    }
    if (SquaresUnderflow(c, b)) {
        return Message(kPanelSquaresUnderflow);
    }
    const double a = std::sqrt(c * c + b * b);
    const double p = EllipsePerimeter(a, b);
    return Write(PanelField::A, a, PanelField::P, p);
}

} // namespace

PanelOutcome SolvePanel(const PanelInput& in) {
    const bool cUnknown = IsUnknown(in.cText);
    const bool aUnknown = IsUnknown(in.aText);
    const bool bUnknown = IsUnknown(in.bText);
    const bool pUnknown = IsUnknown(in.pText);
    if (cUnknown + aUnknown + bUnknown + pUnknown != 2) {
        return {};
    }
    if (aUnknown && bUnknown) {
        return SolveAB(in.c, in.p);
    }
    if (bUnknown && cUnknown) {
        return SolveBC(in.a, in.p);
    }
    if (aUnknown && cUnknown) {
        return SolveAC(in.b, in.p);
    }
    if (bUnknown && pUnknown) {
        return SolveBP(in.c, in.a);
    }
    if (cUnknown && pUnknown) {
        return SolveCP(in.a, in.b);
    }
    return SolveAP(in.c, in.b);
}
