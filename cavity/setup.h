#pragma once

#include "cavity/cavity_state.h"
#include "plot/plot_surface.h"

#include <string>
#include <vector>

// The arithmetic and drawing steps of the cavity setup. The window reads the fields, calls
// these in its order and writes the results back.

/// Texts of the setup's "WARNING" boxes.
inline constexpr const char* kR1TooLarge = "r1 too large";
inline constexpr const char* kR1TooSmall = "r1 too small";
inline constexpr const char* kR2TooLarge = "r2 too large";
inline constexpr const char* kR2TooSmall = "r2 too small";
inline constexpr const char* kOverlap = "source and target overlap";
inline constexpr const char* kCorrectData = "correct the data and try again";
inline constexpr const char* kNoSize = "a and b are both 0: the reflector has no size";
inline constexpr const char* kAxesTooLarge = "a and b are too large: c cannot be computed";
inline constexpr const char* kTooLargeToCheck =
    "the radii and shifts are too large to check against the reflector";
inline constexpr const char* kHeightNotPositive = "h must be greater than 0";
inline constexpr const char* kPerimeterTooLarge =
    "a and b are too large: the perimeter cannot be computed";
inline constexpr const char* kAxesTooLargeToTrace =
    "a and b are too large to trace (above 1e50): use a larger unit";
inline constexpr const char* kAxesTooSmallToTrace =
    "a and b are too small to trace (below 1e-50): use a smaller unit";
inline constexpr const char* kLampOutside = "r1: the lamp reaches outside the reflector";
inline constexpr const char* kRodOutside = "r2: the rod reaches outside the reflector";

/// The range of the larger semi-axis a that the tracer carries exactly: the wall's quadratic
/// holds sixth powers of the lengths, which must stay normal doubles.
inline constexpr double kSmallestAxis = 1e-50;
inline constexpr double kLargestAxis = 1e50;

/// An axis as typed, negative values taken by their absolute value.
double NormaliseAxis(double axis);
/// Exchanges a and b when b > a, so that a is the larger semi-axis.
void OrderAxes(double& a, double& b);
/// c = sqrt(a*a - b*b) for a >= b >= 0.
double FocalHalfOf(double a, double b);
/// A typed reflectivity: above 1 becomes 1, then 0 or below becomes 0.01.
double ClampReflectivity(double refl);

/// Why the axes cannot be drawn or traced (a = 0, c not finite, a outside
/// [kSmallestAxis, kLargestAxis]), or nullptr when they can.
const char* GeometryRefusal(double a, double c);
/// How far the circle of radius r centred at (x0, 0) may reach: the distance from its centre
/// to the nearest point of the ellipse with semi-axes a >= b > 0 and c = sqrt(a*a - b*b);
/// 0 when the centre is not inside.
double WallClearance(double a, double b, double c, double x0);
/// The messages of the five radius checks that fail for the state's a, c, r1, r2, d1 and d2,
/// in check order; then, for the lamp and for the rod whose own axis checks passed, a message
/// when the circle reaches the wall anywhere; then a refusal when a checked quantity is not
/// finite.
std::vector<std::string> RadiusCheckFailures(const CavityState& s);

/// Draws the two focus markers at (-c, 0) and (c, 0), crosses with arms of 0.1*a.
void DrawFocusMarkers(PlotSurface& surface, double a, double c);
/// Draws the outline point by point: the ellipse, or the oval of length 2a and width 2b.
void DrawOutline(PlotSurface& surface, double a, double b, bool oval);
/// Draws the circle of radius r centred at (xc, 0) point by point; a is the plot's scale axis.
void DrawCircle(PlotSurface& surface, double a, double xc, double r);

/// The perimeter shown after setup: Ramanujan's second approximation with pi as 3.1415926.
/// Same formula as EllipsePerimeter, multiplied in the setup's own order (R x ((b + a) x pi)),
/// which can differ from it in the last bit.
double CavityPerimeter(double a, double b);
