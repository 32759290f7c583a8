// The scene file: reading, writing, refusals of input that is not a scene, whole-or-nothing
// files, and the numbers by path that share the file's keys.

#include "scene/json_text.h"
#include "scene/scene_file.h"
#include "scene/scene_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Scenes in failure output as their file's text.
void PrintTo(const Scene& scene, std::ostream* os) {
    *os << SceneJson(scene);
}

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The ellipse a = 10.71, b = 9.471 has its foci at +-5.000425881862466.
constexpr double kFocus = 5.000425881862466;

// Every refusal case below is made from this text by With, Without or Replaced. Replaced edits the
// first match of its fragment, so fragments such as "23" and "\"radius\": 2," must first appear at
// the intended key: height, and the lamp's radius rather than the rod's 2.5. No diffuse,
// transmission or end_faces keys are given, so reading it also exercises the defaults.
constexpr const char* kDefaultText = R"({"version": 1, "unit": "mm", "height": 23,
 "caps": {"reflectance": 0.7},
 "wall": {"shape": "ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.7},
 "aperture": {"x": -5.000425881862466},
 "lamps": [{"x": 5.000425881862466, "y": 0, "radius": 2, "power": 1, "emission": "lambert"}],
 "rods":  [{"x": -5.000425881862466, "y": 0, "radius": 2.5, "model": "dielectric",
            "index": 1.82, "absorption": 0.1}]})";

// kDefaultText typed.
Scene DefaultScene() {
    // Must equal ParseScene(kDefaultText) member for member, as ReadsEveryKeyIntoItsMember checks,
    // so any change to the text needs the same change here.
    Scene scene;
    scene.height = 23;
    scene.capsReflectance = 0.7;
    scene.wall = {WallShape::Ellipse, 10.71, 9.471, {}, 0.7, 0};
    // apertureX is optional, so it is set only because the text has an aperture object; the
    // aperture sits at the left focus, like the rod.
    scene.apertureX = -kFocus;
    // The lamp stands on the right focus and the rod on the left, with the same kFocus the text
    // spells out, so both read back exactly.
    scene.lamps = {{kFocus, 0, 2, 1, Emission::Lambert, 0, {}, {}, {}}};
    // RodEnds::Mirror is not given in the text; it is what the reader fills in when end_faces is
    // absent.
    scene.rods = {{-kFocus, 0, 2.5, RodModel::Dielectric, 1.82, 0.1, RodEnds::Mirror, {}}};
    return scene;
}

// A flat-faceted wall, one vertex in line with its neighbours.
Scene PolygonScene() {
    // Built from DefaultScene so that only the wall and the aperture differ.
    Scene scene = DefaultScene();
    // With no aperture, SceneJson writes no aperture key (checked in
    // WritesEveryKeyInTheFileOrder), and PathRefusalTest relies on the same absence.
    scene.apertureX.reset();
    // Five vertices, with {0, -8} on the straight edge from {-12, -8} to {12, -8}. A round trip
    // must keep such a vertex, and DropsARepeatedClosingVertex compares against exactly these
    // five. The a and b values are zero because a polygon carries no axes in the file.
    scene.wall = {
        WallShape::Polygon, 0, 0, {{-12, -8}, {0, -8}, {12, -8}, {12, 8}, {-12, 8}}, 0.95, 0};
    return scene;
}

