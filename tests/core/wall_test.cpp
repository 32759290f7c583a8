// The wall shapes: every shape through one table of checks at every scale 2^k, k = -40...40,
// then the closed forms and the fixtures of each shape's own faults.
//
// Tolerances are shares of the scale s = 2^k (the unscaled shapes are about 10 across). Every
// quantity here is exact up to rounding of order 1e-15 of the size; 1e-9 leaves room for the
// conditioning of near-grazing rays and is still far below what a geometric fault does (a
// missed facet, the wrong root, the wrong arc move a point by a visible share of the size).
#include "scene/wall.h"
#include "scene/walls/double_ellipse_wall.h"
#include "scene/walls/ellipse_foot.h"
#include "scene/walls/ellipse_wall.h"
#include "scene/walls/exit_table.h"
#include "scene/walls/facet_grid.h"
#include "scene/walls/facets.h"
#include "scene/walls/oval_wall.h"
#include "scene/walls/polygon_outline.h"
#include "scene/walls/polygon_wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using std::numbers::pi;

// The default cavity's semi-axes.
constexpr double kA = 10.71;
constexpr double kB = 9.471;

// A point computed on the wall lies this near it, as a share of the scale.
constexpr double kNear = 1e-9;

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// ---------------------------------------------------------------------------------------------
// The shapes

WallSpec Conic(WallShape shape, double a, double b) {
    WallSpec form;
    form.shape = shape;
    form.a = a;
    form.b = b;
    return form;
}

WallSpec Polygon(std::vector<Point2> points) {
    WallSpec form;
    form.shape = WallShape::Polygon;
    form.points = std::move(points);
    return form;
}

// n vertices on the ellipse (a, b) at equal steps of the parameter, clockwise, the first one
// repeated at the end.
std::vector<Point2> InscribedPoints(double a, double b, int n) {
    std::vector<Point2> points;
    for (int i = 0; i < n; ++i) {
        const double t = -2 * pi * i / n;
        points.push_back({a * std::cos(t), b * std::sin(t)});
    }
    points.push_back(points.front());
    return points;
}

// A plus sign of unequal arms, counter-clockwise: four reflex corners (+-2, +-2) and a vertex
// on the straight run of three sides.
std::vector<Point2> PlusPoints() {
    return {{2, -7}, {2, -2}, {9, -2}, {9, 0},   {9, 2},   {5, 2},   {2, 2}, {2, 6},
            {-2, 6}, {-2, 2}, {-8, 2}, {-8, -2}, {-2, -2}, {-2, -7}, {0, -7}};
}

// The same, clockwise and closed by repeating the first vertex.
std::vector<Point2> PlusPointsClockwise() {
    std::vector<Point2> points = PlusPoints();
    std::reverse(points.begin(), points.end());
    points.push_back(points.front());
    return points;
}

// A star of `spikes` spikes between radii 10 and 6, counter-clockwise: an outline that a line
// crosses many times, which the polygon's exit search walks along its grid.
std::vector<Point2> StarPoints(int spikes) {
    std::vector<Point2> points;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double t = pi * i / spikes;
        const double r = i % 2 == 0 ? 10 : 6;
        points.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return points;
}

WallSpec Scaled(WallSpec form, double s) {
    form.a *= s;
    form.b *= s;
    for (Point2& p : form.points) {
        p = {p.x * s, p.y * s};
    }
    return form;
}

// The point a share u in [0, 1) of the way round the closed polyline `points`.
Point2 AlongPolyline(const std::vector<Point2>& points, double u) {
    std::vector<Point2> ring = points;
    if (!(ring.back() == ring.front())) {
        ring.push_back(ring.front());
    }
    double total = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        total += Length(ring[i + 1].x - ring[i].x, ring[i + 1].y - ring[i].y);
    }
    double left = u * total;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const double len = Length(ring[i + 1].x - ring[i].x, ring[i + 1].y - ring[i].y);
        if (left <= len) {
            const double f = left / len;
            return {ring[i].x + f * (ring[i + 1].x - ring[i].x),
                    ring[i].y + f * (ring[i + 1].y - ring[i].y)};
        }
        left -= len;
    }
    return ring.front();
}

