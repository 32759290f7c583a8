#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The side panel's four fields.
enum class PanelField { C, A, B, P }; // Edit10, Edit11, Edit12, Edit14

/// The texts of the four fields (to choose the case: a field reading exactly "0" is unknown)
/// and their values, already converted.
struct PanelInput {
    std::string cText, aText, bText, pText;
    double c = 0, a = 0, b = 0, p = 0;
};

/// One value to write into a field.
struct PanelWrite {
    PanelField field;
    double value;
};

/// What one press of Calculate does: nothing, one "ERROR:" message, or writes in order.
struct PanelOutcome {
    enum class Kind { Nothing, Message, Write } kind = Kind::Nothing;
    std::string message;
    std::vector<PanelWrite> writes;
};

// The panel's messages, named after the given pair of their case (CP: c and p given, a and b
// solved for). The given values must be positive (first check) and, in the three cases that
// solve by bisection, leave room for an ellipse (second check). The three second-check texts
// end with one blank.
inline constexpr std::string_view kPanelNeedCP =
    "To solve for a and b You must provide c>0 and p>0";
inline constexpr std::string_view kPanelBoundCP = "must be: c < p/2 ";
inline constexpr std::string_view kPanelNeedAP =
    "To solve for b and c You must provide a>0 and p>0";
inline constexpr std::string_view kPanelBoundAP = "must be: a < p/4 ";
inline constexpr std::string_view kPanelNeedBP =
    "To solve for a and c You must provide b>0 and p>0";
inline constexpr std::string_view kPanelBoundBP = "must be: b < p/2/3.1415... ";
inline constexpr std::string_view kPanelNeedCA =
    "To solve for b and p You must provide c>0 and a>0";
inline constexpr std::string_view kPanelNeedAB = "To solve for c and p You must provide a>b>0";
inline constexpr std::string_view kPanelNeedCB =
    "To solve for a and p You must provide c>0 and b>0";

// Given pairs that pass the checks above and still fit no ellipse.
inline constexpr std::string_view kPanelNoEllipseCP =
    "No ellipse has this c and p: p must be more than about 3.99839*c and less than 1e30";
inline constexpr std::string_view kPanelNoEllipseAP =
    "No ellipse has this a and p: p must be less than 6.2831852*a";
inline constexpr std::string_view kPanelNoEllipseBP =
    "No ellipse has this b and p: p must be less than about 15985.67*b";
inline constexpr std::string_view kPanelNoEllipseCA =
    "No ellipse has this c and a: a must not be less than c";
// The solver works to 1e-7 of the perimeter; below that scale it cannot tell the shapes apart.
inline constexpr std::string_view kPanelTooSmall =
    "Too small to solve to 1e-7: scale all values up (use a smaller unit)";
// A result overflowed (or became NaN) in double arithmetic.
inline constexpr std::string_view kPanelNotFinite =
    "No finite result for these values: scale them down (use a larger unit)";
// A result would rest on squares below the smallest normal double (values below about
// 1.5e-154), which have lost their precision or become 0.
inline constexpr std::string_view kPanelSquaresUnderflow =
    "Too small to compute: scale all values up (use a smaller unit)";

/// Chooses the case from the texts, runs its checks and solves for the two unknowns.
PanelOutcome SolvePanel(const PanelInput& in);
