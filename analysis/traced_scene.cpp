#include "analysis/traced_scene.h"

TracedScene TraceScene(const Scene& scene) {
    TracedScene t;
    t.scene = scene;
    t.wall = MakeWall(scene.wall);
    t.layout.lamps = static_cast<int>(scene.lamps.size());
    t.layout.rods = static_cast<int>(scene.rods.size());
    t.layout.tubes = static_cast<int>(scene.tubes.size());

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
        s.medium[0] = Medium{dielectric ? rod.index : 1, dielectric ? rod.absorption : 0,
                             t.layout.Rod(s.body)};
        t.sites.push_back(s);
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
        s.medium[1] = Medium{tube.fillIndex, tube.fillAbsorption, slot};
        s.medium[2] = Medium{tube.glassIndex, tube.glassAbsorption, slot};
    }

    // Step: the lamps' shares of the emitted power
    double total = 0;
    for (const LampSpec& lamp : scene.lamps) {
        total += lamp.power;
    }
    double upTo = 0;
    for (const LampSpec& lamp : scene.lamps) {
        upTo += lamp.power;
        t.lampShareUpTo.push_back(upTo / total);
    }
    if (!t.lampShareUpTo.empty()) {
        t.lampShareUpTo.back() = 1;
    }
    return t;
}