// A point of the boundary of the region, or of a convex piece of it that holds the origin; every
// shape here is star-shaped about the origin, so lambda times it, 0 <= lambda < 1, is inside.
Point2 OnBoundary(const WallSpec& form, double u) {
    const double a = form.a;
    const double b = form.b;
    switch (form.shape) {
    case WallShape::Ellipse:
        return {a * std::cos(2 * pi * u), b * std::sin(2 * pi * u)};
    case WallShape::Oval: {
        // the two sides and the two half circles, by length
        const double h = a - b;
        double left = u * (4 * h + 2 * pi * b);
        if (left < 2 * h) {
            return {h - left, b};
        }
        left -= 2 * h;
        if (left < pi * b) {
            const double t = pi / 2 + left / b;
            return {-h + b * std::cos(t), b * std::sin(t)};
        }
        left -= pi * b;
        if (left < 2 * h) {
            return {-h + left, -b};
        }
        left -= 2 * h;
        const double t = -pi / 2 + left / b;
        return {h + b * std::cos(t), b * std::sin(t)};
    }
    case WallShape::DoubleEllipse: {
        // a point of either whole ellipse: each is convex and holds the origin
        const double c = std::sqrt((a - b) * (a + b));
        const double t = 4 * pi * u;
        return {(u < 0.5 ? c : -c) + a * std::cos(t), b * std::sin(t)};
    }
    case WallShape::Polygon:
        return AlongPolyline(form.points, u);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Independent distances to the wall

// The distance from p to the points c + (a cos t, b sin t), t in [t0, t1]: every local minimum
// of a dense sampling refined by golden section, then by Newton's steps on the distance's
// derivative, so the distance is good to rounding even for points very near the arc.
double ArcDistance(double c, double a, double b, double t0, double t1, Point2 p) {
    const auto f = [&](double t) {
        const double dx = c + a * std::cos(t) - p.x;
        const double dy = b * std::sin(t) - p.y;
        return dx * dx + dy * dy;
    };
    constexpr int kSamples = 1024;
    std::vector<double> ts(kSamples + 1);
    std::vector<double> fs(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i) {
        ts[i] = t0 + (t1 - t0) * i / kSamples;
        fs[i] = f(ts[i]);
    }
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kSamples; ++i) {
        if ((i > 0 && fs[i - 1] < fs[i]) || (i < kSamples && fs[i + 1] < fs[i])) {
            continue;
        }
        double lo = ts[std::max(i - 1, 0)];
        double hi = ts[std::min(i + 1, kSamples)];
        const double gr = (std::sqrt(5.0) - 1) / 2;
        for (int k = 0; k < 100; ++k) {
            const double m1 = hi - gr * (hi - lo);
            const double m2 = lo + gr * (hi - lo);
            if (f(m1) < f(m2)) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        double t = 0.5 * (lo + hi);
        best = std::min(best, f(t));
        for (int k = 0; k < 6; ++k) {
            const double ex = c + a * std::cos(t) - p.x;
            const double ey = b * std::sin(t) - p.y;
            const double g = -ex * a * std::sin(t) + ey * b * std::cos(t);
            const double g1 = a * a * std::sin(t) * std::sin(t) - ex * a * std::cos(t) +
                              b * b * std::cos(t) * std::cos(t) - ey * b * std::sin(t);
            if (!(g1 > 0)) {
                break;
            }
            t = std::clamp(t - g / g1, t0, t1);
            best = std::min(best, f(t));
        }
    }
    return std::sqrt(best);
}

double SegmentDistance(Point2 p, Point2 a, Point2 b) {
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    if (ex == 0 && ey == 0) {
        return Length(p.x - a.x, p.y - a.y);
    }
    const double f =
        std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    return Length(p.x - (a.x + f * ex), p.y - (a.y + f * ey));
}

// The distance from p to the wall of `form`, found without the wall's code.
double OracleClearance(const WallSpec& form, Point2 p) {
    const double a = form.a;
    const double b = form.b;
    switch (form.shape) {
    case WallShape::Ellipse:
        return ArcDistance(0, a, b, -pi, pi, p);
    case WallShape::Oval: {
        const double h = a - b;
        double d =
            std::min(SegmentDistance(p, {-h, b}, {h, b}), SegmentDistance(p, {-h, -b}, {h, -b}));
        // each half circle, where the ray from its centre through p meets it
        if (p.x - h >= 0) {
            d = std::min(d, std::abs(Length(p.x - h, p.y) - b));
        }
        if (p.x + h <= 0) {
            d = std::min(d, std::abs(Length(p.x + h, p.y) - b));
        }
        return d;
    }
    case WallShape::DoubleEllipse: {
        const double c = std::sqrt((a - b) * (a + b));
        const double right = std::acos(-c / a); // the right ellipse's arc: |t| <= right
        const double left = std::acos(c / a);   // the left one's: left <= t <= 2 pi - left
        return std::min(ArcDistance(c, a, b, -right, right, p),
                        ArcDistance(-c, a, b, left, 2 * pi - left, p));
    }
    case WallShape::Polygon: {
        double d = std::numeric_limits<double>::infinity();
        const std::vector<Point2>& v = form.points;
        for (std::size_t i = 0; i < v.size(); ++i) {
            d = std::min(d, SegmentDistance(p, v[i], v[(i + 1) % v.size()]));
        }
        return d;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Random rays, the same at every scale

// How far in towards the wall from the origin: half the time anywhere, half the time within
// 1e-1 to 1e-7 of the wall.
double Depth(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    if (unit(rng) < 0.5) {
        return unit(rng);
    }
    return 1 - std::pow(10.0, -1 - 6 * unit(rng));
}

struct Ray {
    Point2 p;
    double dx;
    double dy;
};

// A point inside the unscaled `form` and a direction of length 0.5 to 2.
Ray RandomRay(const WallSpec& form, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const Point2 q = OnBoundary(form, unit(rng));
    const double depth = Depth(rng);
    const double angle = 2 * pi * unit(rng);
    const double len = 0.5 + 1.5 * unit(rng);
    return {{depth * q.x, depth * q.y}, len * std::cos(angle), len * std::sin(angle)};
}

Ray ScaledRay(const Ray& ray, double s) {
    return {{ray.p.x * s, ray.p.y * s}, ray.dx, ray.dy};
}

// ---------------------------------------------------------------------------------------------
// The table: every shape at every scale

struct ShapeCase {
    const char* name;
    WallSpec form;
};

const std::vector<ShapeCase>& Shapes() {
    static const std::vector<ShapeCase> shapes = {
        {"ellipse", Conic(WallShape::Ellipse, kA, kB)},
        {"circle", Conic(WallShape::Ellipse, kB, kB)},
        {"oval", Conic(WallShape::Oval, kA, kB)},
        {"oval_circle", Conic(WallShape::Oval, kB, kB)},
        {"double_ellipse", Conic(WallShape::DoubleEllipse, kA, kB)},
        {"double_ellipse_narrow", Conic(WallShape::DoubleEllipse, kA, 0.4 * kA)},
        {"double_ellipse_circle", Conic(WallShape::DoubleEllipse, kB, kB)},
        {"plus_polygon", Polygon(PlusPointsClockwise())},
        {"star_polygon", Polygon(StarPoints(256))},
        {"polygon_4096", Polygon(InscribedPoints(kA, kB, 4096))},
    };
    return shapes;
}

class WallAtScale : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    const ShapeCase& Shape() const { return Shapes()[std::get<0>(GetParam())]; }
    int Power() const { return std::get<1>(GetParam()); }
    double S() const { return std::ldexp(1.0, Power()); }
    WallSpec Form() const { return Scaled(Shape().form, S()); }
    // the same seed at every scale: the same rays, scaled
    std::mt19937_64 Rng() const { return std::mt19937_64(20240611u + std::get<0>(GetParam())); }
};

TEST_P(WallAtScale, InsidePointsAreContained) {
    const auto wall = MakeWall(Form());
    std::mt19937_64 rng = Rng();
    EXPECT_TRUE(wall->Contains(0, 0));
    for (int i = 0; i < 200; ++i) {
        const Point2 p = ScaledRay(RandomRay(Shape().form, rng), S()).p;
        ASSERT_TRUE(wall->Contains(p.x, p.y)) << p.x << ", " << p.y;
    }
}

// From any inside point the ray leaves on the wall, inside up to there, the normal there unit
// and outward.
TEST_P(WallAtScale, ExitsOnTheWallWithOutwardNormal) {
    const auto wall = MakeWall(Form());
    const double s = S();
    std::mt19937_64 rng = Rng();
    for (int i = 0; i < 200; ++i) {
        const Ray ray = ScaledRay(RandomRay(Shape().form, rng), s);
        SCOPED_TRACE(::testing::Message() << "ray " << i);
        const double t = wall->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
        ASSERT_GT(t, 0);
        const Point2 q{ray.p.x + t * ray.dx, ray.p.y + t * ray.dy};
        EXPECT_LE(std::abs(wall->Clearance(q.x, q.y)), kNear * s);
        EXPECT_TRUE(wall->Contains(q.x, q.y)); // on the wall counts as inside
        const double before = t * (1 - 1e-6);
        EXPECT_TRUE(wall->Contains(ray.p.x + before * ray.dx, ray.p.y + before * ray.dy));

        const Point2 n = wall->Normal(q.x, q.y);
        EXPECT_NEAR(Length(n.x, n.y), 1, 1e-15);
        EXPECT_GE(ray.dx * n.x + ray.dy * n.y, 0);
        EXPECT_FALSE(wall->Contains(q.x + kNear * s * n.x, q.y + kNear * s * n.y));
    }
}

// Bouncing off the wall as off a mirror, each leg starts where the last ended, reaches another wall
// point and stays inside: the classic fault is a ray that meets its own surface again at its start.
TEST_P(WallAtScale, MirrorBouncesStayInside) {
    const auto wall = MakeWall(Form());
    const double s = S();
    std::mt19937_64 rng = Rng();
    for (int chain = 0; chain < 4; ++chain) {
        Ray ray = ScaledRay(RandomRay(Shape().form, rng), s);
        for (int leg = 0; leg < 300; ++leg) {
            SCOPED_TRACE(::testing::Message() << "chain " << chain << " leg " << leg);
            const double t = wall->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
            ASSERT_GT(t * Length(ray.dx, ray.dy), kNear * s);
            for (int j = 1; j < 8; ++j) {
                const double f = t * j / 8;
                ASSERT_TRUE(wall->Contains(ray.p.x + f * ray.dx, ray.p.y + f * ray.dy));
            }
            const Point2 q{ray.p.x + t * ray.dx, ray.p.y + t * ray.dy};
            ASSERT_LE(std::abs(wall->Clearance(q.x, q.y)), kNear * s);
            const Point2 n = wall->Normal(q.x, q.y);
            const double dn = ray.dx * n.x + ray.dy * n.y;
            ASSERT_GE(dn, 0);
            ray = {q, ray.dx - 2 * dn * n.x, ray.dy - 2 * dn * n.y};
        }
    }
}

TEST_P(WallAtScale, ClearanceMatchesAnIndependentDistance) {
    const WallSpec form = Form();
    const auto wall = MakeWall(form);
    const double s = S();
    std::mt19937_64 rng = Rng();
    for (int i = 0; i < 40; ++i) {
        const Point2 p = ScaledRay(RandomRay(Shape().form, rng), s).p;
        EXPECT_NEAR(wall->Clearance(p.x, p.y), OracleClearance(form, p), kNear * s)
            << p.x << ", " << p.y;
    }
}

// A scaled cavity gives the scaled answers, bit for bit: no query has a length of its own.
TEST_P(WallAtScale, ScalingChangesNoAnswer) {
    const auto unit = MakeWall(Shape().form);
    const auto wall = MakeWall(Form());
    const int k = Power();
    std::mt19937_64 rng = Rng();
    for (int i = 0; i < 100; ++i) {
        const Ray one = RandomRay(Shape().form, rng);
        const Ray ray = ScaledRay(one, S());
        const double t = unit->Exit(one.p.x, one.p.y, one.dx, one.dy);
        ASSERT_EQ(wall->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy), std::ldexp(t, k));
        const Point2 q{one.p.x + t * one.dx, one.p.y + t * one.dy};
        const Point2 n = unit->Normal(q.x, q.y);
        const Point2 ns = wall->Normal(std::ldexp(q.x, k), std::ldexp(q.y, k));
        EXPECT_EQ(ns.x, n.x);
        EXPECT_EQ(ns.y, n.y);
        EXPECT_EQ(wall->Clearance(ray.p.x, ray.p.y),
                  std::ldexp(unit->Clearance(one.p.x, one.p.y), k));
        const Point2 out{q.x + 1e-12 * n.x, q.y + 1e-12 * n.y};
        EXPECT_EQ(wall->Contains(std::ldexp(out.x, k), std::ldexp(out.y, k)),
                  unit->Contains(out.x, out.y));
    }
}

std::string ScaleName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    const int k = std::get<1>(info.param);
    return std::string(Shapes()[std::get<0>(info.param)].name) + "_2e" + (k < 0 ? "m" : "p") +
           std::to_string(std::abs(k));
}

INSTANTIATE_TEST_SUITE_P(AllShapes, WallAtScale,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Shapes().size())),
                                            ::testing::Range(-40, 41)),
                         ScaleName);

