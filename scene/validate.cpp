#include "scene/validate.h"

#include "numbers/text_number.h"
#include "scene/polygon_check.h"
#include "scene/scene_keys.h"
#include "scene/scene_paths.h"
#include "scene/validate_spectra.h"
#include "scene/wall.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Text(double value) {
    return ShortestText(value);
}

// The paths of the numbers in the messages, from the file's key tables.
template <class M> std::string ScenePath(M Scene::*member) {
    return std::string(KeyName<Scene>(kSceneKeys, member));
}
std::string CapsPath(double Scene::*member) {
    return JoinPath(kCapsKey, KeyName<Scene>(kCapsKeys, member));
}
template <class M> std::string WallPath(M WallSpec::*member) {
    return JoinPath(kWallKey, KeyName<WallSpec>(kWallKeys, member));
}
template <class M> std::string LampPath(std::size_t i, M LampSpec::*member) {
    return JoinPath(JoinPath(kLampsKey, std::to_string(i)), KeyName<LampSpec>(kLampKeys, member));
}
template <class M> std::string RodPath(std::size_t i, M RodSpec::*member) {
    return JoinPath(JoinPath(kRodsKey, std::to_string(i)), KeyName<RodSpec>(kRodKeys, member));
}
template <class M> std::string TubePath(std::size_t i, M TubeSpec::*member) {
    return JoinPath(JoinPath(kTubesKey, std::to_string(i)), KeyName<TubeSpec>(kTubeKeys, member));
}

/// A lamp or rod as the geometry sees it: a disc, with its tube's outer radius when it has one.
struct Body {
    std::string name; ///< "lamp 0", "rod 1"
    double x = 0;
    double y = 0;
    double radius = 0;
    std::optional<double> tubeOuter;

    double Outer() const { return tubeOuter ? std::max(radius, *tubeOuter) : radius; }
    std::string RadiusText() const {
        return tubeOuter ? "the tube's outer radius " + Text(Outer())
                         : "its radius " + Text(radius);
    }
};

/// Gathers the problems. A number that is not finite is refused once, by the first check, and
/// the range checks then pass over it.
class Checks {
  public:
    void Refuse(std::string message) {
        problems_.push_back({ProblemKind::Range, std::move(message)});
    }

    /// Whether value > low, refusing it otherwise.
    bool Above(double value, double low, const std::string& path) {
        if (!std::isfinite(value)) {
            return false;
        }
        if (!(value > low)) {
            Refuse(path + " must be greater than " + Text(low) + " (it is " + Text(value) + ")");
            return false;
        }
        return true;
    }

    /// Whether value >= low, refusing it otherwise.
    bool AtLeast(double value, double low, const std::string& path) {
        if (!std::isfinite(value)) {
            return false;
        }
        if (!(value >= low)) {
            Refuse(path + " must be at least " + Text(low) + " (it is " + Text(value) + ")");
            return false;
        }
        return true;
    }

    /// Whether value is a share from 0 to 1, refusing it otherwise.
    bool Share(double value, const std::string& path) {
        if (!std::isfinite(value)) {
            return false;
        }
        if (!(value >= 0 && value <= 1)) {
            Refuse(path + " must be from 0 to 1 (it is " + Text(value) + ")");
            return false;
        }
        return true;
    }

    Problems Take() { return std::move(problems_); }

  private:
    Problems problems_;
};

// The lengths the geometry computes with exactly: their squares and products stay normal
// numbers, far from overflow and underflow. Beyond them the same cavity would trace to other
// figures.
constexpr double kLongestLength = 1e100;
constexpr double kShortestSize = 1e-100;

