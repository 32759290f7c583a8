#pragma once

// A scene made ready for tracing: its wall as a shape, and each lamp and rod with its tube as
// a site of nested circles (the body, the fill, the glass) with the medium of each layer.

#include "analysis/tally.h"
#include "scene/scene.h"
#include "scene/wall.h"

#include <memory>
#include <optional>
#include <vector>

/// What a body is, as the tracer meets it.
enum class SiteKind : unsigned char { Lamp, Rod };

/// A medium between two circles of a site (or inside its body).
struct Medium {
    double index = 1;      ///< refractive index
    double absorption = 0; ///< per length
    int slot = -1;         ///< the tally slot of what it absorbs (its tube's, or its rod's)
};

/// A body and its tube: circles about (x, y) with radius[0] the body's, then the tube's inner
/// and outer radii; medium[k] fills radius[k-1] .. radius[k] (medium[0] is the body's inside).
struct Site {
    SiteKind kind = SiteKind::Lamp;
    int body = 0; ///< the index among the scene's lamps or rods
    double x = 0;
    double y = 0;
    int circles = 1; ///< 1 without a tube, 3 with one
    double radius[3] = {};
    Medium medium[3];
    /// The radius of its outermost circle.
    double Outer() const { return radius[circles - 1]; }
};

/// The scene as the walk reads it.
struct TracedScene {
    Scene scene;
    std::unique_ptr<Wall> wall;
    std::vector<Site> sites; ///< the lamps, then the rods
    QuantityLayout layout;
    /// For tests: when set, the reflectance of mirror rod ends in place of the caps' (the caps
    /// elsewhere keep theirs).
    std::optional<double> rodEndMirror;
    /// The lamps' powers summed up to and including lamp i, over the total.
    std::vector<double> lampShareUpTo;

    /// The site of lamp i and of rod i.
    const Site& LampSite(int i) const { return sites[static_cast<std::size_t>(i)]; }
    const Site& RodSite(int i) const { return sites[scene.lamps.size() + static_cast<std::size_t>(i)]; }
};

/// Prepares `scene` (a valid one) for tracing.
TracedScene TraceScene(const Scene& scene);