// ---------------------------------------------------------------------------------------------
// Closed forms

struct ExitRow {
    const char* name;
    WallSpec form;
    double x, y, dx, dy;
    double t;
};

TEST(WallExit, ClosedForms) {
    const double c = std::sqrt((kA - kB) * (kA + kB));
    const double k = kB * kB / kA;
    const WallSpec ellipse = Conic(WallShape::Ellipse, kA, kB);
    const WallSpec oval = Conic(WallShape::Oval, kA, kB);
    const WallSpec twin = Conic(WallShape::DoubleEllipse, kA, kB);
    const WallSpec plus = Polygon(PlusPointsClockwise());
    const ExitRow rows[] = {
        {"ellipse: centre along x", ellipse, 0, 0, 1, 0, kA},
        {"ellipse: centre along y, direction of length 2", ellipse, 0, 0, 0, 2, kB / 2},
        {"ellipse: centre along the diagonal", ellipse, 0, 0, 1, 1,
         kA * kB / std::sqrt(kA * kA + kB * kB)},
        {"ellipse: from the end of the major axis, inward", ellipse, kA, 0, -1, 0, 2 * kA},
        {"ellipse: from the end of the major axis, outward", ellipse, kA, 0, 1, 0, 0},
        {"oval: centre along x", oval, 0, 0, 1, 0, kA},
        {"oval: centre along y", oval, 0, 0, 0, -1, kB},
        {"oval: end circle's centre along the diagonal", oval, kA - kB, 0, 1, 1,
         kB / std::sqrt(2.0)},
        {"oval: from a side, inward", oval, 0.5, kB, 0, -1, 2 * kB},
        {"double ellipse: shared focus up, to the corner", twin, 0, 0, 0, 1, k},
        {"double ellipse: shared focus along -x, through the right into the left", twin, 0, 0, -1,
         0, kA + c},
        {"double ellipse: right centre along -x, to the left's far end", twin, c, 0, -1, 0,
         kA + 2 * c},
        {"double ellipse: right end along -x", twin, c + kA, 0, -1, 0, 2 * kA + 2 * c},
        {"plus: out of one arm, not on to the next", plus, 5, 0, -1, 1, 2},
    };
    for (const ExitRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto wall = MakeWall(row.form);
        EXPECT_NEAR(wall->Exit(row.x, row.y, row.dx, row.dy), row.t, 1e-14 * (1 + row.t));
    }
}