// Every kind of key with a value other than its default.
Scene FullScene() {
    // Starts from a default-constructed Scene so that every value below is set on purpose: the
    // inch unit, a double ellipse, two lamps, two rods and two tubes.
    Scene scene;
    scene.unit = LengthUnit::In;
    scene.height = 3.25;
    scene.capsReflectance = 0.9;
    scene.wall = {WallShape::DoubleEllipse, 40, 30, {}, 0.97, 0.25};
    scene.apertureX = -20;
    scene.lamps = {{10, 0, 2, 1, Emission::Isotropic, 0.3, {}, {}, {}},
                   {10, 12, 1.5, 2.5, Emission::Volume, 0.8, {}, {}, {}}};
    scene.rods = {{-10, 0, 3, RodModel::Dielectric, 1.5, 0.3, RodEnds::Polished, {}},
                  {-10, 12, 2, RodModel::Black, 1.7, 0.05, RodEnds::Mirror, {}}};
    // Tube 0 wraps rod 0 and tube 1 wraps lamp 1, so both body indices refer to bodies that exist.
    // The sixth value, 0.01, is what WritesEveryKeyInTheFileOrder finds as "glass_absorption".
    scene.tubes = {{BodyKind::Rod, 0, 3.5, 4, 1.47, 0.01, 1.34, 0.02},
                   {BodyKind::Lamp, 1, 2, 2.5, 1.46, 0, 1.33, 0}};
    return scene;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

TEST(SceneFileTest, ReadsEveryKeyIntoItsMember) {
    // A reading with no problems carries a scene; the test dereferences it only after that check.
    const SceneReading reading = ParseScene(kDefaultText);
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    EXPECT_EQ(*reading.scene, DefaultScene());
}

// Only required keys are given. The expectations show the reader's defaults: unit mm, no aperture,
// diffuse 0, lamp power 1 with Lambert emission, a black rod's index 1.82 and absorption 0.1 with
// mirror ends, and no tubes.
TEST(SceneFileTest, AbsentOptionalKeysKeepTheDefaults) {
    const SceneReading reading = ParseScene(R"({"version": 1, "height": 23,
        "caps": {"reflectance": 1}, "wall": {"shape": "oval", "a": 12, "b": 8, "reflectance": 1},
        "lamps": [{"x": 5, "y": 0, "radius": 1}],
        "rods": [{"x": -5, "y": 0, "radius": 1, "model": "black"}]})");
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    const Scene& scene = *reading.scene;
    EXPECT_EQ(scene.unit, LengthUnit::Mm);
    EXPECT_FALSE(scene.apertureX.has_value());
    EXPECT_EQ(scene.wall.diffuse, 0);
    EXPECT_EQ(scene.lamps[0], (LampSpec{5, 0, 1, 1, Emission::Lambert, 0, {}, {}, {}}));
    EXPECT_EQ(scene.rods[0], (RodSpec{-5, 0, 1, RodModel::Black, 1.82, 0.1, RodEnds::Mirror, {}}));
    EXPECT_TRUE(scene.tubes.empty());
}

// A black rod does not need index and absorption, but when they are given they are kept as
// written. An absorption of 7 raises no range problem for it.
TEST(SceneFileTest, ABlackRodKeepsTheIndexAndAbsorptionGiven) {
    Json json = Json::parse(kDefaultText);
    json["rods"][0]["model"] = "black";
    json["rods"][0]["index"] = 1.5;
    json["rods"][0]["absorption"] = 7;
    const SceneReading reading = ParseScene(json.dump());
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    EXPECT_EQ(reading.scene->rods[0].index, 1.5);
    EXPECT_EQ(reading.scene->rods[0].absorption.grey, 7);
}

TEST(SceneFileTest, DropsARepeatedClosingVertex) {
    Json json = Json::parse(SceneJson(PolygonScene()));
    // Appends a copy of the first vertex, as files that close their outline explicitly do. The
    // reader drops it, leaving the five points.
    json["wall"]["points"].push_back(json["wall"]["points"][0]);
    const SceneReading reading = ParseScene(json.dump());
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    EXPECT_EQ(reading.scene->wall.points, PolygonScene().wall.points);
}

// nlohmann dumps 1.0 as "1.0", so the integer keys arrive as floating-point numbers with whole
// values and are still accepted. A value of 1.5 or 0.5 is refused (see VersionFraction and
// TubeBodyFraction).
TEST(SceneFileTest, AWholeNumberWithAFractionIsAnInteger) {
    Json json = Json::parse(SceneJson(FullScene()));
    json["version"] = 1.0;
    json["tubes"][1]["body"] = 1.0;
    const SceneReading reading = ParseScene(json.dump());
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    EXPECT_EQ(reading.scene->tubes[1].body, 1);
}

class RoundTripTest : public testing::TestWithParam<Scene> {};

// Checks three things: writing then reading gives no problems, the scene is equal, and writing the
// read scene gives the same text byte for byte. Together they show the writer loses nothing and
// always produces the same text for the same scene.
TEST_P(RoundTripTest, ReadsBackTheSceneWritten) {
    const Scene& scene = GetParam();
    const std::string text = SceneJson(scene);
    const SceneReading reading = ParseScene(text);
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems) << "\n" << text;
    EXPECT_EQ(*reading.scene, scene) << text;
    EXPECT_EQ(SceneJson(*reading.scene), text);
}

// Covers the units not used elsewhere: mm is the default, and inches appear in FullScene.
Scene WithUnit(LengthUnit unit) {
    Scene scene = DefaultScene();
    scene.unit = unit;
    return scene;
}

// Values that round-trip only if each double is written with every digit it needs. They include a
// sum that is not its short decimal, one step above 10.71, numbers near both ends of the exponent
// range, and a subnormal.
Scene AwkwardNumbers() {
    Scene scene = DefaultScene();
    scene.height = 0.1 + 0.2;             // 0.30000000000000004
    scene.wall.a = 10.71 * (1 + 0x1p-52); // one step above 10.71
    scene.lamps[0].y = 1e-300;            // far below 1 in size
    scene.lamps[0].power = 1e300;
    scene.rods[0].absorption = 0x1p-1074; // the smallest double
    return scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RoundTripTest,
                         testing::Values(DefaultScene(), PolygonScene(), FullScene(),
                                         WithUnit(LengthUnit::Cm), WithUnit(LengthUnit::M),
                                         AwkwardNumbers()));

