#include "analysis/traced_scene.h"

#include "scene/validate_spectra.h"

namespace {

// The medium of index n absorbing `absorption`, its table (if any) kept in t.tables.
Medium MediumOf(TracedScene& t, double n, const SpectralValue& absorption, int slot) {
    Medium m{n, absorption.grey, slot};
    if (absorption.table) {
        m.table = static_cast<int>(t.tables.size());
        // alpha per table length times (scene units per table length)^-1
        m.tableScale = UnitCm(t.scene.unit) / AbsorptionLengthCm(absorption.table->column);
        t.tables.push_back(*absorption.table);
    }
    return m;
}

} // namespace

TracedScene TraceScene(const Scene& scene) {
    TracedScene t;
    t.scene = scene;
    t.wall = MakeWall(scene.wall);
    t.layout.lamps = static_cast<int>(scene.lamps.size());
    t.layout.rods = static_cast<int>(scene.rods.size());
    t.layout.tubes = static_cast<int>(scene.tubes.size());
    if (scene.wall.reflectance.table) {
        t.wallTable = static_cast<int>(t.tables.size());
        t.tables.push_back(*scene.wall.reflectance.table);
    }

    // Step: a site per lamp and per rod, bodies first
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        const LampSpec& lamp = scene.lamps[i];
        Site s;
        s.kind = SiteKind::Lamp;
        s.body = static_cast<int>(i);
        s.x = lamp.x;
        s.y = lamp.y;
        s.radius[0] = lamp.radius;
        s.medium[0] = Medium{1, 0, t.layout.Lamp(s.body)};
        t.sites.push_back(s);
        if (lamp.spectrum && lamp.spectrum->greybody) {
            // the emissivity from the watts, for "from-power"; by Kirchhoff's law, what the arc
            // does not absorb passes
            const double emissivity = LampEmissivity(scene, lamp);
            t.scene.lamps[i].spectrum->greybody->emissivity.number = emissivity;
            if (lamp.transmission.byRule) {
                t.scene.lamps[i].transmission.number = 1 - emissivity;
            }
        }
    }
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        const RodSpec& rod = scene.rods[i];
        Site s;
        s.kind = SiteKind::Rod;
        s.body = static_cast<int>(i);
        s.x = rod.x;
        s.y = rod.y;
        s.radius[0] = rod.radius;
        const bool dielectric = rod.model == RodModel::Dielectric;
        s.medium[0] = dielectric ? MediumOf(t, rod.index, rod.absorption, t.layout.Rod(s.body))
                                 : Medium{1, 0, t.layout.Rod(s.body)};
        t.sites.push_back(s);
    }

    // Step: the rods' heat shares; a share that depends on the wavelength gets its own slot
    t.heatShares.assign(scene.rods.size(), std::nullopt);
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        if (const auto& thermal = scene.rods[i].thermal) {
            TracedScene::HeatShare h;
            h.fixed = thermal->heatFraction;
            h.laserNm = thermal->laserWavelengthNm.value_or(0);
            h.nonradiative = thermal->nonradiativeShare.value_or(0);
            t.heatShares[i] = h;
            if (!h.fixed) {
                t.layout.heats = t.layout.rods;
            }
        }
    }

    // Step: the tubes around them
    for (std::size_t k = 0; k < scene.tubes.size(); ++k) {
        const TubeSpec& tube = scene.tubes[k];
        const std::size_t at =
            tube.around == BodyKind::Lamp ? tube.body : scene.lamps.size() + tube.body;
        Site& s = t.sites[at];
        s.circles = 3;
        s.radius[1] = tube.inner;
        s.radius[2] = tube.outer;
        const int slot = t.layout.Tube(static_cast<int>(k));
        s.medium[1] = MediumOf(t, tube.fillIndex, tube.fillAbsorption, slot);
        s.medium[2] = MediumOf(t, tube.glassIndex, tube.glassAbsorption, slot);
    }

    // Step: the lamps' spectra and watts, and their shares of the emitted power: their
    // radiated watts when they have electrical powers, else their relative powers
    t.spectral = HasSpectra(scene);
    std::vector<double> weight;
    for (const LampSpec& lamp : scene.lamps) {
        if (t.spectral) {
            t.samplers.emplace_back(*lamp.spectrum);
        }
        const bool watts = lamp.electricalPower && lamp.radiativeEfficiency;
        weight.push_back(watts ? *lamp.electricalPower * *lamp.radiativeEfficiency : lamp.power);
    }
    double total = 0;
    for (double w : weight) {
        total += w;
    }
    if (HasElectricalPower(scene)) {
        t.emittedW = total;
    }
    double upTo = 0;
    for (double w : weight) {
        upTo += w;
        t.lampShareUpTo.push_back(upTo / total);
    }
    if (!t.lampShareUpTo.empty()) {
        t.lampShareUpTo.back() = 1;
    }
    return t;
}
