// A wall's profile for the workshop: the CSV reads back to the same vertices, the DXF holds one
// closed polyline of them with its unit (read here by a reader of its own, not the writer's
// library), and the SVG draws them with y up in real units.

#include "study/search_history.h"
#include "study/wall_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<Point2> kPoints = {{10.25, 0}, {0.1, 9.471}, {-10.71, 1e-7}, {-0.3, -9.0}};

// The group codes and values of a DXF text, pair by pair.
std::vector<std::pair<int, std::string>> DxfPairs(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code;
    std::string value;
    while (std::getline(file, code) && std::getline(file, value)) {
        const auto trim = [](std::string& s) {
            s.erase(0, s.find_first_not_of(" \r"));
            s.erase(s.find_last_not_of(" \r") + 1);
        };
        trim(code);
        trim(value);
        pairs.emplace_back(std::stoi(code), value);
    }
    return pairs;
}

TEST(WallProfileTest, CsvReadsBackToTheSameVertices) {
    const std::string text = ProfileCsv(kPoints, LengthUnit::Mm);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "# the wall's vertices in order, in mm");
    std::getline(lines, line);
    EXPECT_EQ(line, "x,y");
    std::vector<Point2> read;
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        read.push_back({std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
    }
    ASSERT_EQ(read.size(), kPoints.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].x, kPoints[i].x);
        EXPECT_EQ(read[i].y, kPoints[i].y);
    }
}

class WallProfileDxfTest : public testing::TestWithParam<std::pair<LengthUnit, int>> {};

TEST_P(WallProfileDxfTest, OneClosedPolylineOfTheVerticesInItsUnit) {
    const auto [unit, code] = GetParam();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("wall_profile_test_" + std::to_string(code) + ".dxf"))
                                 .string();
    ASSERT_TRUE(WriteProfileDxf(kPoints, unit, path));
    const auto pairs = DxfPairs(path);
    std::filesystem::remove(path);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.back(), std::make_pair(0, std::string("EOF")));

    int polylines = 0;
    int closedFlag = -1;
    int insUnits = -1;
    std::vector<Point2> vertices;
    std::string entity;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [c, value] = pairs[i];
        if (c == 9 && value == "$INSUNITS") {
            insUnits = std::stoi(pairs[i + 1].second);
        }
        if (c == 0) {
            entity = value;
            polylines += value == "POLYLINE" ? 1 : 0;
            if (value == "VERTEX") {
                vertices.emplace_back();
            }
        }
        if (entity == "POLYLINE" && c == 70) {
            closedFlag = std::stoi(value) & 1;
        }
        if (entity == "VERTEX" && c == 10) {
            vertices.back().x = std::stod(value);
        }
        if (entity == "VERTEX" && c == 20) {
            vertices.back().y = std::stod(value);
        }
    }
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(closedFlag, 1);
    EXPECT_EQ(insUnits, code);
    ASSERT_EQ(vertices.size(), kPoints.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_NEAR(vertices[i].x, kPoints[i].x, 1e-6 * (1 + std::fabs(kPoints[i].x)));
        EXPECT_NEAR(vertices[i].y, kPoints[i].y, 1e-6 * (1 + std::fabs(kPoints[i].y)));
    }
}

INSTANTIATE_TEST_SUITE_P(Units, WallProfileDxfTest,
                         testing::Values(std::pair{LengthUnit::In, 1}, std::pair{LengthUnit::Mm, 4},
                                         std::pair{LengthUnit::Cm, 5},
                                         std::pair{LengthUnit::M, 6}));

TEST(WallProfileTest, DxfToAFolderThatIsNotThereFails) {
    EXPECT_FALSE(WriteProfileDxf(kPoints, LengthUnit::Mm, "/nonexistent-folder/profile.dxf"));
}

TEST(WallProfileTest, SvgDrawsTheVerticesWithYUpInRealUnits) {
    const std::string mm = ProfileSvg(kPoints, LengthUnit::Mm);
    EXPECT_NE(mm.find("width=\""), std::string::npos);
    EXPECT_NE(mm.find("mm\" height=\""), std::string::npos);
    EXPECT_NE(mm.find("d=\"M10.25,-0 L0.1,-9.471 L-10.71,-1e-07 L-0.3,9 Z\""), std::string::npos)
        << mm;
    // a metre scene is drawn in mm, 1000 to the unit
    const std::string m = ProfileSvg({{0, 0}, {1, 0}, {0, 1}}, LengthUnit::M);
    EXPECT_NE(m.find("width=\"1040mm\""), std::string::npos) << m;
}

TEST(SearchHistoryTest, BestSoFarSkipsBrokenDesignsAndFollowsTheDirection) {
    const std::vector<std::optional<double>> figures = {std::nullopt, 0.3, 0.2, std::nullopt, 0.5};
    const std::vector<HistoryRow> up = SearchHistory(figures, true);
    const std::vector<HistoryRow> down = SearchHistory(figures, false);
    ASSERT_EQ(up.size(), 5u);
    EXPECT_FALSE(up[0].best);
    EXPECT_EQ(up[2].best, 0.3);
    EXPECT_EQ(up[4].best, 0.5);
    EXPECT_EQ(down[2].best, 0.2);
    EXPECT_EQ(down[4].best, 0.2);
    EXPECT_EQ(HistoryCsv({{"ellipse", up}}, "rod"),
              "search,evaluation,rod,best\nellipse,1,,\nellipse,2,0.3,0.3\nellipse,3,0.2,0.3\n"
              "ellipse,4,,0.3\nellipse,5,0.5,0.5\n");
}

} // namespace