// The double ellipse leaves the union where it first leaves it: a ray across the notch above
// a corner leaves the right ellipse there, though it meets the left one later; below the
// corner it leaves the right ellipse inside the left one and goes on to the left's far side.
TEST(WallExit, DoubleEllipseNotch) {
    const double c = std::sqrt((kA - kB) * (kA + kB));
    const double k = kB * kB / kA;
    const auto wall = MakeWall(Conic(WallShape::DoubleEllipse, kA, kB));
    for (const double y : {0.0, 0.5 * k, 0.99 * k, 1.01 * k, 0.5 * (k + kB), 0.99 * kB}) {
        SCOPED_TRACE(y);
        const double half = kA * std::sqrt(1 - (y / kB) * (y / kB)); // half-chord at height y
        const double expected = y < k ? 2 * c + half : half;
        EXPECT_NEAR(wall->Exit(c, y, -1, 0), expected, 1e-13);
        EXPECT_NEAR(wall->Exit(-c, -y, 1, 0), expected, 1e-13);
    }
}

struct ClearanceRow {
    const char* name;
    WallSpec form;
    double x, y;
    double clearance;
};

TEST(WallClearance, ClosedForms) {
    const double c = std::sqrt((kA - kB) * (kA + kB));
    const double k = kB * kB / kA;
    const double cusp = c * c / kA; // the evolute's cusp on the major axis
    const auto onAxis = [&](double x) { return kB * std::sqrt(1 - (x / c) * (x / c)); };
    const WallSpec ellipse = Conic(WallShape::Ellipse, kA, kB);
    const WallSpec oval = Conic(WallShape::Oval, kA, kB);
    const WallSpec twin = Conic(WallShape::DoubleEllipse, kA, kB);
    const ClearanceRow rows[] = {
        {"ellipse: centre", ellipse, 0, 0, kB},
        {"ellipse: on the minor axis", ellipse, 0, -4, kB - 4},
        {"ellipse: major axis inside the cusp", ellipse, 0.5 * cusp, 0, onAxis(0.5 * cusp)},
        {"ellipse: major axis past the cusp", ellipse, -(cusp + 1), 0, kA - cusp - 1},
        {"ellipse: on the wall", ellipse, kA, 0, 0},
        {"circle: anywhere", Conic(WallShape::Ellipse, 3, 3), 1.2, -1.6, 1},
        {"oval: centre", oval, 0, 0, kB},
        {"oval: between the ends", oval, 1, 2, kB - 2},
        {"oval: end circle", oval, kA - kB + 3, 4, kB - 5},
        {"double ellipse: shared focus, nearest the corners", twin, 0, 0, k},
        {"double ellipse: under a corner", twin, 0, 0.75 * k, 0.25 * k},
        {"double ellipse: right centre", twin, c, 0, kB},
        {"double ellipse: far on the axis", twin, -(c + kA - 1), 0, 1},
        {"plus: centre, nearest the reflex corners", Polygon(PlusPointsClockwise()), 0, 0,
         2 * std::sqrt(2.0)},
        {"plus: in an arm", Polygon(PlusPointsClockwise()), 6, 0.5, 1.5},
    };
    for (const ClearanceRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(MakeWall(row.form)->Clearance(row.x, row.y), row.clearance, 1e-13);
    }
}

