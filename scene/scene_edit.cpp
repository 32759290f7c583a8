#include "scene/scene_edit.h"

#include "numbers/text_number.h"
#include "scene/polygon_check.h"
#include "scene/wall.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

namespace {

constexpr int kOutlineSamples = 1440;
constexpr std::size_t kPolygonPoints = 72;

} // namespace

std::vector<Point2> WallFoci(const WallSpec& wall) {
    const double c = std::sqrt(std::max(0.0, wall.a * wall.a - wall.b * wall.b));
    switch (wall.shape) {
    case WallShape::Ellipse:
        return {{c, 0}, {-c, 0}};
    case WallShape::DoubleEllipse:
        return {{0, 0}, {2 * c, 0}, {-2 * c, 0}};
    case WallShape::Oval:
        return {{wall.a - wall.b, 0}, {wall.b - wall.a, 0}};
    default:
        return {};
    }
}

std::vector<Point2> WallOutline(const WallSpec& wall) {
    if (wall.shape == WallShape::Polygon) {
        return wall.points;
    }
    std::vector<Point2> points;
    // the sizes the scene's check takes: an oval or double ellipse with b above a has no
    // exits from the origin (they are not numbers)
    if (!(wall.b > 0) || !(wall.a >= wall.b) || !std::isfinite(wall.a)) {
        return points;
    }
    std::unique_ptr<Wall> shape;
    if (wall.shape != WallShape::Ellipse) {
        shape = MakeWall(wall);
    }
    for (int i = 0; i < kOutlineSamples; ++i) {
        const double t = 2 * std::numbers::pi * i / kOutlineSamples;
        if (!shape) {
            points.push_back({wall.a * std::cos(t), wall.b * std::sin(t)});
        } else {
            const double d = shape->Exit(0, 0, std::cos(t), std::sin(t));
            if (!std::isfinite(d)) {
                return {}; // sizes whose exits are not numbers: no outline
            }
            points.push_back({d * std::cos(t), d * std::sin(t)});
        }
    }
    return points;
}

void SetWallShape(Scene& scene, WallShape shape) {
    WallSpec& wall = scene.wall;
    if (shape == wall.shape) {
        return;
    }
    if (shape == WallShape::Polygon) {
        const std::vector<Point2> outline = WallOutline(wall);
        const std::size_t step = std::max<std::size_t>(1, outline.size() / kPolygonPoints);
        wall.points.clear();
        for (std::size_t i = 0; i < outline.size(); i += step) {
            wall.points.push_back(outline[i]);
        }
    } else if (wall.shape == WallShape::Polygon) {
        double x = 0;
        double y = 0;
        for (const Point2& p : wall.points) {
            x = std::max(x, std::fabs(p.x));
            y = std::max(y, std::fabs(p.y));
        }
        wall.a = std::max(x, y);
        wall.b = std::min(x, y);
    }
    wall.shape = shape;
}

Point2 SnapToFoci(const WallSpec& wall, Point2 p, double reach) {
    Point2 best = p;
    double nearest = reach;
    for (const Point2& f : WallFoci(wall)) {
        const double d = std::hypot(f.x - p.x, f.y - p.y);
        if (d <= nearest) {
            nearest = d;
            best = f;
        }
    }
    return best;
}

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last + 1 - first);
}

// The wall's smaller half-size (its a and b, or a polygon's extent).
double HalfSize(const WallSpec& wall) {
    if (wall.shape != WallShape::Polygon) {
        return std::max(std::min(wall.a, wall.b), 1e-9);
    }
    double x = 0;
    double y = 0;
    for (const Point2& p : wall.points) {
        x = std::max(x, std::fabs(p.x));
        y = std::max(y, std::fabs(p.y));
    }
    return std::max(std::min(x, y), 1e-9);
}

// The first focus no lamp or rod sits on, else the origin.
Point2 FreePlace(const Scene& scene) {
    for (const Point2& f : WallFoci(scene.wall)) {
        const auto taken = [&](double x, double y) { return x == f.x && y == f.y; };
        const bool lamp = std::any_of(scene.lamps.begin(), scene.lamps.end(),
                                      [&](const LampSpec& l) { return taken(l.x, l.y); });
        const bool rod = std::any_of(scene.rods.begin(), scene.rods.end(),
                                     [&](const RodSpec& r) { return taken(r.x, r.y); });
        if (!lamp && !rod) {
            return f;
        }
    }
    return {0, 0};
}

} // namespace