// Shortest exact text means 5.000425881862466 is written in full and not rounded to 15 digits (the
// 5.00042588186247 search). A whole number such as 23 gets no ".0".
TEST(SceneFileTest, WritesNumbersAsTheirShortestExactText) {
    const std::string text = SceneJson(DefaultScene());
    EXPECT_NE(text.find("\"x\": 5.000425881862466,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"absorption\": 0.1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"height\": 23,"), std::string::npos) << text;
    EXPECT_EQ(text.find("5.00042588186247,"), std::string::npos) << text;
    EXPECT_EQ(text.find(".0,"), std::string::npos) << text;
}

TEST(SceneFileTest, WritesEveryKeyInTheFileOrder) {
    const std::string text = SceneJson(DefaultScene());
    const std::vector<std::string> keys = {
        "version", "unit",   "height",      "caps",     "reflectance",  "wall",     "shape",
        "a",       "b",      "reflectance", "diffuse",  "aperture",     "lamps",    "x",
        "y",       "radius", "power",       "emission", "transmission", "rods",     "x",
        "y",       "radius", "model",       "index",    "absorption",   "end_faces"};
    // Each key is searched for from where the previous one was found, so the order is checked as
    // well as the presence. Repeated names such as "reflectance" and "x" must be found first under
    // caps and lamps, then again under wall and rods. Keys absent from kDefaultText, such as
    // diffuse, transmission and end_faces, are still written.
    std::size_t at = 0;
    for (const std::string& key : keys) {
        at = text.find("\"" + key + "\": ", at);
        ASSERT_NE(at, std::string::npos) << key << " missing or out of order in\n" << text;
    }
    // An empty tube list writes no tubes key, and an empty aperture writes no aperture key.
    EXPECT_EQ(text.find("tubes"), std::string::npos) << "no tubes, no key";
    EXPECT_EQ(SceneJson(PolygonScene()).find("aperture"), std::string::npos);
    EXPECT_NE(SceneJson(FullScene()).find("\"glass_absorption\": 0.01"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Input that is not a scene: exit status 2, every problem named.

struct InputCase {
    const char* name;
    std::string text;
    // Their order is the order of the problems: the i-th fragment must appear in the i-th message.
    std::vector<std::string> fragments; // each in its own problem's message
};

// Lets gtest print a failing case by its name instead of the raw bytes of its text.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

// kDefaultText with the value at each pointer replaced by the JSON value (or added).
std::string With(std::initializer_list<std::pair<const char*, const char*>> edits) {
    // ordered_json keeps the keys of kDefaultText in their written order; keys that an edit adds
    // go at the end.
    Json json = Json::parse(kDefaultText);
    for (const auto& [pointer, value] : edits) {
        // A JSON pointer through non-const operator[] creates missing members. This is how unknown
        // keys such as /colour, /height2 and /lamps/0/col\rour are added, and how /tubes/0 makes a
        // tubes array the text lacked. The value is parsed, so it must itself be valid JSON.
        json[Json::json_pointer(pointer)] = Json::parse(value);
    }
    return json.dump();
}

std::string With(const char* pointer, const char* value) {
    return With({{pointer, value}});
}

// kDefaultText with the text `from` replaced by `to`.
std::string Replaced(const std::string& from, const std::string& to) {
    // Used for edits that a parsed JSON value cannot carry, such as a key given twice or a number
    // beyond the range of doubles. If the fragment is absent, find gives npos and replace throws
    // std::out_of_range.
    std::string text = kDefaultText;
    return text.replace(text.find(from), from.size(), to);
}

// kDefaultText without the key at `pointer`.
std::string Without(const char* pointer) {
    Json json = Json::parse(kDefaultText);
    const Json::json_pointer at(pointer);
    // Erases the last token of the pointer from its parent, so the pointer must name a key of an
    // object, not an array element.
    json[at.parent_pointer()].erase(at.back());
    return json.dump();
}

// Replaces the whole wall with a polygon. The points text is spliced in raw, so malformed values
// such as 3 or [1] reach the reader.
std::string PolygonWall(const char* points) {
    return With("/wall",
                (std::string(R"({"shape": "polygon", "reflectance": 1, "points": )") + points + "}")
                    .c_str());
}

// Each text must be refused with exit status 2 and with exactly as many problems as listed
// fragments. The last two cases check that reading goes on past the first problem and reports each
// one.
const InputCase kInputCases[] = {
    // the text
    {"NotUtf8",
     R"({"version": 1, "unit": "m)"
     "\xff"
     R"("})",
     {"not UTF-8 text (byte 25 is not UTF-8)"}},
    {"OverlongUtf8", "{\"version\": 1, \"unit\": \"\xc0\xaf\"}", {"not UTF-8"}},
    {"EncodedSurrogate", "{\"version\": 1, \"unit\": \"\xed\xa0\x80\"}", {"not UTF-8"}},
    {"TruncatedUtf8", "{\"version\": 1, \"unit\": \"\xe2\x82", {"not UTF-8"}},
    {"BackslashBeforeNonUtf8", "{\"version\": 1, \"unit\": \"\\\xe9\"}", {"not UTF-8"}},
    {"LoneHighSurrogate",
     R"({"version": 1, "unit": "\ud800"})",
     {"not JSON: line 1, column 31: syntax error while parsing value - invalid string: surrogate"}},
    {"LoneLowSurrogate",
     R"({"version": 1, "unit": "\udc00mm"})",
     {"invalid string: surrogate U+DC00..U+DFFF must follow"}},
    {"NotJson", "{\"version\": 1,", {"not JSON"}},
    {"Empty", "", {"not JSON"}},
    {"TrailingText", std::string(kDefaultText) + " x", {"more text after its end"}},
    {"TwoDocuments", std::string(kDefaultText) + "{}", {"more text after its end"}},
    {"TooDeep", std::string(40, '[') + std::string(40, ']'), {"nests arrays and objects 40"}},
    {"TopLevelArray", "[1, 2]", {"the scene must be a JSON object"}},
    {"TopLevelNumber", "1", {"the scene must be a JSON object"}},
    {"KeyTwice",
     Replaced(R"("version": 1,)", R"("version": 1, "version": 1,)"),
     {"key \"version\" is given more than once"}},
    {"KeyTwiceInALamp",
     Replaced(R"("radius": 2,)", R"("radius": 2, "radius": 3,)"),
     {"lamps.0: key \"radius\" is given more than once"}},
    {"HugeNumber", Replaced("23", "1e999"), {"height is 1e999, which is not a finite number"}},
    {"HugeNegativeNumber",
     Replaced("\"y\": 0, \"radius\": 2.5", "\"y\": -1e400, \"radius\": 2.5"),
     {"rods.0.y is -1e400, which is not a finite number"}},
    // the version
    {"NoVersion", Without("/version"), {"missing key \"version\""}},
    {"VersionTwo", With("/version", "2"), {"version 2 is not supported"}},
    {"VersionText", With("/version", "\"1\""), {"version must be an integer"}},
    {"VersionFraction", With("/version", "1.5"), {"version must be an integer"}},
    // wrong types, missing and unknown keys, unknown names
    {"HeightText", With("/height", "\"23\""), {"height must be a number"}},
    {"HeightBoolean", With("/height", "true"), {"height must be a number"}},
    {"HeightNull", With("/height", "null"), {"height must be a number"}},
    {"NoHeight", Without("/height"), {"missing key \"height\""}},
    {"UnknownTopKey", With("/colour", "1"), {"unknown key \"colour\""}},
    {"UnknownUnit", With("/unit", "\"furlong\""), {"unit: unknown unit \"furlong\""}},
    {"UnitNumber", With("/unit", "1"), {"unit must be a name"}},
    {"CapsNotObject", With("/caps", "0.7"), {"caps must be an object"}},
    {"NoCapsReflectance", Without("/caps/reflectance"), {"caps: missing key \"reflectance\""}},
    {"NoCaps", Without("/caps"), {"missing key \"caps\""}},
    {"UnknownCapsKey", With("/caps/diffuse", "0"), {"caps: unknown key \"diffuse\""}},
    {"UnknownShape",
     With("/wall/shape", "\"circle\""),
     {"wall.shape: unknown wall shape \"circle\""}},
    {"NoShape", Without("/wall/shape"), {"wall: missing key \"shape\""}},
    {"NoWallB", Without("/wall/b"), {"wall: missing key \"b\""}},
    {"NoWallReflectance", Without("/wall/reflectance"), {"wall: missing key \"reflectance\""}},
    {"PointsOnAnEllipse",
     With("/wall/points", "[[0, 0], [1, 0], [0, 1]]"),
     {"wall: unknown key \"points\""}},
    {"AxesOnAPolygon",
     With("/wall", R"({"shape": "polygon", "a": 3, "reflectance": 1,
                      "points": [[0, 0], [1, 0], [0, 1]]})"),
     {"wall: unknown key \"a\""}},
    {"PolygonWithoutPoints",
     With("/wall", R"({"shape": "polygon", "reflectance": 1})"),
     {"wall: missing key \"points\""}},
    {"PointsNotArray", PolygonWall("3"), {"wall.points must be an array of [x, y] pairs"}},
    {"PointNotPair",
     PolygonWall("[[0, 0], [1], [0, 1]]"),
     {"wall.points.1 must be a pair [x, y] of numbers"}},
    {"PointCoordinateText",
     PolygonWall(R"([[0, 0], [1, "0"], [0, 1]])"),
     {"wall.points.1.1 must be a number"}},
    {"WallDiffuseText", With("/wall/diffuse", "\"0\""), {"wall.diffuse must be a number"}},
    {"ApertureEmpty", With("/aperture", "{}"), {"aperture: missing key \"x\""}},
    {"ApertureNumber", With("/aperture", "-5"), {"aperture must be an object"}},
    {"LampsNotArray", With("/lamps", "{}"), {"lamps must be an array"}},
    {"NoLamps", Without("/lamps"), {"missing key \"lamps\""}},
    {"LampNotObject", With("/lamps/0", "[]"), {"lamps.0 must be an object"}},
    {"LampRadiusText", With("/lamps/0/radius", "\"2\""), {"lamps.0.radius must be a number"}},
    {"NoLampRadius", Without("/lamps/0/radius"), {"lamps.0: missing key \"radius\""}},
    {"UnknownEmission",
     With("/lamps/0/emission", "\"laser\""),
     {"lamps.0.emission: unknown emission \"laser\""}},
    {"LampTransmissionText",
     With("/lamps/0/transmission", "[0]"),
     {"lamps.0.transmission must be a number"}},
    {"UnknownRodKey",
     With("/rods/1", R"({"x": 0, "y": 5, "radius": 1, "model": "black", "colour": "red"})"),
     {"rods.1: unknown key \"colour\""}},
    {"NoRodModel", Without("/rods/0/model"), {"rods.0: missing key \"model\""}},
    {"UnknownRodModel",
     With("/rods/0/model", "\"glass\""),
     {"rods.0.model: unknown rod model \"glass\""}},
    {"DielectricWithoutIndex", Without("/rods/0/index"), {"rods.0: missing key \"index\""}},
    {"UnknownEndFaces",
     With("/rods/0/end_faces", "\"rough\""),
     {"rods.0.end_faces: unknown kind of end faces \"rough\""}},
    {"TubesNotArray", With("/tubes", "{}"), {"tubes must be an array"}},
    {"UnknownAround",
     With("/tubes/0", R"({"around": "pump", "body": 0, "inner": 3, "outer": 3.5,
                         "glass_index": 1.46, "fill_index": 1.33})"),
     {"tubes.0.around: unknown kind of body \"pump\""}},
    {"TubeBodyFraction",
     With("/tubes/0", R"({"around": "rod", "body": 0.5, "inner": 3, "outer": 3.5,
                         "glass_index": 1.46, "fill_index": 1.33})"),
     {"tubes.0.body must be an integer"}},
    {"TubeBodyBeyondInt",
     With("/tubes/0", R"({"around": "rod", "body": 4294967296, "inner": 3, "outer": 3.5,
                         "glass_index": 1.46, "fill_index": 1.33})"),
     {"tubes.0.body must be an integer"}},
    {"TubeWithoutGlassIndex",
     With("/tubes/0", R"({"around": "rod", "body": 0, "inner": 3, "outer": 3.5,
                         "fill_index": 1.33})"),
     {"tubes.0: missing key \"glass_index\""}},
    // names and keys with control characters are quoted on one line
    {"UnknownNameWithANewline",
     With("/lamps/0/emission", R"("ellipse\n")"),
     {"lamps.0.emission: unknown emission \"ellipse\\x0A\""}},
    {"UnknownKeyWithACarriageReturn",
     With("/lamps/0/col\rour", "1"),
     {"lamps.0: unknown key \"col\\x0Dour\""}},
    // the parser's excerpt stops inside a two-byte character: shown as bytes, still UTF-8
    {"NotJsonInsideACharacter",
     R"({"version": 1, "height": 2.5,)"
     "\xC3\xA9}",
     {"the scene is not JSON: line 1, column 30"}},
    // every problem, not only the first
    {"TwoProblems",
     With("/lamps/0", R"({"x": 5, "y": 0, "radius": "2", "colour": 1})"),
     {"lamps.0.radius must be a number", "lamps.0: unknown key \"colour\""}},
    {"ProblemsInSeveralObjects",
     With({{"/height2", "1"},
           {"/rods/0", R"({"x": -5, "y": 0, "radius": 2.5, "model": "dielectric"})"}}),
     {"unknown key \"height2\"", "rods.0: missing key \"index\"",
      "rods.0: missing key \"absorption\""}},
};

