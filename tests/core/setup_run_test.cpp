// The setup without widgets: its checks and messages in order, the clamps, the texts written
// back, the perimeter, and what every accepted cavity satisfies.
#include "cavity/setup.h"
#include "cavity/setup_run.h"
#include "numbers/text_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Kind = SetupStep::Kind;
using Messages = std::vector<std::string>;

// The text a step of `kind` wrote, or "" when the setup did not write it.
std::string Written(const SetupRun& run, Kind kind) {
    for (const SetupStep& step : run.steps) {
        if (step.kind == kind) {
            return step.text;
        }
    }
    return "";
}

// A case's name as a test name: letters and digits, '_' for the rest.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

struct SetupCase {
    const char* name;
    SetupTexts texts;
    Messages messages; // in order
    bool accepted;
};

SetupTexts With(std::initializer_list<std::pair<std::string SetupTexts::*, const char*>> typed) {
    SetupTexts texts;
    for (const auto& [field, text] : typed) {
        texts.*field = text;
    }
    return texts;
}

const SetupCase kCases[] = {
    {"defaults", {}, {}, true},
    {"r1 too large", With({{&SetupTexts::r1, "5.8"}}), {kR1TooLarge, kCorrectData}, false},
    {"r1 too large and r2 too small in check order",
     With({{&SetupTexts::r1, "5.8"}, {&SetupTexts::r2, "0.1"}}),
     {kR1TooLarge, kR2TooSmall, kCorrectData},
     false},
    {"shifted into each other",
     With({{&SetupTexts::d1, "-4"}, {&SetupTexts::d2, "4"}}),
     {kOverlap, kCorrectData},
     false},
    // The lamp passes every check along the axis and still reaches through the wall above
    // and below it.
    {"lamp through the wall off the axis",
     With({{&SetupTexts::a, "10"},
           {&SetupTexts::b, "2"},
           {&SetupTexts::d1, "-8"},
           {&SetupTexts::r1, "3"},
           {&SetupTexts::r2, "0.15"}}),
     {kLampOutside, kCorrectData},
     false},
    {"rod through the wall off the axis",
     With({{&SetupTexts::a, "10"},
           {&SetupTexts::b, "2"},
           {&SetupTexts::d2, "8"},
           {&SetupTexts::r2, "3"},
           {&SetupTexts::r1, "0.15"}}),
     {kRodOutside, kCorrectData},
     false},
    // A circle whose own axis check fails is not checked against the wall again.
    {"r1 too large is not also outside",
     With({{&SetupTexts::a, "10"},
           {&SetupTexts::b, "2"},
           {&SetupTexts::d1, "-8"},
           {&SetupTexts::r1, "30"},
           {&SetupTexts::r2, "0.15"}}),
     {kR1TooLarge, kOverlap, kCorrectData},
     false},
    {"both circles outside, lamp first",
     With({{&SetupTexts::a, "10"},
           {&SetupTexts::b, "2"},
           {&SetupTexts::d1, "-4.8"},
           {&SetupTexts::d2, "4.8"},
           {&SetupTexts::r1, "2"},
           {&SetupTexts::r2, "2"}}),
     {kLampOutside, kRodOutside, kCorrectData},
     false},
    {"axes too large to trace",
     With({{&SetupTexts::a, "1e60"},
           {&SetupTexts::b, "9e59"},
           {&SetupTexts::r1, "1e59"},
           {&SetupTexts::r2, "1e59"}}),
     {kAxesTooLargeToTrace, kCorrectData},
     false},
    {"axes too small to trace",
     With({{&SetupTexts::a, "1e-60"},
           {&SetupTexts::b, "9e-61"},
           {&SetupTexts::r1, "1e-61"},
           {&SetupTexts::r2, "1e-61"}}),
     {kAxesTooSmallToTrace, kCorrectData},
     false},
    {"the largest traced axes",
     With({{&SetupTexts::a, "1.071e50"},
           {&SetupTexts::b, "0.9471e50"},
           {&SetupTexts::r1, "0.2e50"},
           {&SetupTexts::r2, "0.25e50"},
           {&SetupTexts::h, "2.3e50"}}),
     {kAxesTooLargeToTrace, kCorrectData},
     false},
    {"just inside the traced range",
     With({{&SetupTexts::a, "1.071e49"},
           {&SetupTexts::b, "0.9471e49"},
           {&SetupTexts::r1, "0.2e49"},
           {&SetupTexts::r2, "0.25e49"},
           {&SetupTexts::h, "2.3e49"}}),
     {},
     true},
    {"c cannot be computed",
     With({{&SetupTexts::a, "1e200"}, {&SetupTexts::b, "1"}}),
     {kAxesTooLarge, kR1TooLarge, kR1TooSmall, kR2TooLarge, kR2TooSmall, kCorrectData},
     false},
    {"h not positive", With({{&SetupTexts::h, "0"}}), {kHeightNotPositive, kCorrectData}, false},
    {"r2 not a number stops the setup",
     With({{&SetupTexts::r2, "abc"}}),
     {"\"abc\" is an invalid float"},
     false},
    {"h not a number after a failed check",
     With({{&SetupTexts::h, "h"}, {&SetupTexts::r1, "5.8"}}),
     {kR1TooLarge, "\"h\" is an invalid float"},
     false},
};

