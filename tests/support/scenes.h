#pragma once

// Scenes for the core's tests: the default cavity's parts, built in code.

#include "scene/scene.h"

#include <cmath>

namespace testscene {

/// The default cavity's semi-axes and their focal half-distance.
inline constexpr double kA = 10.71;
inline constexpr double kB = 9.471;
inline double FocalHalf() {
    return std::sqrt(kA * kA - kB * kB);
}

/// A lamp of radius r at (x, y).
inline LampSpec Lamp(double x, double y, double r, Emission e = Emission::Lambert) {
    LampSpec lamp;
    lamp.x = x;
    lamp.y = y;
    lamp.radius = r;
    lamp.emission = e;
    return lamp;
}

/// A rod of radius r at (x, y), black unless given a model.
inline RodSpec Rod(double x, double y, double r, RodModel model = RodModel::Black) {
    RodSpec rod;
    rod.x = x;
    rod.y = y;
    rod.radius = r;
    rod.model = model;
    return rod;
}

/// The default cavity as a scene: ellipse a, b, lamp of radius 2 at (c, 0), rod of radius 2.5
/// at (-c, 0), height 23, wall and caps of reflectance `wall` and `caps`.
inline Scene DefaultScene(double wall = 0.7, double caps = 0.7) {
    Scene s;
    s.height = 23;
    s.capsReflectance = caps;
    s.wall.shape = WallShape::Ellipse;
    s.wall.a = kA;
    s.wall.b = kB;
    s.wall.reflectance = wall;
    s.lamps.push_back(Lamp(FocalHalf(), 0, 2));
    s.rods.push_back(Rod(-FocalHalf(), 0, 2.5));
    return s;
}

/// Every length of `s` times `f`, every grey absorption coefficient over `f`.
inline Scene Scaled(Scene s, double f) {
    s.height *= f;
    s.wall.a *= f;
    s.wall.b *= f;
    for (Point2& p : s.wall.points) {
        p = {p.x * f, p.y * f};
    }
    if (s.apertureX) {
        *s.apertureX *= f;
    }
    for (LampSpec& l : s.lamps) {
        l.x *= f;
        l.y *= f;
        l.radius *= f;
    }
    for (RodSpec& r : s.rods) {
        r.x *= f;
        r.y *= f;
        r.radius *= f;
        r.absorption = r.absorption.grey / f;
    }
    for (TubeSpec& t : s.tubes) {
        t.inner *= f;
        t.outer *= f;
        t.glassAbsorption = t.glassAbsorption.grey / f;
        t.fillAbsorption = t.fillAbsorption.grey / f;
    }
    return s;
}

} // namespace testscene