/// Whether every length of `scene` is one the geometry can work with, refusing each that is
/// not. A coordinate may be as near 0 as it likes; a size (a height, a semi-axis, a radius) must
/// not be too short either. A number that is not finite, and a size that is not positive, are
/// left to their own checks.
bool CheckLengths(const Scene& scene, Checks& checks) {
    bool inRange = true;
    const auto coordinate = [&](double value, const std::string& path) {
        if (std::isfinite(value) && !(std::fabs(value) <= kLongestLength)) {
            checks.Refuse(path + " must be at most " + Text(kLongestLength) + " in size (it is " +
                          Text(value) + ")");
            inRange = false;
        }
    };
    const auto size = [&](double value, const std::string& path) {
        if (std::isfinite(value) && value > 0 &&
            !(value >= kShortestSize && value <= kLongestLength)) {
            checks.Refuse(path + " must be from " + Text(kShortestSize) + " to " +
                          Text(kLongestLength) + " (it is " + Text(value) + ")");
            inRange = false;
        }
    };
    size(scene.height, ScenePath(&Scene::height));
    if (scene.wall.shape == WallShape::Polygon) {
        const std::vector<Point2>& points = scene.wall.points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string vertex = JoinPath(WallPath(&WallSpec::points), std::to_string(i));
            coordinate(points[i].x, JoinPath(vertex, "0"));
            coordinate(points[i].y, JoinPath(vertex, "1"));
        }
    } else {
        size(scene.wall.a, WallPath(&WallSpec::a));
        size(scene.wall.b, WallPath(&WallSpec::b));
    }
    if (scene.apertureX) {
        coordinate(*scene.apertureX,
                   JoinPath(kApertureKey, KeyName<Scene>(kApertureKeys, &Scene::apertureX)));
    }
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        coordinate(scene.lamps[i].x, LampPath(i, &LampSpec::x));
        coordinate(scene.lamps[i].y, LampPath(i, &LampSpec::y));
        size(scene.lamps[i].radius, LampPath(i, &LampSpec::radius));
    }
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        coordinate(scene.rods[i].x, RodPath(i, &RodSpec::x));
        coordinate(scene.rods[i].y, RodPath(i, &RodSpec::y));
        size(scene.rods[i].radius, RodPath(i, &RodSpec::radius));
    }
    for (std::size_t i = 0; i < scene.tubes.size(); ++i) {
        size(scene.tubes[i].inner, TubePath(i, &TubeSpec::inner));
        size(scene.tubes[i].outer, TubePath(i, &TubeSpec::outer));
    }
    return inRange;
}

/// Whether the wall's shape is one that can be built (its reflectances aside).
bool CheckWall(const WallSpec& wall, Checks& checks) {
    switch (wall.shape) {
    case WallShape::Ellipse:
    case WallShape::Oval:
    case WallShape::DoubleEllipse: {
        const bool bPositive = checks.Above(wall.b, 0, WallPath(&WallSpec::b));
        if (!std::isfinite(wall.a) || !bPositive) {
            return false;
        }
        if (!(wall.a >= wall.b)) {
            checks.Refuse(WallPath(&WallSpec::a) + " must be at least " + WallPath(&WallSpec::b) +
                          " (a is " + Text(wall.a) + ", b is " + Text(wall.b) + ")");
            return false;
        }
        return true;
    }
    case WallShape::Polygon: {
        for (const Point2& p : wall.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return false;
            }
        }
        const Problems problems = PolygonProblems(wall.points, WallPath(&WallSpec::points));
        for (const Problem& p : problems) {
            checks.Refuse(p.message);
        }
        return problems.empty();
    }
    }
    checks.Refuse(WallPath(&WallSpec::shape) + " is not a shape this program knows");
    return false;
}

void CheckLamps(const std::vector<LampSpec>& lamps, Checks& checks) {
    if (lamps.empty()) {
        checks.Refuse("the scene has no lamp; it needs at least one");
    }
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        const LampSpec& lamp = lamps[i];
        checks.Above(lamp.radius, 0, LampPath(i, &LampSpec::radius));
        checks.Above(lamp.power, 0, LampPath(i, &LampSpec::power));
        const std::string transmission = LampPath(i, &LampSpec::transmission);
        if (!lamp.transmission.byRule && checks.Share(lamp.transmission, transmission) &&
            lamp.emission == Emission::Volume && !(lamp.transmission > 0)) {
            checks.Refuse("lamp " + std::to_string(i) + " emits from its volume, so " +
                          transmission + " must be greater than 0");
        }
    }
}