void PrintTo(const SetupCase& row, std::ostream* os) {
    *os << row.name;
}

class SetupRunTable : public testing::TestWithParam<SetupCase> {};

TEST_P(SetupRunTable, MessagesInOrder) {
    const SetupCase& row = GetParam();
    CavityState s;
    const SetupRun run = RunSetup(row.texts, '.', s, nullptr);
    EXPECT_EQ(run.Messages(), row.messages);
    EXPECT_EQ(run.accepted, row.accepted);
    // the same boxes as problems: a text that is not a number is input, the rest ranges
    const Problems problems = run.Refusals();
    ASSERT_EQ(problems.size(), row.messages.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const bool notANumber = row.messages[i].find("is an invalid float") != std::string::npos;
        EXPECT_EQ(problems[i].kind, notANumber ? ProblemKind::Input : ProblemKind::Range);
    }
    EXPECT_EQ(Written(run, Kind::EnterRaytrace) == "" && !run.steps.empty() &&
                  run.steps.back().kind == Kind::WritePerimeter,
              row.accepted);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupRunTable, testing::ValuesIn(kCases), CaseName<SetupCase>);

TEST(SetupRun, DefaultCavityWritesItsTexts) {
    CavityState s;
    const SetupRun run = RunSetup(SetupTexts{}, '.', s, nullptr);
    ASSERT_TRUE(run.accepted);
    EXPECT_EQ(Written(run, Kind::WriteA), "10.71");
    EXPECT_EQ(Written(run, Kind::WriteB), "9.471");
    EXPECT_EQ(Written(run, Kind::WriteC), "5.00042588186247");
    EXPECT_EQ(Written(run, Kind::WriteNpnt), "8");
    EXPECT_EQ(Written(run, Kind::WritePerimeter), "63.4602377302543");
    EXPECT_EQ(s.FocalHalf, std::sqrt(10.71 * 10.71 - 9.471 * 9.471));
}

TEST(SetupRun, NormalisesClampsAndUsesTheSeparator) {
    SetupTexts texts;
    texts.a = "-5";
    texts.b = "8";
    texts.r1 = "0,5";
    texts.r2 = "0.5";
    texts.refl = "1.5";
    texts.endRefl = "-0.3";
    CavityState s;
    const SetupRun run = RunSetup(texts, ',', s, nullptr);
    EXPECT_EQ(Written(run, Kind::WriteA), "8");
    EXPECT_EQ(Written(run, Kind::WriteB), "5");
    EXPECT_EQ(Written(run, Kind::WriteR1), "0,5"); // written with the separator it was given
    EXPECT_EQ(s.FocalHalf, std::sqrt(39.0));
    EXPECT_EQ(s.WallRefl, 1);
    EXPECT_EQ(s.EndRefl, 0.01);
    EXPECT_EQ(texts.refl, "1.5"); // the reflectivity texts are never written back
}

// Which reflectivities the setup clamped: the value read and the value used, in reading
// order; nothing for the values it takes as they are, or for a field it never read.
struct ClampCase {
    const char* name;
    SetupTexts texts;
    std::vector<std::tuple<SetupField, double, double>> clamped; // field, read, used
};

