#pragma once

// A reflector no catalogue has: a smooth closed curve in polar form about a centre,
//
//   r(theta) = c_0 + sum_{k=1..K} (c_k cos k theta + s_k sin k theta),
//
// sampled into a polygon of flat facets for tracing and for the machinist. With r > 0
// everywhere the curve is star-shaped about its centre, and so simple. Symmetric about the x
// axis, it has no sine terms.

#include "scene/scene.h"

#include <optional>
#include <string>
#include <vector>

/// The curve's control values.
struct FreeFormCurve {
    Point2 centre;
    std::vector<double> cosines; ///< c_0 .. c_K
    std::vector<double> sines;   ///< s_1 .. s_K; empty when symmetric about the x axis

    /// The radius at angle theta.
    double RadiusAt(double theta) const;
    /// Terms K.
    int Terms() const { return static_cast<int>(cosines.size()) - 1; }
    /// Whether it is symmetric about the x axis.
    bool Symmetric() const { return sines.empty(); }
};

/// The curve fitted to the ellipse of semi-axes a, b centred at (cx, 0), major axis along x:
/// the Fourier coefficients of the ellipse's radius about (cx, 0), K terms (cx must lie inside
/// the ellipse).
FreeFormCurve FitEllipse(double a, double b, double cx, int terms, bool symmetric);

/// The polygon of `facets` vertices at equal angles about the centre (counter-clockwise).
std::vector<Point2> SampleCurve(const FreeFormCurve& curve, int facets);

/// The rules every design must keep.
struct WallRules {
    double gap = 0.5;                ///< least distance between any two of wall, lamps, rods, tubes
    std::optional<double> halfWidth; ///< |x| <= halfWidth for every wall point, when given
    std::optional<double> halfHeight; ///< |y| <= halfHeight for every wall point, when given
};

/// Why `points`, as the wall of `scene` (whose other parts stand), breaks `rules`: an empty
/// text when it keeps them. Checks that the polygon is simple and encloses every body, every
/// body's (or its tube's) clearance from the wall and from each other body, and the box.
std::string RuleBroken(const Scene& scene, const std::vector<Point2>& points,
                       const WallRules& rules);