int AddLamp(Scene& scene) {
    LampSpec lamp;
    const Point2 p = FreePlace(scene);
    lamp.x = p.x;
    lamp.y = p.y;
    lamp.radius = HalfSize(scene.wall) / 5;
    scene.lamps.push_back(lamp);
    return static_cast<int>(scene.lamps.size()) - 1;
}

int AddRod(Scene& scene) {
    RodSpec rod;
    const Point2 p = FreePlace(scene);
    rod.x = p.x;
    rod.y = p.y;
    rod.radius = HalfSize(scene.wall) / 5;
    scene.rods.push_back(rod);
    return static_cast<int>(scene.rods.size()) - 1;
}

int AddTube(Scene& scene, BodyKind kind, int body) {
    const double radius =
        kind == BodyKind::Lamp ? scene.lamps.at(body).radius : scene.rods.at(body).radius;
    TubeSpec tube;
    tube.around = kind;
    tube.body = body;
    tube.inner = 1.15 * radius;
    tube.outer = 1.3 * radius;
    scene.tubes.push_back(tube);
    return static_cast<int>(scene.tubes.size()) - 1;
}

bool RemoveTube(Scene& scene, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= scene.tubes.size()) {
        return false;
    }
    scene.tubes.erase(scene.tubes.begin() + index);
    return true;
}

bool RemoveBody(Scene& scene, BodyKind kind, int index) {
    if (index < 0) {
        return false;
    }
    const auto i = static_cast<std::size_t>(index);
    const std::size_t count = kind == BodyKind::Lamp ? scene.lamps.size() : scene.rods.size();
    if (i >= count || count == 1) {
        return false;
    }
    if (kind == BodyKind::Lamp) {
        scene.lamps.erase(scene.lamps.begin() + index);
    } else {
        scene.rods.erase(scene.rods.begin() + index);
    }
    std::erase_if(scene.tubes,
                  [&](const TubeSpec& t) { return t.around == kind && t.body == index; });
    for (TubeSpec& t : scene.tubes) {
        if (t.around == kind && t.body > index) {
            --t.body;
        }
    }
    return true;
}

void MoveBody(Scene& scene, BodyKind kind, int index, Point2 p) {
    if (kind == BodyKind::Lamp) {
        scene.lamps.at(index).x = p.x;
        scene.lamps.at(index).y = p.y;
    } else {
        scene.rods.at(index).x = p.x;
        scene.rods.at(index).y = p.y;
    }
}

std::vector<std::string> ProblemsAt(const Problems& problems, std::string_view path) {
    // the body a path belongs to, as messages name it: "lamps.0.x" -> "lamp 0"
    std::string body;
    for (const auto& [plural, singular] :
         {std::pair{"lamps.", "lamp "}, std::pair{"rods.", "rod "}, std::pair{"tubes.", "tube "}}) {
        if (path.starts_with(plural)) {
            const std::string_view rest = path.substr(std::string_view(plural).size());
            body = singular + std::string(rest.substr(0, rest.find('.')));
        }
    }
    const auto names = [](const std::string& message, std::string_view word) {
        // a whole word: "rod 1" but not "rod 12"
        for (std::size_t at = message.find(word); at != std::string::npos;
             at = message.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            const bool before =
                at == 0 || !std::isalnum(static_cast<unsigned char>(message[at - 1]));
            const bool after = end == message.size() ||
                               !(std::isdigit(static_cast<unsigned char>(message[end])) ||
                                 (message[end] == '.' && end + 1 < message.size() &&
                                  std::isdigit(static_cast<unsigned char>(message[end + 1]))));
            if (before && after) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> found;
    for (const Problem& p : problems) {
        if (names(p.message, path) || (!body.empty() && names(p.message, body))) {
            found.push_back(p.message);
        }
    }
    return found;
}

std::optional<std::vector<Point2>> ReadPointsCsv(std::string_view text, std::string& problem) {
    std::vector<Point2> points;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const std::size_t comma = line.find(',');
        const std::optional<double> x =
            comma == std::string::npos ? std::nullopt : TextToFloat(Trimmed(line.substr(0, comma)));
        const std::optional<double> y = comma == std::string::npos
                                            ? std::nullopt
                                            : TextToFloat(Trimmed(line.substr(comma + 1)));
        if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) {
            if (points.empty() && std::isalpha(static_cast<unsigned char>(line[first]))) {
                continue; // a header of words
            }
            problem =
                "line " + std::to_string(number) + ": \"" + line + "\" is not two numbers x,y";
            return std::nullopt;
        }
        points.push_back({*x, *y});
    }
    if (const Problems p = PolygonProblems(points, "points"); !p.empty()) {
        problem = p.front().message;
        return std::nullopt;
    }
    return points;
}
