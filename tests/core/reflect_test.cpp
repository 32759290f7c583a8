/*
 * Reflect2D takes a wall point, an incoming direction and a flag that chooses an ellipse or an
 * oval of two straight sides joined by semicircular ends, and writes a unit outgoing direction.
 * Table cases check known reflections on an ellipse, a circle and an oval, and each row is rerun
 * with the outputs aliased to the inputs. A random sweep checks the focus-to-focus property of the
 * ellipse, and a last case feeds in non-finite input.
 */
#include "raytrace/reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The table answers are given to six decimals.
constexpr double kTol = 1e-6;

struct ReflectCase {
    const char* name;
    double x, y, dx, dy;
    double newDx, newDy;
};

// Only the semi-axes and FocalHalf are set; for a circle, FocalHalf is 0.
CavityState Walls(double a, double b) {
    CavityState s;
    s.SemiMajor = a;
    s.SemiMinor = b;
    s.FocalHalf = std::sqrt(a * a - b * b);
    return s;
}

void CheckTable(const CavityState& s, bool oval, const ReflectCase* begin, const ReflectCase* end) {
    for (const ReflectCase* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        // Preset to a value no row expects, so an output left unwritten fails.
        double newDx = 9;
        double newDy = 9;
        Reflect2D(s, oval, row->x, row->y, row->dx, row->dy, newDx, newDy);
        EXPECT_NEAR(newDx, row->newDx, kTol);
        EXPECT_NEAR(newDy, row->newDy, kTol);
        // The outgoing direction is unit length whatever the incoming length.
        EXPECT_NEAR(std::hypot(newDx, newDy), 1.0, 1e-15);

        // the outputs may be the very variables that carried the direction in
        double dx = row->dx;
        double dy = row->dy;
        // The aliased call must give the same bits as the separate one.
        Reflect2D(s, oval, row->x, row->y, dx, dy, dx, dy);
        EXPECT_EQ(dx, newDx);
        EXPECT_EQ(dy, newDy);
    }
}

TEST(Reflect2D, EllipseTable) {
    // In the first row, (3, 3.2) lies on the 5 by 4 ellipse. A ray rising from the right focus (3,
    // 0) leaves toward the left focus along (-6, -3.2), of length 6.8, which normalises to
    // (-0.882353, -0.470588).
    const ReflectCase rows[] = {
        {"above the right focus: on to the left focus", 3, 3.2, 0, 1, -0.882353, -0.470588},
        {"incoming length does not matter", 3, 3.2, 0, 2, -0.882353, -0.470588},
        {"end of the major axis", 5, 0, 1, 0, -1, 0},
        {"end of the minor axis", 0, 4, 0.6, 0.8, 0.6, -0.8},
        {"lower half, left of the centre", -3, -3.2, 0, -1, 0.882353, 0.470588},
    };
    CheckTable(Walls(5, 4), false, std::begin(rows), std::end(rows));
}

TEST(Reflect2D, CircleTable) {
    // On the radius-5 circle at (3, 4), the normal is (0.6, 0.8); (1, 0) minus twice its 0.6
    // projection on the normal gives (0.28, -0.96).
    const ReflectCase rows[] = {
        {"normal points at the centre", 3, 4, 1, 0, 0.28, -0.96},
        {"straight back along a radius", -5, 0, -3, 0, 1, 0},
    };
    CheckTable(Walls(5, 5), false, std::begin(rows), std::end(rows));
}

// a = 6, b = 3: sides from x = -3 to 3, ends centred at (-3, 0) and (3, 0).
TEST(Reflect2D, OvalTable) {
    // At the joint (3, 3) the side's flat normal applies. On the right end at 45 degrees, x = 3 +
    // 3 cos 45° ≈ 5.121320, and (1, 0) turns to (0, -1).
    const ReflectCase rows[] = {
        {"top side", 0, 3, 0.6, 0.8, 0.6, -0.8},
        {"bottom side, non-unit direction", 1, -3, 0, -2, 0, 1},
        {"joint of top side and right end: side rule", 3, 3, 0.6, 0.8, 0.6, -0.8},
        {"joint of bottom side and left end", -3, -3, -0.6, -0.8, -0.6, 0.8},
        {"tip of the right end", 6, 0, 1, 0, -1, 0},
        {"tip of the left end", -6, 0, -1, 0, 1, 0},
        {"right end at 45 degrees", 5.121320, 2.121320, 1, 0, 0, -1},
        {"left end at -45 degrees", -5.121320, -2.121320, -1, 0, 0, 1},
    };
    CheckTable(Walls(6, 3), true, std::begin(rows), std::end(rows));
}

// The wall normal bisects the lines to the foci: whatever leaves one focus passes the other.
TEST(Reflect2D, EllipseSendsFocusToFocus) {
    const unsigned seed = 20240611;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> axis(0.5, 50);
    std::uniform_real_distribution<double> ratio(0.05, 0.999);
    // The range stops just short of 2π.
    std::uniform_real_distribution<double> angle(0, 6.2831852);
    for (int i = 0; i < 500; ++i) {
        const double a = axis(rng);
        const CavityState s = Walls(a, a * ratio(rng));
        const double c = s.FocalHalf;
        const double phi = angle(rng);
        // A point drawn from the parametric angle phi always lies on the ellipse.
        const double x = a * std::cos(phi);
        const double y = s.SemiMinor * std::sin(phi);
        double dx = x - c; // from the right focus to the wall point
        double dy = y;
        Reflect2D(s, false, x, y, dx, dy, dx, dy);
        const double toX = -c - x;
        const double toY = -y;
        const double len = std::hypot(toX, toY);
        EXPECT_NEAR(dx, toX / len, 1e-9) << "a " << a << " b " << s.SemiMinor << " phi " << phi;
        EXPECT_NEAR(dy, toY / len, 1e-9) << "a " << a << " b " << s.SemiMinor << " phi " << phi;
    }
}

TEST(Reflect2D, NonFiniteArgumentsStayNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (bool oval : {false, true}) {
        const CavityState s = oval ? Walls(6, 3) : Walls(5, 4);
        double newDx = 0;
        double newDy = 0;
        // A NaN position must give at least one NaN component, and an infinite incoming direction
        // must not give two finite ones.
        Reflect2D(s, oval, nan, 3, 1, 0, newDx, newDy);
        EXPECT_TRUE(std::isnan(newDx) || std::isnan(newDy));
        Reflect2D(s, oval, 0, 3, inf, 1, newDx, newDy);
        EXPECT_FALSE(std::isfinite(newDx) && std::isfinite(newDy));
    }
}

} // namespace