void CheckRods(const std::vector<RodSpec>& rods, Checks& checks) {
    if (rods.empty()) {
        checks.Refuse("the scene has no rod; it needs at least one");
    }
    for (std::size_t i = 0; i < rods.size(); ++i) {
        const RodSpec& rod = rods[i];
        checks.Above(rod.radius, 0, RodPath(i, &RodSpec::radius));
        if (rod.model == RodModel::Dielectric) {
            checks.AtLeast(rod.index, 1, RodPath(i, &RodSpec::index));
            checks.AtLeast(rod.absorption, 0, RodPath(i, &RodSpec::absorption));
        }
    }
}

/// Checks the tubes; `lampTubes` and `rodTubes` get the tube on each body, if any.
void CheckTubes(const Scene& scene, Checks& checks,
                std::vector<std::optional<std::size_t>>& lampTubes,
                std::vector<std::optional<std::size_t>>& rodTubes) {
    lampTubes.assign(scene.lamps.size(), std::nullopt);
    rodTubes.assign(scene.rods.size(), std::nullopt);
    for (std::size_t t = 0; t < scene.tubes.size(); ++t) {
        const TubeSpec& tube = scene.tubes[t];
        const bool onLamp = tube.around == BodyKind::Lamp;
        const std::string kind = BodyKindName(tube.around);
        const std::string body = kind + " " + std::to_string(tube.body);
        auto& owners = onLamp ? lampTubes : rodTubes;
        const std::string tubeName = "tube " + std::to_string(t);
        if (tube.body < 0 || static_cast<std::size_t>(tube.body) >= owners.size()) {
            checks.Refuse(tubeName + " is on " + body + ", which does not exist");
        } else {
            auto& owner = owners[static_cast<std::size_t>(tube.body)];
            if (owner) {
                checks.Refuse("tubes " + std::to_string(*owner) + " and " + std::to_string(t) +
                              " are both on " + body);
            } else {
                owner = t;
            }
            const auto b = static_cast<std::size_t>(tube.body);
            const double radius = onLamp ? scene.lamps[b].radius : scene.rods[b].radius;
            if (std::isfinite(radius) && std::isfinite(tube.inner) && !(tube.inner > radius)) {
                checks.Refuse(TubePath(t, &TubeSpec::inner) + " must be greater than " + body +
                              "'s radius " + Text(radius) + " (it is " + Text(tube.inner) + ")");
            }
        }
        if (std::isfinite(tube.inner) && std::isfinite(tube.outer) && !(tube.outer > tube.inner)) {
            checks.Refuse(TubePath(t, &TubeSpec::outer) + " must be greater than " +
                          TubePath(t, &TubeSpec::inner) + " (outer is " + Text(tube.outer) +
                          ", inner is " + Text(tube.inner) + ")");
        }
        checks.AtLeast(tube.glassIndex, 1, TubePath(t, &TubeSpec::glassIndex));
        checks.AtLeast(tube.glassAbsorption, 0, TubePath(t, &TubeSpec::glassAbsorption));
        checks.AtLeast(tube.fillIndex, 1, TubePath(t, &TubeSpec::fillIndex));
        checks.AtLeast(tube.fillAbsorption, 0, TubePath(t, &TubeSpec::fillAbsorption));
    }
}

/// The lamps, then the rods, each with its tube's outer radius when it has a tube.
std::vector<Body> Bodies(const Scene& scene,
                         const std::vector<std::optional<std::size_t>>& lampTubes,
                         const std::vector<std::optional<std::size_t>>& rodTubes) {
    std::vector<Body> bodies;
    const auto tubeOuter = [&](const std::optional<std::size_t>& tube) -> std::optional<double> {
        return tube ? std::optional<double>(scene.tubes[*tube].outer) : std::nullopt;
    };
    for (std::size_t i = 0; i < scene.lamps.size(); ++i) {
        const LampSpec& lamp = scene.lamps[i];
        bodies.push_back(
            {"lamp " + std::to_string(i), lamp.x, lamp.y, lamp.radius, tubeOuter(lampTubes[i])});
    }
    for (std::size_t i = 0; i < scene.rods.size(); ++i) {
        const RodSpec& rod = scene.rods[i];
        bodies.push_back(
            {"rod " + std::to_string(i), rod.x, rod.y, rod.radius, tubeOuter(rodTubes[i])});
    }
    return bodies;
}