// ---------------------------------------------------------------------------------------------
// Normals: the focal property of the ellipse

// A ray from one focus reflects through the other: the normal's direction, not only its
// length and side. The double ellipse's shared focus is a focus of both.
TEST(WallNormal, RaysFromAFocusReflectThroughTheOther) {
    const double c = std::sqrt((kA - kB) * (kA + kB));
    struct Row {
        const char* name;
        WallShape shape;
        Point2 from;
    };
    const Row rows[] = {{"ellipse, left focus", WallShape::Ellipse, {-c, 0}},
                        {"ellipse, right focus", WallShape::Ellipse, {c, 0}},
                        {"double ellipse, shared focus", WallShape::DoubleEllipse, {0, 0}}};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> angle(0, 2 * pi);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto wall = MakeWall(Conic(row.shape, kA, kB));
        for (int i = 0; i < 100; ++i) {
            const double th = angle(rng);
            const double dx = std::cos(th);
            const double dy = std::sin(th);
            const double t = wall->Exit(row.from.x, row.from.y, dx, dy);
            const Point2 q{row.from.x + t * dx, row.from.y + t * dy};
            const Point2 n = wall->Normal(q.x, q.y);
            const double dn = dx * n.x + dy * n.y;
            const double rx = dx - 2 * dn * n.x;
            const double ry = dy - 2 * dn * n.y;
            // the other focus: the ellipse's mirror one; the double ellipse's on q's side
            const Point2 to = row.shape == WallShape::Ellipse
                                  ? Point2{-row.from.x, 0}
                                  : Point2{q.x >= 0 ? 2 * c : -2 * c, 0};
            const double miss = rx * (to.y - q.y) - ry * (to.x - q.x); // |r| = 1: a distance
            EXPECT_NEAR(miss, 0, 1e-12);
            EXPECT_GT(rx * (to.x - q.x) + ry * (to.y - q.y), 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The polygon

// The 4,096-facet polygon inscribed in the ellipse leaves where the ellipse does, to within
// its sagitta along the ray: 0 <= (t_ellipse - t_polygon)|d| <= sagitta / cos(incidence).
TEST(PolygonWall, InscribedPolygonAgreesWithItsEllipse) {
    constexpr int kFacets = 4096;
    const std::vector<Point2> points = InscribedPoints(kA, kB, kFacets);
    double sagitta = 0;
    for (int i = 0; i < kFacets; ++i) {
        const double mid = -2 * pi * (i + 0.5) / kFacets;
        const Point2 m{kA * std::cos(mid), kB * std::sin(mid)};
        const Point2 a = points[i];
        const Point2 b = points[i + 1];
        const double len = Length(b.x - a.x, b.y - a.y);
        sagitta = std::max(sagitta,
                           std::abs((b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x)) / len);
    }
    for (const int k : {-40, -17, 0, 23, 40}) {
        SCOPED_TRACE(k);
        const double s = std::ldexp(1.0, k);
        const auto polygon = MakeWall(Scaled(Polygon(points), s));
        const auto ellipse = MakeWall(Scaled(Conic(WallShape::Ellipse, kA, kB), s));
        std::mt19937_64 rng(11);
        for (int i = 0; i < 2000; ++i) {
            const Ray ray = ScaledRay(RandomRay(Polygon(points), rng), s);
            const double len = Length(ray.dx, ray.dy);
            const double tp = polygon->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
            const double te = ellipse->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
            const Point2 q{ray.p.x + tp * ray.dx, ray.p.y + tp * ray.dy};
            const Point2 n = polygon->Normal(q.x, q.y);
            const double cosine = (ray.dx * n.x + ray.dy * n.y) / len;
            const double gap = (te - tp) * len;
            EXPECT_GE(gap, -1e-12 * s);
            EXPECT_LE(gap, sagitta * s / cosine + 1e-12 * s);
            EXPECT_LE(ellipse->Clearance(q.x, q.y), sagitta * s * (1 + 1e-9));
        }
    }
}

// The first facet the ray leaves through, found by testing every facet: where p + t d meets
// a + u (b - a) with u in [0, 1], t >= 0 and cross(d, b - a) > 0.
double FirstOutwardCrossing(const std::vector<Point2>& ccw, const Ray& ray) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < ccw.size(); ++i) {
        const Point2 a = ccw[i];
        const Point2 b = ccw[(i + 1) % ccw.size()];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double denom = ray.dx * ey - ray.dy * ex;
        if (!(denom > 0)) {
            continue;
        }
        const double wx = a.x - ray.p.x;
        const double wy = a.y - ray.p.y;
        const double t = (wx * ey - wy * ex) / denom;
        const double u = (wx * ray.dy - wy * ray.dx) / denom;
        if (t >= 0 && u >= 0 && u <= 1) {
            best = std::min(best, t);
        }
    }
    return best;
}

// Both exit searches, the table of lines and the walk along the grid, find the first facet
// crossed outwards among all of them.
TEST(PolygonWall, ExitSearchesFindTheFirstOutwardCrossing) {
    const std::vector<std::vector<Point2>> outlines = {PlusPoints(), InscribedPoints(kA, kB, 4096),
                                                       StarPoints(256), StarPoints(7)};
    for (const std::vector<Point2>& points : outlines) {
        SCOPED_TRACE(points.size());
        const std::vector<Point2> ccw = walls::CounterClockwiseOutline(points);
        const walls::Facets facets = walls::MakeFacets(ccw);
        const walls::FacetGrid grid(facets);
        const walls::ExitTable table(facets);
        const auto wall = MakeWall(Polygon(points));
        std::mt19937_64 rng(17);
        int filed = 0;
        for (int i = 0; i < 2000; ++i) {
            const Ray ray = RandomRay(Polygon(points), rng);
            const double t = FirstOutwardCrossing(ccw, ray);
            const double scale = t + 20 / Length(ray.dx, ray.dy); // the polygons are 20 across
            const walls::FacetExit walked = grid.Walk(facets, ray.p.x, ray.p.y, ray.dx, ray.dy);
            EXPECT_NEAR(walked.t, t, 1e-13 * scale);
            if (const auto looked = table.Exit(facets, ray.p.x, ray.p.y, ray.dx, ray.dy)) {
                ++filed;
                EXPECT_EQ(looked->facet, walked.facet);
                EXPECT_EQ(looked->t, walked.t);
            }
            EXPECT_NEAR(wall->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy), t, 1e-13 * scale);
        }
        // the table files the lines of the smooth and the plus outline, not of the star
        EXPECT_EQ(filed > 0, points.size() != StarPoints(256).size());
    }
}