class InputRefusalTest : public testing::TestWithParam<InputCase> {};

// Besides matching the fragments, each message must stay on one line and be valid UTF-8, even when
// the input is neither.
TEST_P(InputRefusalTest, RefusesWithEveryProblemNamed) {
    const InputCase& c = GetParam();
    const SceneReading reading = ParseScene(c.text);
    EXPECT_FALSE(reading.scene.has_value());
    EXPECT_EQ(ExitStatus(reading.problems), 2) << JoinedMessages(reading.problems);
    ASSERT_EQ(reading.problems.size(), c.fragments.size()) << JoinedMessages(reading.problems);
    for (std::size_t i = 0; i < c.fragments.size(); ++i) {
        EXPECT_NE(reading.problems[i].message.find(c.fragments[i]), std::string::npos)
            << "expected \"" << c.fragments[i] << "\" in: " << reading.problems[i].message;
        EXPECT_EQ(reading.problems[i].message.find_first_of("\r\n"), std::string::npos);
        EXPECT_FALSE(FirstNonUtf8Byte(reading.problems[i].message).has_value())
            << reading.problems[i].message;
    }
}

// The case names become test names, so they stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, InputRefusalTest, testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The height of -1 would be a range problem and the colour key is an input problem. Only the input
// problem is reported, which shows validation runs only on input that read cleanly.
TEST(SceneFileTest, InputProblemsStopBeforeTheSceneIsValidated) {
    // A negative height and an unknown key: only the unknown key is told.
    Json json = Json::parse(kDefaultText);
    json["height"] = -1;
    json["lamps"][0]["colour"] = "red";
    const SceneReading reading = ParseScene(json.dump());
    ASSERT_EQ(reading.problems.size(), 1u) << JoinedMessages(reading.problems);
    EXPECT_EQ(reading.problems[0].kind, ProblemKind::Input);
}