void CheckInsideWall(const WallSpec& form, const std::vector<Body>& bodies, Checks& checks) {
    const std::unique_ptr<Wall> wall = MakeWall(form);
    for (const Body& body : bodies) {
        const std::string name = body.name + (body.tubeOuter ? " with its tube" : "");
        // a body no larger than the wall's rounding could sit on the wall and count as inside
        // (a radius that is not positive is refused with its field)
        if (body.radius > 0 && !(body.radius > wall->Tolerance())) {
            checks.Refuse(body.name + " is too small beside the wall to be traced: its radius " +
                          Text(body.radius) + " is not above " + Text(wall->Tolerance()) +
                          ", the wall's rounding at its size");
            continue;
        }
        if (!wall->Contains(body.x, body.y)) {
            checks.Refuse(body.name + " is outside the wall (its centre is at " + Text(body.x) +
                          ", " + Text(body.y) + ")");
            continue;
        }
        const double clearance = wall->Clearance(body.x, body.y);
        if (!(clearance > body.Outer())) {
            checks.Refuse(name + " touches the wall (its centre is " + Text(clearance) +
                          " from the wall, " + body.RadiusText() + ")");
        }
    }
}

void CheckApart(const std::vector<Body>& bodies, Checks& checks) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (std::size_t j = i + 1; j < bodies.size(); ++j) {
            const double distance =
                std::hypot(bodies[i].x - bodies[j].x, bodies[i].y - bodies[j].y);
            const double reach = bodies[i].Outer() + bodies[j].Outer();
            if (distance <= reach) {
                checks.Refuse(bodies[i].name + " and " + bodies[j].name +
                              (distance < reach ? " overlap" : " touch") + " (their centres are " +
                              Text(distance) + " apart, their outer radii add up to " +
                              Text(reach) + ")");
            }
        }
    }
}

void CheckAperture(double apertureX, const std::vector<Body>& bodies, std::size_t lamps,
                   Checks& checks) {
    for (std::size_t i = 0; i < lamps; ++i) {
        const Body& lamp = bodies[i];
        const double edge = lamp.x - lamp.Outer();
        if (!(edge > apertureX)) {
            checks.Refuse(lamp.name + (lamp.tubeOuter ? " with its tube" : "") +
                          " must lie wholly at x > " + Text(apertureX) +
                          ", the aperture's plane, but reaches x = " + Text(edge));
        }
    }
}

} // namespace

Problems ValidateScene(const Scene& scene) {
    Checks checks;
    bool finite = true;
    ForEachSceneNumber(scene, [&](const std::string& path, double value) {
        if (!std::isfinite(value)) {
            checks.Refuse(path + " must be a finite number (it is " + Text(value) + ")");
            finite = false;
        }
    });
    // where the bodies stand is not judged at lengths out of range either
    finite = CheckLengths(scene, checks) && finite;
    checks.Above(scene.height, 0, ScenePath(&Scene::height));
    checks.Share(scene.capsReflectance, CapsPath(&Scene::capsReflectance));
    const bool wallBuilt = CheckWall(scene.wall, checks);
    checks.Share(scene.wall.reflectance, WallPath(&WallSpec::reflectance));
    checks.Share(scene.wall.diffuse, WallPath(&WallSpec::diffuse));
    CheckLamps(scene.lamps, checks);
    CheckRods(scene.rods, checks);
    std::vector<std::optional<std::size_t>> lampTubes;
    std::vector<std::optional<std::size_t>> rodTubes;
    CheckTubes(scene, checks, lampTubes, rodTubes);
    for (Problem& p : SpectralProblems(scene)) {
        checks.Refuse(std::move(p.message));
    }
    if (finite) {
        // Where the bodies stand, once every number is one.
        std::vector<Body> bodies = Bodies(scene, lampTubes, rodTubes);
        if (wallBuilt) {
            CheckInsideWall(scene.wall, bodies, checks);
        }
        CheckApart(bodies, checks);
        if (scene.apertureX) {
            CheckAperture(*scene.apertureX, bodies, scene.lamps.size(), checks);
        }
    }
    return checks.Take();
}