// Order, orientation and a repeated first vertex change nothing.
TEST(PolygonWall, OrientationAndClosingVertexDoNotMatter) {
    std::vector<Point2> ccw = PlusPoints();
    std::rotate(ccw.begin(), ccw.begin() + 5, ccw.end());
    const auto a = MakeWall(Polygon(PlusPointsClockwise()));
    const auto b = MakeWall(Polygon(ccw));
    std::mt19937_64 rng(3);
    for (int i = 0; i < 500; ++i) {
        const Ray ray = RandomRay(Polygon(ccw), rng);
        const double t = a->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
        EXPECT_EQ(b->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy), t);
        EXPECT_EQ(b->Clearance(ray.p.x, ray.p.y), a->Clearance(ray.p.x, ray.p.y));
        const Point2 q{ray.p.x + t * ray.dx, ray.p.y + t * ray.dy};
        EXPECT_EQ(b->Normal(q.x, q.y), a->Normal(q.x, q.y));
    }
}

// The normal where an exit ends is its facet's, whether or not that exit was the last one asked
// for (the wall keeps its last exit's facet, and searches otherwise).
TEST(PolygonWall, NormalIsTheExitFacetsAfterOtherQueries) {
    for (const WallSpec& form :
         {Polygon(PlusPointsClockwise()), Polygon(InscribedPoints(kA, kB, 4096))}) {
        const auto wall = MakeWall(form);
        const auto other = MakeWall(form);
        std::mt19937_64 rng(5);
        for (int i = 0; i < 500; ++i) {
            const Ray ray = RandomRay(form, rng);
            const double t = wall->Exit(ray.p.x, ray.p.y, ray.dx, ray.dy);
            const Point2 q{ray.p.x + t * ray.dx, ray.p.y + t * ray.dy};
            const Point2 last = wall->Normal(q.x, q.y);
            EXPECT_GT(ray.dx * last.x + ray.dy * last.y, 0);
            other->Exit(0, 0, 1, 0); // another wall's exit
            EXPECT_EQ(wall->Normal(q.x, q.y), last);
            wall->Exit(0, 0, 0, 1); // another exit of this wall
            EXPECT_EQ(wall->Normal(q.x, q.y), last);
            EXPECT_EQ(other->Normal(q.x, q.y), last);
        }
    }
}