TEST(SceneFileTest, ScenesThatCannotBeAreRangeProblems) {
    const SceneReading reading = ParseScene(With("/height", "-1"));
    EXPECT_FALSE(reading.scene.has_value());
    ASSERT_EQ(reading.problems.size(), 1u) << JoinedMessages(reading.problems);
    // A well-formed scene with impossible values exits 1; input that is not a scene exits 2.
    EXPECT_EQ(ExitStatus(reading.problems), 1);
    EXPECT_NE(reading.problems[0].message.find("height"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Files

class SceneFilesTest : public testing::Test {
  protected:
    // One folder per test, named after the test. It is cleared first so that leftovers from an
    // earlier run cannot show up in Names().
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("scene_file_test_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Sorted because directory_iterator gives no fixed order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Contents(const fs::path& path) {
        // Binary mode compares bytes exactly, with no newline translation on platforms that do it.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

TEST_F(SceneFilesTest, WritesAndReadsBack) {
    const std::string path = (folder_ / "cavity.json").string();
    std::string problem;
    ASSERT_TRUE(WriteSceneFile(path, FullScene(), problem)) << problem;
    // The folder holds only the target, so any temporary file used while writing is gone
    // afterwards.
    EXPECT_EQ(Names(), std::vector<std::string>{"cavity.json"}); // no temporary file left
    EXPECT_EQ(Contents(path), SceneJson(FullScene()));
    const SceneReading reading = ReadSceneFile(path);
    ASSERT_TRUE(reading.problems.empty()) << JoinedMessages(reading.problems);
    EXPECT_EQ(*reading.scene, FullScene());
}

TEST_F(SceneFilesTest, ReplacesAnOlderFileWhole) {
    const std::string path = (folder_ / "cavity.json").string();
    // The old file, 100000 bytes, is much longer than the scene text. Equal contents afterwards
    // show that none of its tail survives. The temporary ofstream flushes and closes at the end of
    // the statement.
    std::ofstream(path) << std::string(100000, 'x');
    std::string problem;
    ASSERT_TRUE(WriteSceneFile(path, DefaultScene(), problem)) << problem;
    EXPECT_EQ(Contents(path), SceneJson(DefaultScene()));
    EXPECT_EQ(Names(), std::vector<std::string>{"cavity.json"});
}

// When the folder is missing, the write fails, the problem names the full path, and nothing is
// created.
TEST_F(SceneFilesTest, WritesNothingIntoAMissingFolder) {
    const fs::path path = folder_ / "missing" / "cavity.json";
    std::string problem;
    EXPECT_FALSE(WriteSceneFile(path.string(), DefaultScene(), problem));
    EXPECT_NE(problem.find(path.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("does not exist"), std::string::npos) << problem;
    EXPECT_TRUE(Names().empty());
}

// A folder at the target path stays in place and stays empty. The problem mentions "folder", and
// no temporary file is left beside it.
TEST_F(SceneFilesTest, LeavesAFolderAtThePathAlone) {
    const fs::path path = folder_ / "cavity.json";
    fs::create_directory(path);
    std::string problem;
    EXPECT_FALSE(WriteSceneFile(path.string(), DefaultScene(), problem));
    EXPECT_NE(problem.find("folder"), std::string::npos) << problem;
    EXPECT_EQ(Names(), std::vector<std::string>{"cavity.json"}); // nothing left beside it
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
}

TEST_F(SceneFilesTest, RefusesFilesItCannotRead) {
    const fs::path missing = folder_ / "missing.json";
    const fs::path large = folder_ / "large.json";
    std::ofstream(large).close();
    // One byte over kLargestScene is refused by size, before its contents are read.
    fs::resize_file(large, kLargestScene + 1);
    const fs::path atLimit = folder_ / "at_limit.json";
    std::ofstream(atLimit).close();
    // Exactly kLargestScene bytes passes the size check, so the limit is inclusive.
    fs::resize_file(atLimit, kLargestScene);

    // The three cases are a missing path, a file over the size limit, and a folder. Each gives one
    // input problem whose message quotes the path.
    for (const auto& [path, fragment] :
         {std::pair{missing, "No such file"}, std::pair{large, "larger than 67108864 bytes"},
          std::pair{folder_, "cannot read"}}) {
        const SceneReading reading = ReadSceneFile(path.string());
        EXPECT_EQ(ExitStatus(reading.problems), 2) << path;
        ASSERT_EQ(reading.problems.size(), 1u) << JoinedMessages(reading.problems);
        EXPECT_NE(reading.problems[0].message.find("\"" + path.string() + "\""), std::string::npos)
            << reading.problems[0].message;
        EXPECT_NE(reading.problems[0].message.find(fragment), std::string::npos)
            << reading.problems[0].message;
    }
    // At the limit the file is read (and refused as text: it is all zero bytes).
    const SceneReading reading = ReadSceneFile(atLimit.string());
    // Past the size check, the zero bytes fail as JSON, which shows the file was read.
    ASSERT_EQ(reading.problems.size(), 1u) << JoinedMessages(reading.problems);
    EXPECT_NE(reading.problems[0].message.find("not JSON"), std::string::npos)
        << reading.problems[0].message;
}

// ---------------------------------------------------------------------------------------------
// Numbers by path

TEST(ScenePathsTest, ListsEveryNumberInTheFileOrder) {
    // Paths follow the file's key order and include defaulted numbers that kDefaultText omits
    // (wall.diffuse, lamps.0.transmission). Names such as unit, shape, emission and model are not
    // listed.
    const std::vector<std::string> expected = {
        "height",        "caps.reflectance",     "wall.a",    "wall.b",    "wall.reflectance",
        "wall.diffuse",  "aperture.x",           "lamps.0.x", "lamps.0.y", "lamps.0.radius",
        "lamps.0.power", "lamps.0.transmission", "rods.0.x",  "rods.0.y",  "rods.0.radius",
        "rods.0.index",  "rods.0.absorption"};
    EXPECT_EQ(SceneNumberPaths(DefaultScene()), expected);

    // In a polygon, the points follow height and caps.reflectance at index 2, each vertex giving
    // its x (0) then its y (1). No axes and no aperture appear.
    const std::vector<std::string> polygon = SceneNumberPaths(PolygonScene());
    EXPECT_EQ(std::vector<std::string>(polygon.begin() + 2, polygon.begin() + 5),
              (std::vector<std::string>{"wall.points.0.0", "wall.points.0.1", "wall.points.1.0"}));
    EXPECT_EQ(std::count(polygon.begin(), polygon.end(), "wall.a"), 0);
    EXPECT_EQ(std::count(polygon.begin(), polygon.end(), "aperture.x"), 0);

    // With tubes, the last tube's six numbers end the list, in the order their keys are written.
    const std::vector<std::string> full = SceneNumberPaths(FullScene());
    EXPECT_EQ(std::vector<std::string>(full.end() - 6, full.end()),
              (std::vector<std::string>{"tubes.1.inner", "tubes.1.outer", "tubes.1.glass_index",
                                        "tubes.1.glass_absorption", "tubes.1.fill_index",
                                        "tubes.1.fill_absorption"}));
}

// SceneNumber gives the address of the member itself, so callers edit the scene through it.
// Absorption paths lead to the grey member and transmission to number.
TEST(ScenePathsTest, EachPathIsItsMember) {
    Scene scene = FullScene();
    Scene polygon = PolygonScene();
    std::string problem;
    EXPECT_EQ(SceneNumber(scene, "height", problem), &scene.height);
    EXPECT_EQ(SceneNumber(scene, "caps.reflectance", problem), &scene.capsReflectance);
    EXPECT_EQ(SceneNumber(scene, "wall.b", problem), &scene.wall.b);
    EXPECT_EQ(SceneNumber(scene, "wall.diffuse", problem), &scene.wall.diffuse);
    EXPECT_EQ(SceneNumber(scene, "aperture.x", problem), &*scene.apertureX);
    EXPECT_EQ(SceneNumber(scene, "lamps.1.transmission", problem),
              &scene.lamps[1].transmission.number);
    EXPECT_EQ(SceneNumber(scene, "rods.1.absorption", problem), &scene.rods[1].absorption.grey);
    EXPECT_EQ(SceneNumber(scene, "tubes.0.glass_absorption", problem),
              &scene.tubes[0].glassAbsorption.grey);
    EXPECT_EQ(SceneNumber(scene, "tubes.1.fill_index", problem), &scene.tubes[1].fillIndex);
    EXPECT_EQ(SceneNumber(polygon, "wall.points.3.0", problem), &polygon.wall.points[3].x);
    EXPECT_EQ(SceneNumber(polygon, "wall.points.3.1", problem), &polygon.wall.points[3].y);

    // Every listed path leads to a number, each to another one.
    std::vector<const double*> numbers;
    for (const std::string& path : SceneNumberPaths(scene)) {
        const double* number = SceneNumber(scene, path, problem);
        ASSERT_NE(number, nullptr) << path << ": " << problem;
        // No two listed paths may reach the same double; otherwise editing one path would change
        // another.
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), number), 0) << path;
        numbers.push_back(number);
    }
}

struct PathCase {
    const char* path;
    const char* message;
};

class PathRefusalTest : public testing::TestWithParam<PathCase> {};

// This scene has a five-point polygon wall, no aperture, one lamp, one rod and no tubes, so each
// refusal below has a real cause. The problem text must match exactly, in the form "no number at
// <path>: <reason>".
TEST_P(PathRefusalTest, NamesWhyThereIsNoNumber) {
    Scene scene = DefaultScene();
    scene.wall = PolygonScene().wall;
    scene.apertureX.reset();
    std::string problem;
    EXPECT_EQ(SceneNumber(scene, GetParam().path, problem), nullptr);
    EXPECT_EQ(problem, GetParam().message);
}

// Indices must be plain decimal: a leading zero or a sign is refused. The empty path is refused
// too, and so is any path that stops at an object, an array or a name, or runs past a number.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathRefusalTest,
    testing::Values(
        PathCase{"lamps.3.x", "no number at lamps.3.x: the scene has 1 lamp"},
        PathCase{"tubes.0.inner", "no number at tubes.0.inner: the scene has no tubes"},
        PathCase{"aperture.x", "no number at aperture.x: the scene has no aperture"},
        PathCase{"wall.a", "no number at wall.a: wall with shape \"polygon\" has no \"a\""},
        PathCase{"wall.points.5.0", "no number at wall.points.5.0: the wall has 5 points"},
        PathCase{"wall.points.1.2",
                 "no number at wall.points.1.2: a point's coordinates are 0 (x) and 1 (y)"},
        PathCase{"wall.points.1", "no number at wall.points.1: wall.points takes a vertex and a "
                                  "coordinate, as in wall.points.0.1"},
        PathCase{"lamps.0.emission",
                 "no number at lamps.0.emission: lamps.0.emission is a name, not a number"},
        PathCase{"unit", "no number at unit: unit is a name, not a number"},
        PathCase{"lamps.0", "no number at lamps.0: lamps.0 is an object; its numbers are x, y, "
                            "radius, power and transmission"},
        PathCase{"lamps", "no number at lamps: lamps is an array; a path names one lamp and its "
                          "key, as in lamps.0.x"},
        PathCase{"lamps.00.x", "no number at lamps.00.x: \"00\" is not an index of lamps"},
        PathCase{"rods.-1.x", "no number at rods.-1.x: \"-1\" is not an index of rods"},
        PathCase{"height.x", "no number at height.x: height is a number, with no parts"},
        PathCase{"rods.0.colour", "no number at rods.0.colour: rods.0 has no key \"colour\""},
        PathCase{"colour", "no number at colour: the scene has no key \"colour\""},
        PathCase{"", "no number at : the path is empty"}));

} // namespace
