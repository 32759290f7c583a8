// What a scene of the right form may still not be: each rule of ValidateScene, several
// problems at once, and polygon walls (crossings found with and without the grid alike).

#include "scene/polygon_check.h"
#include "scene/scene_file.h"
#include "scene/validate.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Scenes in failure output as their file's text.
void PrintTo(const Scene& scene, std::ostream* os) {
    *os << SceneJson(scene);
}

namespace {

// The foci's distance from the centre of the default ellipse: sqrt(10.71² − 9.471²) =
// sqrt(114.7041 − 89.699841) = sqrt(25.004259) ≈ 5.000426, so the lamp and the rod below sit on
// the foci.
constexpr double kFocus = 5.000425881862466;
// Non-finite values for the cases that expect "must be a finite number"; the round-trip test
// expects a file to write them as null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The example cavity: an ellipse, a lamp and a dielectric rod at its foci, an aperture.
Scene DefaultScene() {
    Scene scene;
    scene.height = 23;
    scene.capsReflectance = 0.7;
    // An ellipse with a = 10.71 and b = 9.471 (ASmallerThanB quotes b as 9.471), so a ≥ b holds.
    scene.wall = {WallShape::Ellipse, 10.71, 9.471, {}, 0.7, 0};
    // The aperture plane is at the rod's focus. The lamp, at kFocus with radius 2, reaches x =
    // 3.0004258818624656, which is the figure LampAtTheAperture quotes.
    scene.apertureX = -kFocus;
    // The lamp's radius is 2 (FarVertexMakesTheLampTooSmall quotes it) and its transmission is 0.
    // That is why switching its emission to Volume alone is refused in VolumeLampBlocksLight.
    scene.lamps = {{kFocus, 0, 2, 1, Emission::Lambert, 0, {}, {}, {}}};
    // The rod's radius is 2.5, quoted in TubeInsideItsRod. Its index 1.82 and absorption 0.1 are
    // within the bounds that IndexBelowOne and NegativeAbsorption test.
    scene.rods = {{-kFocus, 0, 2.5, RodModel::Dielectric, 1.82, 0.1, RodEnds::Mirror, {}}};
    return scene;
}

// A 24 by 16 box round the same lamp and rod.
std::vector<Point2> Box() {
    // The lamp, reaching up to x ≈ 7.0, and the rod, reaching down to x ≈ −7.5, both fit inside
    // with room to spare, so polygon cases built on this box fail only for the vertex they change.
    return {{-12, -8}, {12, -8}, {12, 8}, {-12, 8}};
}

// The rod in a tube: fill from 2.5 to 3, glass to 3.5.
TubeSpec RodTube() {
    // The inner radius is 3 and the outer 3.5, as TubeOuterNotBeyondInner's message confirms. The
    // fields after them are glass index, glass absorption, fill index and fill absorption, in the
    // order of TubeIndicesAndAbsorptions' messages.
    return {BodyKind::Rod, 0, 3, 3.5, 1.46, 0, 1.33, 0};
}

using Edit = std::function<void(Scene&)>;

// ---------------------------------------------------------------------------------------------
// Scenes that can be traced

struct ValidCase {
    const char* name;
    Edit edit;
};

class ValidSceneTest : public testing::TestWithParam<ValidCase> {};

// An empty joined string both asserts that there are no problems and prints every message when the
// check fails.
TEST_P(ValidSceneTest, HasNoProblem) {
    Scene scene = DefaultScene();
    GetParam().edit(scene);
    EXPECT_EQ(JoinedMessages(ValidateScene(scene)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ValidSceneTest,
    testing::Values(
        ValidCase{"Default", [](Scene&) {}},
        ValidCase{"ReflectancesAtTheirBounds",
                  [](Scene& s) {
                      // Every share is allowed at both ends of its 0 to 1 range, not only strictly
                      // inside it.
                      s.capsReflectance = 0;
                      s.wall.reflectance = 1;
                      s.wall.diffuse = 1;
                      s.lamps[0].transmission = 1;
                  }},
        ValidCase{"Circle", [](Scene& s) { s.wall.a = s.wall.b = 10; }},
        ValidCase{"Oval", [](Scene& s) { s.wall.shape = WallShape::Oval; }},
        ValidCase{"DoubleEllipse", [](Scene& s) { s.wall.shape = WallShape::DoubleEllipse; }},
        ValidCase{"PolygonWithVerticesInLine",
                  [](Scene& s) {
                      s.wall = {WallShape::Polygon, 0, 0, Box(), 1, 0};
                      // Inserting (0, −8) halfway along the bottom edge gives three vertices in
                      // line going one way. The reference below counts this as no meeting, because
                      // the dot product (−12, 0)·(12, 0) is negative. SpikeBackAlongAnEdge, where
                      // the path turns back, is refused.
                      s.wall.points.insert(s.wall.points.begin() + 1, {0, -8});
                  }},
        ValidCase{"BlackRodIgnoresIndexAndAbsorption",
                  [](Scene& s) {
                      // A dielectric rod would be refused for these values, as IndexBelowOne and
                      // NegativeAbsorption show; a black rod's index and absorption are not
                      // judged.
                      s.rods[0].model = RodModel::Black;
                      s.rods[0].index = 0.5;
                      s.rods[0].absorption = -3;
                  }},
        ValidCase{"VolumeLampLettingLightThrough",
                  [](Scene& s) {
                      // A volume lamp needs transmission above 0. A value of 0.5 passes where the
                      // default 0 fails.
                      s.lamps[0].emission = Emission::Volume;
                      s.lamps[0].transmission = 0.5;
                  }},
        ValidCase{"TubesOnBoth",
                  [](Scene& s) {
                      // The lamp tube (2.2 to 2.6) reaches x ≈ 2.40, which clears both the
                      // aperture at −5.0 and the rod tube's edge at ≈ −1.50.
                      s.tubes = {RodTube(), {BodyKind::Lamp, 0, 2.2, 2.6, 1.46, 0, 1.33, 0}};
                  }},
        ValidCase{"NoAperture", [](Scene& s) { s.apertureX.reset(); }},
        ValidCase{"LampJustClearOfTheAperture", [](Scene& s) { s.apertureX = 2.9999; }},
        ValidCase{"TwoLampsTwoRods",
                  [](Scene& s) {
                      // The first lamp reaches y = 2 and this one, at y 4.5 with radius 1, starts
                      // at 3.5, leaving a gap of 1.5.
                      s.lamps.push_back({5, 4.5, 1, 1, Emission::Isotropic, 0, {}, {}, {}});
                      s.rods.push_back(testscene::Rod(-5, -5, 1));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Scenes that cannot be: exit status 1, every problem named in a fixed order.

struct RangeCase {
    const char* name;
    Edit edit;
    std::vector<std::string> fragments; // one a problem, in order
};

// Prints only the name, so gtest shows that rather than the raw bytes of a struct that holds a
// std::function.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Point2> Polygon(std::initializer_list<Point2> points) {
    return points;
}

// A scene whose wall is the polygon `points` (the bodies well inside the box).
Edit PolygonWall(std::vector<Point2> points) {
    // The points are captured by value because the returned edit is kept in kRangeCases long after
    // this call returns.
    return [points](Scene& s) { s.wall = {WallShape::Polygon, 0, 0, points, 1, 0}; };
}

// Each case expects exactly as many problems as fragments, in the same order, and each message
// must contain its own fragment as a substring.
const RangeCase kRangeCases[] = {
    // sizes and shares
    {"ZeroHeight", [](Scene& s) { s.height = 0; }, {"height must be greater than 0 (it is 0)"}},
    {"NegativeHeight", [](Scene& s) { s.height = -1; }, {"height must be greater than 0"}},
    {"CapsAboveOne",
     [](Scene& s) { s.capsReflectance = 1.5; },
     {"caps.reflectance must be from 0 to 1 (it is 1.5)"}},
    {"CapsBelowZero", [](Scene& s) { s.capsReflectance = -0.1; }, {"caps.reflectance"}},
    {"WallReflectanceAboveOne",
     [](Scene& s) { s.wall.reflectance = 1.01; },
     {"wall.reflectance must be from 0 to 1"}},
    {"DiffuseBelowZero", [](Scene& s) { s.wall.diffuse = -0.5; }, {"wall.diffuse must be from"}},
    {"TransmissionAboveOne",
     [](Scene& s) { s.lamps[0].transmission = 2; },
     {"lamps.0.transmission must be from 0 to 1"}},
    // curved walls
    {"ZeroB", [](Scene& s) { s.wall.b = 0; }, {"wall.b must be greater than 0"}},
    {"ASmallerThanB",
     [](Scene& s) { s.wall.a = 9; },
     {"wall.a must be at least wall.b (a is 9, b is 9.471)"}},
    {"OvalASmallerThanB",
     [](Scene& s) {
         s.wall.shape = WallShape::Oval;
         s.wall.a = 9;
     },
     {"wall.a must be at least wall.b"}},
    {"InvalidWallSkipsWhereBodiesStand",
     [](Scene& s) {
         // The rod at −50 would be outside the wall, but only the wall's problem is expected:
         // placement is not judged against a wall that is invalid.
         s.wall.b = -1;
         s.rods[0].x = -50;
     },
     {"wall.b must be greater than 0"}},
    // polygon walls
    {"TwoVertices",
     PolygonWall(Polygon({{-12, -8}, {12, 8}})),
     {"wall.points must have at least 3 vertices (it has 2)"}},
    {"RepeatedVertex",
     PolygonWall(Polygon({{-12, -8}, {12, -8}, {12, -8}, {12, 8}, {-12, 8}})),
     {"wall.points.1 and wall.points.2 are the same point"}},
    {"LastRepeatsFirst",
     PolygonWall(Polygon({{-12, -8}, {12, -8}, {12, 8}, {-12, 8}, {-12, -8}})),
     {"wall.points.0 and wall.points.4 are the same point"}},
    {"BowTie",
     PolygonWall(Polygon({{-12, -8}, {12, 8}, {12, -8}, {-12, 8}})),
     {"the wall crosses itself: its edges from wall.points.0 to wall.points.1 and from "
      "wall.points.2 to wall.points.3 meet"}},
    {"VertexOnAnotherEdge",
     PolygonWall(Polygon({{-12, -8}, {12, -8}, {12, 8}, {0, -8}, {-12, 8}})),
     {"the wall crosses itself: its edges from wall.points.0 to wall.points.1 and from "
      "wall.points.2 to wall.points.3 meet"}},
    {"SpikeBackAlongAnEdge",
     PolygonWall(Polygon({{-12, -8}, {12, -8}, {12, 8}, {12, 0}, {-12, 8}})),
     {"its edges from wall.points.1 to wall.points.2 and from wall.points.2 to wall.points.3"}},
    {"AllInLine", PolygonWall(Polygon({{-12, 0}, {0, 0}, {12, 0}})), {"crosses itself"}},
    // lamps and rods
    {"NoLamp", [](Scene& s) { s.lamps.clear(); }, {"the scene has no lamp"}},
    {"NoRod", [](Scene& s) { s.rods.clear(); }, {"the scene has no rod"}},
    {"LampRadiusZero", [](Scene& s) { s.lamps[0].radius = 0; }, {"lamps.0.radius must be greater"}},
    {"PowerZero", [](Scene& s) { s.lamps[0].power = 0; }, {"lamps.0.power must be greater than 0"}},
    {"VolumeLampBlocksLight",
     [](Scene& s) { s.lamps[0].emission = Emission::Volume; },
     {"lamp 0 emits from its volume, so lamps.0.transmission must be greater than 0"}},
    {"RodRadiusNegative", [](Scene& s) { s.rods[0].radius = -1; }, {"rods.0.radius must be"}},
    {"IndexBelowOne",
     [](Scene& s) { s.rods[0].index = 0.9; },
     {"rods.0.index must be at least 1 (it is 0.9)"}},
    {"NegativeAbsorption",
     [](Scene& s) { s.rods[0].absorption = -0.1; },
     {"rods.0.absorption must be at least 0"}},
    // where the bodies stand
    {"RodOutsideTheWall", [](Scene& s) { s.rods[0].x = -20; }, {"rod 0 is outside the wall"}},
    {"RodThroughTheWall", [](Scene& s) { s.rods[0].x = -9; }, {"rod 0 touches the wall"}},
    {"LampOnTheWall", [](Scene& s) { s.lamps[0].x = 10.71; }, {"lamp 0 touches the wall"}},
    {"TubeThroughTheWall",
     [](Scene& s) {
         s.tubes = {RodTube()};
         s.tubes[0].outer = 6;
     },
     {"rod 0 with its tube touches the wall"}},
    {"RodInAPolygonCorner",
     [](Scene& s) {
         PolygonWall(Box())(s);
         s.rods[0].x = -10;
         s.rods[0].y = -6;
     },
     {"rod 0 touches the wall"}},
    {"FarVertexMakesTheLampTooSmall",
     [](Scene& s) {
         PolygonWall(Polygon({{-1e90, -8}, {12, -8}, {12, 8}, {-12, 8}}))(s);
         // A vertex at −1e90 makes the wall's rounding far larger than radii 2 and 2.5, so both
         // bodies are refused as too small. Nothing else about where they stand is reported,
         // though the lamp lies far past x = 12.
         s.lamps[0].x = 9223372036854775807.0;
     },
     {"lamp 0 is too small beside the wall to be traced: its radius 2 is not above "
      "9.094947017729282e+77, the wall's rounding at its size",
      "rod 0 is too small beside the wall to be traced"}},
    // lengths whose squares would leave the doubles' normal range
    {"WallTooLong",
     [](Scene& s) { s.wall.a = 1e160; },
     {"wall.a must be from 1e-100 to 1e+100 (it is 1e+160)"}},
    {"RadiusTooShort",
     [](Scene& s) { s.rods[0].radius = 1e-200; },
     {"rods.0.radius must be from 1e-100 to 1e+100 (it is 1e-200)"}},
    {"CoordinateTooFar",
     [](Scene& s) { s.lamps[0].y = -1e101; },
     {"lamps.0.y must be at most 1e+100 in size (it is -1e+101)"}},
    {"VertexTooFar",
     [](Scene& s) {
         // In the message, "wall.points.3.1" names vertex 3's second coordinate, y.
         PolygonWall(Polygon({{-12, -8}, {12, -8}, {12, 8}, {-12, 1e300}}))(s);
     },
     {"wall.points.3.1 must be at most 1e+100 in size (it is 1e+300)"}},
    {"TubeTooLong",
     [](Scene& s) {
         s.tubes = {RodTube()};
         s.tubes[0].outer = 1e120;
     },
     {"tubes.0.outer must be from 1e-100 to 1e+100 (it is 1e+120)"}},
    {"BodyOnAnEllipseWithinItsRounding",
     [](Scene& s) {
         s.rods[0].radius = 1e-12;
         // The rod's centre is one double beyond the ellipse's end at x = −10.71, with a radius of
         // only 1e−12. That is within the wall's rounding, so it is refused as too small rather
         // than as outside.
         s.rods[0].x = -std::nextafter(10.71, 11.0);
     },
     {"rod 0 is too small beside the wall to be traced"}},
    {"LampAndRodOverlap", [](Scene& s) { s.rods[0].x = 1; }, {"lamp 0 and rod 0 overlap"}},
    {"LampAndRodTouch",
     [](Scene& s) {
         // The lamp spans −1 to 3 and the rod spans −6 to −1. Their centres are 4.5 apart, exactly
         // 2 + 2.5, and exact contact is refused as touching.
         s.lamps[0].x = 1;
         s.rods[0].x = -3.5;
     },
     {"lamp 0 and rod 0 touch"}},
    {"TwoLampsOverlap",
     [](Scene& s) {
         // The centres are about 2.5 apart, less than the radii's sum of 3.
         s.lamps.push_back({5, 2.5, 1, 1, Emission::Lambert, 0, {}, {}, {}});
     },
     {"lamp 0 and lamp 1 overlap"}},
    {"TubesOverlap",
     [](Scene& s) {
         s.tubes = {RodTube(), {BodyKind::Lamp, 0, 2.2, 2.6, 1.46, 0, 1.33, 0}};
         // The bare lamp (to −1.5) and rod (to ≈ −2.50) leave a gap of about 1.0. Only their
         // tubes, reaching −2.1 and ≈ −1.50, overlap, yet the message names the bodies.
         s.lamps[0].x = 0.5;
     },
     {"lamp 0 and rod 0 overlap"}},
    {"LampAtTheAperture",
     [](Scene& s) { s.apertureX = s.lamps[0].x - s.lamps[0].radius; },
     {"lamp 0 must lie wholly at x > 3.0004258818624656, the aperture's plane, but reaches "
      "x = 3.0004258818624656"}},
    {"LampTubeAcrossTheAperture",
     [](Scene& s) {
         s.tubes = {{BodyKind::Lamp, 0, 2.2, 2.6, 1.46, 0, 1.33, 0}};
         // The bare lamp reaches ≈ 3.00, past 2.5, but its tube reaches ≈ 2.40, so only the tube
         // crosses the plane.
         s.apertureX = 2.5;
     },
     {"lamp 0 with its tube must lie wholly at x > 2.5"}},
    // tubes
    {"TubeOnAMissingRod",
     [](Scene& s) {
         s.tubes = {RodTube()};
         s.tubes[0].body = 3;
     },
     {"tube 0 is on rod 3, which does not exist"}},
    {"TubeOnANegativeLamp",
     [](Scene& s) {
         // The body index is signed, and −1 is reported as given.
         s.tubes = {{BodyKind::Lamp, -1, 3, 3.5}};
     },
     {"tube 0 is on lamp -1, which does not exist"}},
    {"TubeInsideItsRod",
     [](Scene& s) {
         s.tubes = {RodTube()};
         // The tube must exceed the rod's radius strictly; equal to it is refused.
         s.tubes[0].inner = 2.5;
     },
     {"tubes.0.inner must be greater than rod 0's radius 2.5 (it is 2.5)"}},
    {"TubeOuterNotBeyondInner",
     [](Scene& s) {
         s.tubes = {RodTube()};
         s.tubes[0].outer = 3;
     },
     {"tubes.0.outer must be greater than tubes.0.inner (outer is 3, inner is 3)"}},
    {"TwoTubesOnOneRod",
     [](Scene& s) {
         s.tubes = {RodTube(), RodTube()};
     },
     {"tubes 0 and 1 are both on rod 0"}},
    {"TubeIndicesAndAbsorptions",
     [](Scene& s) {
         s.tubes = {{BodyKind::Rod, 0, 3, 3.5, 0.9, -1, 0.5, -2}};
     },
     {"tubes.0.glass_index must be at least 1", "tubes.0.glass_absorption must be at least 0",
      "tubes.0.fill_index must be at least 1", "tubes.0.fill_absorption must be at least 0"}},
    // several at once, in a fixed order
    {"SeveralProblems",
     [](Scene& s) {
         // These expect range problems in field order first (height, wall, lamps) and the overlap
         // last. The overlap of the rod (1.5 to 6.5) with the lamp is still judged even though the
         // lamp's radius is refused.
         s.height = -1;
         s.wall.reflectance = 2;
         s.lamps[0].radius = 0;
         s.rods[0].x = 4;
     },
     {"height must be greater than 0", "wall.reflectance must be from 0 to 1",
      "lamps.0.radius must be greater than 0", "lamp 0 and rod 0 overlap"}},
    // numbers that are not finite, each told once; where the bodies stand is then not judged
    {"NaNCoordinate",
     [](Scene& s) {
         s.lamps[0].x = kNaN;
         // The rod at 1 would overlap the lamp, but once a value is not finite, placement is not
         // judged, so only one problem is expected.
         s.rods[0].x = 1;
     },
     {"lamps.0.x must be a finite number (it is nan)"}},
    {"InfiniteHeight", [](Scene& s) { s.height = kInf; }, {"height must be a finite number"}},
    {"NaNVertex",
     [](Scene& s) {
         PolygonWall(Polygon({{-12, -8}, {kNaN, -8}, {0, 8}}))(s);
     },
     {"wall.points.1.0 must be a finite number"}},
    {"NaNRadius", [](Scene& s) { s.rods[0].radius = kNaN; }, {"rods.0.radius must be a finite"}},
};

class RangeRefusalTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeRefusalTest, RefusesWithEveryProblemNamed) {
    const RangeCase& c = GetParam();
    Scene scene = DefaultScene();
    c.edit(scene);
    const Problems problems = ValidateScene(scene);
    // Exit status 1 means the scene is well formed but cannot be traced.
    EXPECT_EQ(ExitStatus(problems), 1) << JoinedMessages(problems);
    // This is an ASSERT so that the loop below never indexes past the end of problems.
    ASSERT_EQ(problems.size(), c.fragments.size()) << JoinedMessages(problems);
    for (std::size_t i = 0; i < c.fragments.size(); ++i) {
        EXPECT_NE(problems[i].message.find(c.fragments[i]), std::string::npos)
            << "expected \"" << c.fragments[i] << "\" in: " << problems[i].message;
    }
}

TEST_P(RangeRefusalTest, TheFileReaderRefusesTheSameScene) {
    Scene scene = DefaultScene();
    GetParam().edit(scene);
    const Problems problems = ValidateScene(scene);
    ASSERT_FALSE(problems.empty());
    const std::string text = SceneJson(scene);
    const SceneReading reading = ParseScene(text);
    // Every non-finite case has just this one problem, so checking the first message is enough to
    // pick them out.
    if (problems[0].message.find("finite") != std::string::npos) {
        // A file cannot hold the number: it is written null, and that is not a number.
        EXPECT_EQ(ExitStatus(reading.problems), 2) << text;
        return;
    }
    if (GetParam().name == std::string("LastRepeatsFirst")) {
        // In a file a closing vertex is dropped: the box is read as four vertices.
        EXPECT_EQ(reading.problems, Problems{});
        return;
    }
    // For every other case the reader must refuse with exactly the validator's problems, so a file
    // gets the same messages as a scene built in code.
    EXPECT_FALSE(reading.scene.has_value());
    EXPECT_EQ(reading.problems, problems) << text;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RangeRefusalTest, testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Polygons of many vertices

// A regular polygon of `n` vertices and radius 10 about the origin.
std::vector<Point2> Regular(std::size_t n) {
    std::vector<Point2> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Vertices run anticlockwise at 2πi/n. With n = 4 they fall at (10,0), (0,10), (−10,0) and
        // (0,−10), up to rounding.
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        points[i] = {10 * std::cos(angle), 10 * std::sin(angle)};
    }
    return points;
}

// A star of `n` spikes, reaching from radius 1 to radius 10: long edges over most of its bounds.
std::vector<Point2> Star(std::size_t n) {
    std::vector<Point2> points(2 * n);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        // The 2n vertices step by π/n. Even indices lie at radius 10 and odd ones at radius 1, so
        // Star(2048) has 4096 vertices, the same count as Regular(4096).
        const double angle = std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double radius = i % 2 == 0 ? 10 : 1;
        points[i] = {radius * std::cos(angle), radius * std::sin(angle)};
    }
    return points;
}

TEST(PolygonCheckTest, FindsTheOneCrossingInManyVertices) {
    for (const std::vector<Point2>& shape : {Regular(4096), Star(2048)}) {
        EXPECT_EQ(FirstCrossing(shape), std::nullopt);
        // Two vertices far apart swapped: the edges at both cross.
        std::vector<Point2> crossed = shape;
        // After the swap, edges 999, 1000, 2999 and 3000 are the ones ending at a moved vertex.
        // The reported pair must lie within that span: first ≥ 999 and second ≤ 3000.
        std::swap(crossed[1000], crossed[3000]);
        const auto crossing = FirstCrossing(crossed);
        ASSERT_TRUE(crossing.has_value());
        EXPECT_GE(crossing->first, 999u);
        EXPECT_LE(crossing->second, 3000u);
    }
}

TEST(PolygonCheckTest, AValidSceneOfAFineRegularWall) {
    Scene scene = DefaultScene();
    // The 4096-gon's inner radius, 10·cos(π/4096) ≈ 9.9999997, still clears the rod's reach of ≈
    // 7.5 and the lamp's of ≈ 7.0.
    scene.wall = {WallShape::Polygon, 0, 0, Regular(4096), 1, 0};
    EXPECT_EQ(JoinedMessages(ValidateScene(scene)), "");
}

// Every pair of edges tested: the first that meet where they must not.
std::optional<std::pair<std::size_t, std::size_t>>
FirstCrossingByEveryPair(const std::vector<Point2>& p) {
    const std::size_t n = p.size();
    // This is the sign of the cross product (b − a) × (c − a): +1 for a left turn, −1 for a right
    // turn, 0 when the points are in line.
    const auto turn = [](Point2 a, Point2 b, Point2 c) {
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return (cross > 0) - (cross < 0);
    };
    // This checks whether c is inside the bounding box of a and b. It is used only when c is
    // already in line with them, so it tells whether c lies on the segment.
    const auto within = [](Point2 a, Point2 b, Point2 c) {
        return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    // Pairs are scanned with i before j and each i in order. "First" therefore means the lowest i,
    // then the lowest j, which is the pair FirstCrossing must match exactly.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const Point2 a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
            bool meet = false;
            // Edges i and i+1 share vertex b. Edges 0 and n−1 share p[0], which is a, because d
            // wraps round to p[0].
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // neighbours: only when one runs back along the other
                const Point2 shared = j == i + 1 ? b : a;
                const Point2 before = j == i + 1 ? a : c;
                const Point2 after = j == i + 1 ? d : b;
                // Positive dot product: both neighbours lie on the same side of the shared vertex,
                // so the wall doubles back. For SpikeBackAlongAnEdge, (0,−16)·(0,−8) = 128.
                meet = turn(before, shared, after) == 0 &&
                       (before.x - shared.x) * (after.x - shared.x) +
                               (before.y - shared.y) * (after.y - shared.y) >
                           0;
            } else {
                // The edges cross properly when each edge's ends fall strictly on opposite sides
                // of the other. Any endpoint lying on the other segment also counts as meeting.
                const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a),
                          t4 = turn(c, d, b);
                meet = (t1 * t2 < 0 && t3 * t4 < 0) || (t1 == 0 && within(a, b, c)) ||
                       (t2 == 0 && within(a, b, d)) || (t3 == 0 && within(c, d, a)) ||
                       (t4 == 0 && within(c, d, b));
            }
            if (meet) {
                return std::pair{i, j};
            }
        }
    }
    return std::nullopt;
}

TEST(PolygonCheckTest, TheGridFindsWhatEveryPairFinds) {
    // Small integer coordinates: many vertices on other edges, edges in line, spikes.
    std::mt19937 random(20240517);
    for (int round = 0; round < 3000; ++round) {
        // There are 3 to 42 vertices on a grid of side 2 to 21. Crowding many points onto so few
        // grid values makes in-line and touching cases common.
        const std::size_t n = 3 + random() % 40;
        const int spread = 2 + static_cast<int>(random() % 20);
        std::uniform_int_distribution<int> coordinate(0, spread);
        std::vector<Point2> points;
        while (points.size() < n) {
            const Point2 p{static_cast<double>(coordinate(random)),
                           static_cast<double>(coordinate(random))};
            // Only consecutive repeats are skipped; equal vertices further apart are kept, and
            // they meet as touching.
            if (points.empty() || !(p == points.back())) {
                points.push_back(p);
            }
        }
        // A closing repeat would make a zero-length edge, which ValidateScene reports as a
        // repeated point, not a crossing.
        if (points.back() == points.front()) {
            continue;
        }
        ASSERT_EQ(FirstCrossing(points), FirstCrossingByEveryPair(points)) << "round " << round;
    }
}

// A vertex far from the rest, as a typing slip makes it: the grid's cells still divide the
// others (its columns and rows at the vertices' quantiles, not spread evenly over the bounds),
// and it finds what every pair finds, crossed or not.
TEST(PolygonCheckTest, AFarVertexLeavesTheGridAsGood) {
    for (const double far : {1e3, 1e6, 1e12}) {
        for (const bool crossed : {false, true}) {
            SCOPED_TRACE(testing::Message() << far << (crossed ? " crossed" : ""));
            std::vector<Point2> points = Regular(600);
            // Scaling vertex 100 by up to 1e12 pushes it far out along its own radius. The bounds
            // then become huge compared with the spacing of the other 599 vertices.
            points[100] = {points[100].x * far, points[100].y * far};
            if (crossed) {
                // The uncrossed run checks that nothing is found where nothing crosses; the swap
                // checks that the same first pair is found.
                std::swap(points[200], points[400]);
            }
            EXPECT_EQ(FirstCrossing(points), FirstCrossingByEveryPair(points));
        }
    }
}

} // namespace
