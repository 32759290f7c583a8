#pragma once

// A scene made ready for tracing: its wall as a shape, and each lamp and rod with its tube as
// a site of nested circles (the body, the fill, the glass) with the medium of each layer.

#include "analysis/lamp_spectrum.h"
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
    double absorption = 0; ///< per length, when it has no table
    int slot = -1;         ///< the tally slot of what it absorbs (its tube's, or its rod's)
    int table = -1;        ///< its absorption by wavelength: TracedScene::tables[table]
    double tableScale = 1; ///< the table's absorption times this is per length of the scene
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
    /// Whether the rays carry wavelengths: the lamps have spectra.
    bool spectral = false;
    /// Each lamp's spectrum, ready for drawing (spectral scenes).
    std::vector<WavelengthSampler> samplers;
    /// The tables of the media and the wall.
    std::vector<SpectralTable> tables;
    /// The wall's reflectance by wavelength: tables[wallTable], or -1 for its number.
    int wallTable = -1;
    /// The power the lamps emit, W, when they have electrical powers.
    std::optional<double> emittedW;
    /// Each rod's heat share: a fixed share, or from the laser's wavelength and the
    /// non-radiative share (see HeatShareAt); empty for a rod without heat figures.
    struct HeatShare {
        std::optional<double> fixed;
        double laserNm = 0;
        double nonradiative = 0;
    };
    std::vector<std::optional<HeatShare>> heatShares;

    /// The site of lamp i and of rod i.
    const Site& LampSite(int i) const { return sites[static_cast<std::size_t>(i)]; }
    const Site& RodSite(int i) const {
        return sites[scene.lamps.size() + static_cast<std::size_t>(i)];
    }
};

/// The absorption of `m` per length at `nm`.
inline double AbsorptionAt(const TracedScene& t, const Medium& m, double nm) {
    return m.table < 0 ? m.absorption
                       : SpectralAt(t.tables[static_cast<std::size_t>(m.table)], nm) * m.tableScale;
}

/// The wall's reflectance at `nm`.
inline double WallReflectanceAt(const TracedScene& t, double nm) {
    return t.wallTable < 0 ? t.scene.wall.reflectance.grey
                           : SpectralAt(t.tables[static_cast<std::size_t>(t.wallTable)], nm);
}

/// The share of what rod `rod` absorbs at `nm` that heats it: 1 - (1 - s) nm / laserNm below
/// the laser's wavelength, 1 above it; a fixed share when given; 1 for a rod without one.
inline double HeatShareAt(const TracedScene& t, int rod, double nm) {
    const auto& h =
        t.heatShares.empty() ? std::nullopt : t.heatShares[static_cast<std::size_t>(rod)];
    if (!h) {
        return 1;
    }
    if (h->fixed) {
        return *h->fixed;
    }
    return nm < h->laserNm ? 1 - (1 - h->nonradiative) * nm / h->laserNm : 1;
}

/// Prepares `scene` (a valid one) for tracing.
TracedScene TraceScene(const Scene& scene);