// A ray through a vertex leaves there, in both exit searches: the two facets share the
// vertex's side of the ray. One that only touches a reflex corner goes on.
TEST(PolygonWall, RaysThroughVerticesDoNotSlipThrough) {
    struct Row {
        const char* name;
        std::vector<Point2> points;
        Ray ray;
        double t;
    };
    std::vector<Row> rows;
    const std::vector<Point2> square = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {-1, 1}};
    for (const Point2& v : square) {
        for (const Point2& from : {Point2{0, 0}, Point2{0.25, -0.5}, Point2{-0.75, 0.125}}) {
            rows.push_back({"square, at a vertex", square, {from, v.x - from.x, v.y - from.y}, 1});
        }
    }
    rows.push_back({"plus, through a reflex corner", PlusPoints(), {{0, 4}, 1, -1}, 6});
    rows.push_back({"plus, from a reflex corner", PlusPoints(), {{2, 2}, 1, -1}, 4});
    rows.push_back({"plus, along x through a vertex", PlusPoints(), {{0, 0}, 1, 0}, 9});
    rows.push_back({"plus, through a vertex on a straight run", PlusPoints(), {{5, 0}, 0, 1}, 2});
    rows.push_back({"plus, at a convex corner", PlusPoints(), {{8, 1}, 1, 1}, 1});
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.name << " from " << row.ray.p.x << ", " << row.ray.p.y);
        const walls::Facets facets = walls::MakeFacets(walls::CounterClockwiseOutline(row.points));
        const Ray& r = row.ray;
        EXPECT_DOUBLE_EQ(walls::FacetGrid(facets).Walk(facets, r.p.x, r.p.y, r.dx, r.dy).t, row.t);
        const auto looked = walls::ExitTable(facets).Exit(facets, r.p.x, r.p.y, r.dx, r.dy);
        ASSERT_TRUE(looked.has_value());
        EXPECT_DOUBLE_EQ(looked->t, row.t);
    }
}

