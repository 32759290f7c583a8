// The same cavity in any unit of length gives the same answer. Scaling every length by 2^k is
// exact in binary, so the weights and shares must not move by a bit and every length must
// scale exactly; scaling by 10^k changes the typed numbers' last bits, so the share labels
// must keep their texts.
#include "cavity/setup.h"
#include "cavity/setup_run.h"
#include "plot/plot_surface.h"
#include "raytrace/results.h"
#include "raytrace/sweep.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The shortest text that reads back as exactly `value`.
std::string Exact(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The lengths of a cavity, as numbers; the texts are made from them.
struct Lengths {
    double a, b, r1, r2, d1, d2, h;
};

SetupTexts TextsOf(const Lengths& l, double refl, double endRefl, bool cutoff, bool oval,
                   std::string (*text)(double)) {
    SetupTexts t;
    t.a = text(l.a);
    t.b = text(l.b);
    t.r1 = text(l.r1);
    t.r2 = text(l.r2);
    t.d1 = text(l.d1);
    t.d2 = text(l.d2);
    t.h = text(l.h);
    t.refl = Exact(refl);
    t.endRefl = Exact(endRefl);
    t.cutoff = cutoff;
    t.oval = oval;
    return t;
}

// One setup and sweep, as the window runs them.
struct Outcome {
    bool accepted = false;
    CavityState state;
    SweepLabels labels;
    double perimeter = 0;
};

Outcome Calculate(const SetupTexts& texts, const SweepOptions& options) {
    Outcome out;
    const SetupRun run = RunSetup(texts, '.', out.state, nullptr);
    out.accepted = run.accepted;
    if (!out.accepted) {
        return out;
    }
    out.perimeter = CavityPerimeter(out.state.SemiMajor, out.state.SemiMinor);
    PlotSurface surface;
    surface.Prepare(500, 500);
    ZeroTallies(out.state);
    LaunchRays(out.state, surface, options);
    out.labels = FinishSweep(out.state);
    return out;
}

// A random cavity of ordinary size that the setup accepts, with lengths of a few digits.
struct RandomCase {
    Lengths lengths;
    double refl, endRefl;
    bool cutoff, oval;
    SweepOptions options;
};

RandomCase RandomAccepted(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    auto digits = [](double v) { return std::round(v * 1000) / 1000; };
    for (;;) {
        RandomCase rc;
        Lengths& l = rc.lengths;
        l.a = digits(1 + 39 * unit(rng));
        l.b = digits(l.a * (0.4 + 0.59 * unit(rng)));
        const double c = std::sqrt(l.a * l.a - l.b * l.b);
        l.r1 = digits(l.a * (0.002 + 0.25 * unit(rng)));
        l.r2 = digits(l.a * (0.011 + 0.25 * unit(rng)));
        l.d1 = unit(rng) < 0.5 ? 0 : digits((unit(rng) - 0.5) * c);
        l.d2 = unit(rng) < 0.5 ? 0 : digits((unit(rng) - 0.5) * c);
        l.h = digits(l.a * (0.3 + 3 * unit(rng)));
        rc.refl = digits(0.3 + 0.7 * unit(rng));
        rc.endRefl = digits(0.3 + 0.7 * unit(rng));
        rc.cutoff = unit(rng) < 0.3;
        rc.oval = unit(rng) < 0.3;
        rc.options.automatic = unit(rng) < 0.8;
        rc.options.lambert = unit(rng) < 0.5;
        rc.options.oval = rc.oval;
        rc.options.point = static_cast<int>(17 * unit(rng));
        CavityState s;
        if (RunSetup(TextsOf(l, rc.refl, rc.endRefl, rc.cutoff, rc.oval, Exact), '.', s, nullptr)
                .accepted) {
            return rc;
        }
    }
}

Lengths Scaled(Lengths l, double factor) {
    for (double* v : {&l.a, &l.b, &l.r1, &l.r2, &l.d1, &l.d2, &l.h}) {
        *v *= factor;
    }
    return l;
}

constexpr unsigned kSeed = 1217;
constexpr int kCavities = 6;

TEST(UnitInvariance, PowersOfTwoChangeNoBitOfAnyShare) {
    std::mt19937_64 rng(kSeed);
    for (int i = 0; i < kCavities; ++i) {
        const RandomCase rc = RandomAccepted(rng);
        const Outcome base = Calculate(
            TextsOf(rc.lengths, rc.refl, rc.endRefl, rc.cutoff, rc.oval, Exact), rc.options);
        ASSERT_TRUE(base.accepted);
        for (int k = -40; k <= 40; ++k) {
            const double factor = std::ldexp(1.0, k);
            const Outcome scaled = Calculate(
                TextsOf(Scaled(rc.lengths, factor), rc.refl, rc.endRefl, rc.cutoff, rc.oval, Exact),
                rc.options);
            SCOPED_TRACE("seed " + std::to_string(kSeed) + ", cavity " + std::to_string(i) +
                         " a=" + Exact(rc.lengths.a) + ", scaled by 2^" + std::to_string(k));
            ASSERT_TRUE(scaled.accepted);
            const CavityState& s = base.state;
            const CavityState& t = scaled.state;
            EXPECT_TRUE(SameBits(t.TotalEmitted, s.TotalEmitted));
            EXPECT_TRUE(SameBits(t.AbsorbedByTarget, s.AbsorbedByTarget));
            EXPECT_TRUE(SameBits(t.LostToSource, s.LostToSource));
            EXPECT_TRUE(SameBits(t.LostToLimits, s.LostToLimits));
            EXPECT_TRUE(SameBits(t.AbsorbedByReflector, s.AbsorbedByReflector));
            EXPECT_TRUE(SameBits(t.FocalHalf, s.FocalHalf * factor));
            EXPECT_TRUE(SameBits(scaled.perimeter, base.perimeter * factor));
            EXPECT_TRUE(SameBits(t.ChordSum, s.ChordSum * factor));
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A number scaled by 10^k written as its text with the exponent moved: the unit a user
// would type it in.
std::string InUnit(double value, int k) {
    return Exact(value) + "e" + std::to_string(k);
}

TEST(UnitInvariance, PowersOfTenKeepTheShareLabels) {
    std::mt19937_64 rng(kSeed + 1);
    for (int i = 0; i < kCavities; ++i) {
        const RandomCase rc = RandomAccepted(rng);
        const Outcome base = Calculate(
            TextsOf(rc.lengths, rc.refl, rc.endRefl, rc.cutoff, rc.oval, Exact), rc.options);
        for (int k = -12; k <= 12; ++k) {
            SetupTexts texts = TextsOf(rc.lengths, rc.refl, rc.endRefl, rc.cutoff, rc.oval, Exact);
            for (std::string* text :
                 {&texts.a, &texts.b, &texts.r1, &texts.r2, &texts.d1, &texts.d2, &texts.h}) {
                *text = InUnit(std::stod(*text), k);
            }
            const Outcome scaled = Calculate(texts, rc.options);
            SCOPED_TRACE("seed " + std::to_string(kSeed + 1) + ", cavity " + std::to_string(i) +
                         " a=" + texts.a);
            ASSERT_TRUE(scaled.accepted);
            EXPECT_EQ(scaled.labels.total, base.labels.total);
            EXPECT_EQ(scaled.labels.target, base.labels.target);
            EXPECT_EQ(scaled.labels.source, base.labels.source);
            EXPECT_EQ(scaled.labels.limits, base.labels.limits);
            EXPECT_EQ(scaled.labels.reflector, base.labels.reflector);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// The default cavity typed in micrometres, and in a unit 1e-7 of the window's.
TEST(UnitInvariance, DefaultCavityInOtherUnits) {
    struct Unit {
        const char* a;
        const char* b;
        const char* r1;
        const char* r2;
        const char* h;
    };
    const Unit units[] = {
        {"10710", "9471", "2000", "2500", "23000"},
        {"10.71e-7", "9.471e-7", "2e-7", "2.5e-7", "23e-7"},
    };
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.a);
        SetupTexts texts;
        texts.a = unit.a;
        texts.b = unit.b;
        texts.r1 = unit.r1;
        texts.r2 = unit.r2;
        texts.h = unit.h;
        const Outcome out = Calculate(texts, SweepOptions{});
        ASSERT_TRUE(out.accepted);
        EXPECT_EQ(out.labels.total, "43927.999");
        EXPECT_EQ(out.labels.target, "17531.319 (39%)");
        EXPECT_EQ(out.labels.source, "4658.438 (10%)");
        EXPECT_EQ(out.labels.limits, "0 (0%)");
        EXPECT_EQ(out.labels.reflector, "21738.242 (49%)");
    }
}

} // namespace