const ClampCase kClampCases[] = {
    {"in range", With({{&SetupTexts::refl, "1"}, {&SetupTexts::endRefl, "0.01"}}), {}},
    {"above 1", With({{&SetupTexts::refl, "95"}}), {{SetupField::Refl, 95, 1}}},
    {"just above 1",
     With({{&SetupTexts::endRefl, "1.0000001"}}),
     {{SetupField::EndRefl, 1.0000001, 1}}},
    {"0", With({{&SetupTexts::refl, "0"}}), {{SetupField::Refl, 0, 0.01}}},
    {"negative, both",
     With({{&SetupTexts::refl, "-0.5"}, {&SetupTexts::endRefl, "1.5"}}),
     {{SetupField::Refl, -0.5, 0.01}, {SetupField::EndRefl, 1.5, 1}}},
    {"refused cavity still clamps",
     With({{&SetupTexts::r1, "5.8"}, {&SetupTexts::refl, "2"}}),
     {{SetupField::Refl, 2, 1}}},
    {"stopped before refl", With({{&SetupTexts::r2, "2,5"}, {&SetupTexts::refl, "95"}}), {}},
    {"stopped at refl", With({{&SetupTexts::refl, "x"}, {&SetupTexts::endRefl, "95"}}), {}},
};

class ClampTable : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampTable, ClampedValuesAreListed) {
    const ClampCase& row = GetParam();
    CavityState s;
    const SetupRun run = RunSetup(row.texts, '.', s, nullptr);
    std::vector<std::tuple<SetupField, double, double>> clamped;
    for (const ClampedValue& c : run.clamped) {
        clamped.emplace_back(c.field, c.typed, c.used);
    }
    EXPECT_EQ(clamped, row.clamped);
}

INSTANTIATE_TEST_SUITE_P(Setup, ClampTable, testing::ValuesIn(kClampCases), CaseName<ClampCase>);

// The clearance against the distance to the wall found by sampling the ellipse finely.
TEST(WallClearance, MatchesSampledDistance) {
    const unsigned seed = 20261217;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200; ++i) {
        const double a = 0.5 + 40 * unit(rng);
        const double b = a * (0.05 + 0.95 * unit(rng));
        const double c = FocalHalfOf(a, b);
        const double x0 = (2 * unit(rng) - 1) * a;
        double nearest = HUGE_VAL;
        constexpr int kSamples = 200000;
        for (int k = 0; k < kSamples; ++k) {
            const double t = 3.14159265358979 * k / kSamples;
            nearest = std::min(nearest, std::hypot(a * std::cos(t) - x0, b * std::sin(t)));
        }
        ASSERT_NEAR(WallClearance(a, b, c, x0), nearest, 1e-6 * a)
            << "seed " << seed << ", case " << i << ": a=" << a << " b=" << b << " x0=" << x0;
    }
    EXPECT_EQ(WallClearance(10, 5, FocalHalfOf(10, 5), 10), 0);  // centre on the wall
    EXPECT_EQ(WallClearance(10, 5, FocalHalfOf(10, 5), -11), 0); // centre outside
    EXPECT_EQ(WallClearance(5, 5, 0, 1), 4);                     // a circle
}

// Every cavity the setup accepts has every launch point inside the wall: random cavities
// whose circles often reach the wall off the axis.
TEST(SetupRun, AcceptedCavitiesLaunchInsideTheWall) {
    const unsigned seed = 4711;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        SetupTexts texts;
        const double a = std::exp(std::log(1e-3) + unit(rng) * std::log(1e6));
        const double b = a * unit(rng);
        texts.a = FloatToText(a);
        texts.b = FloatToText(b);
        texts.r1 = FloatToText(a * 0.6 * unit(rng));
        texts.r2 = FloatToText(a * 0.6 * unit(rng));
        texts.d1 = FloatToText(a * (2 * unit(rng) - 1.5));
        texts.d2 = FloatToText(a * (1.5 - 2 * unit(rng)));
        CavityState s;
        if (!RunSetup(texts, '.', s, nullptr).accepted) {
            continue;
        }
        ++accepted;
        const double xc = s.FocalHalf + s.SourceShift;
        const double aa = s.SemiMajor * s.SemiMajor;
        const double bb = s.SemiMinor * s.SemiMinor;
        for (int n = -40; n <= 40; ++n) { // the automatic points and any manual index
            const double phi = n * 0.1963495375;
            const double x = xc + s.SourceRadius * std::cos(phi);
            const double y = s.SourceRadius * std::sin(phi);
            ASSERT_LT(bb * x * x + aa * y * y, aa * bb)
                << "seed " << seed << ", cavity " << i << ": a=" << texts.a << " b=" << texts.b
                << " r1=" << texts.r1 << " d1=" << texts.d1 << " point " << n;
        }
    }
    EXPECT_GT(accepted, 500);
}

} // namespace