TEST(PolygonWall, ContainsByParityAndOnTheWall) {
    const auto wall = MakeWall(Polygon(PlusPointsClockwise()));
    EXPECT_TRUE(wall->Contains(9, 0));   // a vertex
    EXPECT_TRUE(wall->Contains(2, 2));   // a reflex corner
    EXPECT_TRUE(wall->Contains(7, -2));  // a side
    EXPECT_TRUE(wall->Contains(0, -7));  // a vertex on a straight run
    EXPECT_FALSE(wall->Contains(3, 3));  // between two arms
    EXPECT_FALSE(wall->Contains(-5, 5)); // level with an arm, beside another
    EXPECT_FALSE(wall->Contains(9.5, 0));
    EXPECT_FALSE(wall->Contains(0, -7.000001));
}

// ---------------------------------------------------------------------------------------------
// The foot points behind the conic walls' clearance

// The nearest point is on the ellipse and the point lies along its normal; the other local
// minimum, across the major axis, exists inside the evolute only and is a minimum there.
TEST(EllipseFoot, FeetAreOnTheEllipseAlongTheNormal) {
    struct Row {
        double x, y;
        bool other; // inside the evolute
    };
    const Row rows[] = {{1, 0.5, true},  {-1.2, -0.3, true}, {0, 1, true},
                        {2, 1.5, false}, {-8, 6, false},     {12, 3, false},
                        {0.3, 0, true},  {5, 0, false},      {0, -2.7, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x << ", " << row.y);
        const walls::EllipseFoot near = walls::NearestOnEllipse(kA, kB, row.x, row.y);
        const auto other = walls::OtherNearestOnEllipse(kA, kB, row.x, row.y);
        ASSERT_EQ(other.has_value(), row.other);
        std::vector<walls::EllipseFoot> feet = {near};
        if (other) {
            feet.push_back(*other);
            EXPECT_LE(near.distance, other->distance);
            EXPECT_LE(other->y * row.y, 0);
        }
        for (const walls::EllipseFoot& f : feet) {
            EXPECT_NEAR((f.x / kA) * (f.x / kA) + (f.y / kB) * (f.y / kB), 1, 1e-14);
            EXPECT_NEAR(f.distance, Length(row.x - f.x, row.y - f.y), 1e-13);
            // (p - f) parallel to the normal (f.x/a^2, f.y/b^2)
            const double nx = f.x / (kA * kA);
            const double ny = f.y / (kB * kB);
            EXPECT_NEAR(((row.x - f.x) * ny - (row.y - f.y) * nx) / Length(nx, ny), 0, 1e-12);
            // a minimum: nearer than the points of the ellipse either side of it
            const double t = std::atan2(f.y / kB, f.x / kA);
            for (const double step : {-1e-4, 1e-4}) {
                EXPECT_LT(f.distance,
                          Length(row.x - kA * std::cos(t + step), row.y - kB * std::sin(t + step)));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST(MakeWall, GivesEachShapeItsType) {
    EXPECT_NE(dynamic_cast<EllipseWall*>(MakeWall(Conic(WallShape::Ellipse, 2, 1)).get()), nullptr);
    EXPECT_NE(dynamic_cast<OvalWall*>(MakeWall(Conic(WallShape::Oval, 2, 1)).get()), nullptr);
    EXPECT_NE(
        dynamic_cast<DoubleEllipseWall*>(MakeWall(Conic(WallShape::DoubleEllipse, 2, 1)).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<PolygonWall*>(MakeWall(Polygon(PlusPoints())).get()), nullptr);
}

} // namespace
