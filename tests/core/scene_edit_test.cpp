// Editing a scene as the designer does: foci and snapping per wall shape, bodies added and
// removed with their tubes, problems put beside the field they name, and polygon points read
// from CSV (a polygon that is not simple refused with the reason).

#include "scene/scene_edit.h"
#include "scene/validate.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace testscene;

struct FociCase {
    WallShape shape;
    std::vector<Point2> foci;
};

class WallFociTest : public testing::TestWithParam<FociCase> {};

TEST_P(WallFociTest, EachShapeHasItsFoci) {
    WallSpec wall;
    wall.shape = GetParam().shape;
    wall.a = 5;
    wall.b = 4;
    const std::vector<Point2> foci = WallFoci(wall);
    ASSERT_EQ(foci.size(), GetParam().foci.size());
    for (std::size_t i = 0; i < foci.size(); ++i) {
        EXPECT_DOUBLE_EQ(foci[i].x, GetParam().foci[i].x);
        EXPECT_DOUBLE_EQ(foci[i].y, GetParam().foci[i].y);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WallFociTest,
                         testing::Values(FociCase{WallShape::Ellipse, {{3, 0}, {-3, 0}}},
                                         FociCase{WallShape::DoubleEllipse,
                                                  {{0, 0}, {6, 0}, {-6, 0}}},
                                         FociCase{WallShape::Oval, {{1, 0}, {-1, 0}}},
                                         FociCase{WallShape::Polygon, {}}));

TEST(SceneEditTest, SnapsOnlyWithinReach) {
    WallSpec wall;
    wall.a = 5;
    wall.b = 4;
    const Point2 near = SnapToFoci(wall, {2.8, 0.1}, 0.5);
    EXPECT_EQ(near.x, 3);
    EXPECT_EQ(near.y, 0);
    const Point2 far = SnapToFoci(wall, {2, 1}, 0.5);
    EXPECT_EQ(far.x, 2);
    EXPECT_EQ(far.y, 1);
}

TEST(SceneEditTest, RemovingABodyTakesItsTubesAndKeepsTheOthersOnTheirs) {
    Scene s = DefaultScene();
    const int lamp = AddLamp(s);
    EXPECT_EQ(lamp, 1);
    AddTube(s, BodyKind::Lamp, 0);
    AddTube(s, BodyKind::Lamp, 1);
    AddTube(s, BodyKind::Rod, 0);
    ASSERT_TRUE(RemoveBody(s, BodyKind::Lamp, 0));
    ASSERT_EQ(s.tubes.size(), 2u);
    EXPECT_EQ(s.tubes[0].around, BodyKind::Lamp);
    EXPECT_EQ(s.tubes[0].body, 0); // the old lamp 1's tube, renumbered
    EXPECT_EQ(s.tubes[1].around, BodyKind::Rod);
    // the last lamp and the last rod stay
    EXPECT_FALSE(RemoveBody(s, BodyKind::Lamp, 0));
    EXPECT_FALSE(RemoveBody(s, BodyKind::Rod, 0));
    EXPECT_FALSE(RemoveBody(s, BodyKind::Rod, 3));
    EXPECT_TRUE(RemoveTube(s, 1));
    EXPECT_FALSE(RemoveTube(s, 1));
}

TEST(SceneEditTest, ProblemsGoBesideTheFieldsTheyName) {
    Scene s = DefaultScene();
    MoveBody(s, BodyKind::Rod, AddRod(s), {4, 0}); // onto lamp 0
    const Problems overlap = ValidateScene(s);
    ASSERT_FALSE(overlap.empty());
    EXPECT_FALSE(ProblemsAt(overlap, "rods.1.x").empty());
    EXPECT_TRUE(ProblemsAt(overlap, "height").empty());
    Scene flat = DefaultScene();
    flat.wall.b = -1;
    const Problems range = ValidateScene(flat);
    EXPECT_FALSE(ProblemsAt(range, "wall.b").empty());
    EXPECT_TRUE(ProblemsAt(range, "wall.a").empty());
    // "rod 1" is not "rod 12"
    EXPECT_TRUE(ProblemsAt({{ProblemKind::Range, "rod 12 overlaps lamp 0"}}, "rods.1.x").empty());
}

TEST(SceneEditTest, ChangingTheWallsShapeKeepsItsSize) {
    Scene s = DefaultScene();
    SetWallShape(s, WallShape::Polygon);
    ASSERT_EQ(s.wall.shape, WallShape::Polygon);
    EXPECT_EQ(s.wall.points.size(), 72u);
    EXPECT_TRUE(ValidateScene(s).empty());
    for (const Point2& p : s.wall.points) { // on the ellipse it was
        EXPECT_NEAR(p.x * p.x / (kA * kA) + p.y * p.y / (kB * kB), 1, 1e-12);
    }
    SetWallShape(s, WallShape::Oval);
    EXPECT_DOUBLE_EQ(s.wall.a, kA);
    EXPECT_DOUBLE_EQ(s.wall.b, kB);
    EXPECT_TRUE(ValidateScene(s).empty());
}

struct BadWallCase {
    const char* name;
    WallShape shape;
    double a;
    double b;
};

class BadWallTest : public testing::TestWithParam<BadWallCase> {};

// A wall of sizes that make no wall has no outline, and as a polygon no points: never points
// that are not numbers, which would stay in the scene, unseen, when it becomes a conic again.
TEST_P(BadWallTest, HasNoOutlineAndBecomesAPolygonOfNoPoints) {
    Scene s = DefaultScene();
    s.wall.shape = GetParam().shape;
    s.wall.a = GetParam().a;
    s.wall.b = GetParam().b;
    EXPECT_TRUE(WallOutline(s.wall).empty());
    SetWallShape(s, WallShape::Polygon);
    EXPECT_TRUE(s.wall.points.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadWallTest,
    testing::Values(BadWallCase{"oval_b_above_a", WallShape::Oval, 20, 30},
                    BadWallCase{"double_ellipse_b_above_a", WallShape::DoubleEllipse, 20, 30},
                    BadWallCase{"ellipse_b_above_a", WallShape::Ellipse, 20, 30},
                    BadWallCase{"oval_b_zero", WallShape::Oval, 20, 0},
                    BadWallCase{"ellipse_a_nan", WallShape::Ellipse, std::nan(""), 10},
                    BadWallCase{"ellipse_b_infinite", WallShape::Ellipse, 20, INFINITY},
                    // sizes whose squares leave the doubles: the exits are not numbers
                    BadWallCase{"oval_too_small", WallShape::Oval, 2e-220, 2e-220},
                    BadWallCase{"double_ellipse_too_large", WallShape::DoubleEllipse, 6e264,
                                6e264}),
    [](const auto& info) { return std::string(info.param.name); });

struct CsvCase {
    const char* name;
    const char* text;
    std::size_t points; ///< 0: refused
    const char* reason; ///< a part of the refusal
};

class PointsCsvTest : public testing::TestWithParam<CsvCase> {};

TEST_P(PointsCsvTest, ReadsASimplePolygonOrSaysWhyNot) {
    std::string problem;
    const auto points = ReadPointsCsv(GetParam().text, problem);
    if (GetParam().points == 0) {
        EXPECT_FALSE(points);
        EXPECT_NE(problem.find(GetParam().reason), std::string::npos) << problem;
    } else {
        ASSERT_TRUE(points) << problem;
        EXPECT_EQ(points->size(), GetParam().points);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointsCsvTest,
    testing::Values(CsvCase{"square", "x,y\n0,0\n1,0\n1,1\n0,1\n", 4, ""},
                    CsvCase{"crlf_bom_comments", "\xEF\xBB\xBF# a wall\r\n0,0\r\n2,0\r\n1,2\r\n", 3,
                            ""},
                    CsvCase{"self_crossing", "0,0\n1,1\n1,0\n0,1\n", 0, "cross"},
                    CsvCase{"too_few", "0,0\n1,1\n", 0, "3"},
                    CsvCase{"not_numbers", "0,0\n1,a\n1,1\n", 0, "line 2"}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

} // namespace
