// Spectra: tables read from CSV and refused with the file and line, lamp spectra drawn ray by
// ray, runs with spectra against grey runs, watts, and a greybody's watts against its lamp's.

#include "analysis/analysis.h"
#include "analysis/classic_scene.h"
#include "analysis/lamp_spectrum.h"
#include "analysis/traced_scene.h"
#include "numbers/text_number.h"
#include "scene/json_text.h"
#include "scene/scene_file.h"
#include "scene/spectral_csv.h"
#include "scene/validate.h"
#include "scene/validate_spectra.h"
#include "tests/support/cavities.h"
#include "tests/support/estimates.h"
#include "tests/support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using testest::StandardError;
using testscene::DefaultScene;

// ---------------------------------------------------------------------------------------------
// Tables

struct BadTable {
    const char* name;
    std::string text;
    SpectralUse use;
    const char* expected; // a part of the message
};

class BadTableTest : public testing::TestWithParam<BadTable> {};

TEST_P(BadTableTest, IsRefusedNamingFileAndLine) {
    const BadTable& c = GetParam();
    Problems problems;
    EXPECT_FALSE(ParseSpectralCsv(c.text, "lamp.csv", c.use, problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].kind, ProblemKind::Input);
    EXPECT_NE(problems[0].message.find("lamp.csv"), std::string::npos) << problems[0].message;
    EXPECT_NE(problems[0].message.find(c.expected), std::string::npos) << problems[0].message;
    for (const Problem& p : problems) { // whatever the file held, each message is a line of UTF-8
        EXPECT_EQ(p.message.find_first_of("\r\n"), std::string::npos) << p.message;
        EXPECT_FALSE(FirstNonUtf8Byte(p.message).has_value()) << p.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableTest,
    testing::Values(
        BadTable{"NotCsv", std::string("\x89PNG\0\0", 6), SpectralUse::Emission, "not a CSV"},
        BadTable{"Negative", "wavelength_nm,relative_power_per_nm\n500,1\n600,-2\n",
                 SpectralUse::Emission, "line 3: the value must not be negative"},
        BadTable{"Unsorted", "wavelength_nm,alpha_per_cm\n# note\n700,1\n600,2\n",
                 SpectralUse::Absorption, "line 4: the wavelengths must increase"},
        BadTable{"Repeated", "wavelength_nm,alpha_per_cm\n700,1\n700,2\n", SpectralUse::Absorption,
                 "700 is repeated"},
        BadTable{"NaN", "wavelength_nm,reflectance\n700,nan\n", SpectralUse::Reflectance,
                 "line 2: the value must be a finite number"},
        BadTable{"UnitThatDoesNotFit", "wavelength_nm,reflectance\n700,0.9\n",
                 SpectralUse::Absorption, "alpha_per_cm, alpha_per_mm or alpha_per_m"},
        BadTable{"ReflectanceAboveOne", "wavelength_nm,reflectance\n700,1.2\n",
                 SpectralUse::Reflectance, "at most 1"},
        BadTable{"NoRows", "wavelength_nm,alpha_per_m\n", SpectralUse::Absorption, "no rows"},
        BadTable{"ThreeFields", "wavelength_nm,alpha_per_m\n500,1,2\n", SpectralUse::Absorption,
                 "line 2: a row must be two numbers"},
        // lines ended by a lone CR are one line; the message shows the CRs, not breaks
        BadTable{"CarriageReturnsOnly", "wavelength_nm,reflectance\r500,0.5\r600,0.6\r",
                 SpectralUse::Reflectance, "(it is \"wavelength_nm,reflectance\\x0D500,"},
        // bytes that are not UTF-8 are shown as \xNN
        BadTable{"NotUtf8", "wavelength_nm,reflectance\n500,0.5\xE9\n", SpectralUse::Reflectance,
                 "line 2: the value must be a finite number (it is \"0.5\\xE9\")"},
        // a long line is cut at a character's start
        BadTable{"LongHeader", "wavelength_nm,reflectance" + std::string(100, 'x') + "\n500,1\n",
                 SpectralUse::Reflectance, "xxx...\")"}),
    [](const testing::TestParamInfo<BadTable>& info) { return info.param.name; });

TEST(SpectralTableTest, InterpolatesLinearlyAndKeepsRowsExact) {
    Problems problems;
    const auto table =
        ParseSpectralCsv("# a comment\r\nwavelength_nm,alpha_per_mm\r\n500,0.1\r\n700,0.3\r\n",
                         "t.csv", SpectralUse::Absorption, problems);
    ASSERT_TRUE(table) << JoinedMessages(problems);
    EXPECT_EQ(SpectralAt(*table, 500), 0.1);
    EXPECT_EQ(SpectralAt(*table, 700), 0.3);
    EXPECT_NEAR(SpectralAt(*table, 550), 0.15, 1e-15);
}

// The tables that ship read as tables of their kind, each naming its source and licence.
TEST(SpectralTableTest, ShippedTablesRead) {
    const std::filesystem::path data =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() != ".csv") {
            continue;
        }
        ++tables;
        SCOPED_TRACE(entry.path().string());
        const bool reflectance =
            entry.path().filename().string().find("reflectance") != std::string::npos;
        Problems problems;
        const auto table = ReadSpectralCsv(
            entry.path().string(), reflectance ? SpectralUse::Reflectance : SpectralUse::Absorption,
            problems);
        EXPECT_TRUE(table) << JoinedMessages(problems);
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("# Source:"), std::string::npos);
        EXPECT_NE(text.find("# Licence:"), std::string::npos);
    }
    EXPECT_GT(tables, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing wavelengths

TEST(WavelengthSamplerTest, DrawsADensityAndLinesByTheirPower) {
    // a density rising linearly from 0 at 400 nm to 1 at 600 nm, and a line holding as much
    // power as the continuum: half the draws are the line, the rest follow the ramp
    LampSpectrum spectrum;
    spectrum.greybody.reset();
    SpectralTable ramp{"", SpectralColumn::RelativePowerPerNm, {400, 600}, {0, 1}};
    spectrum.table = ramp;
    const WavelengthSampler density(spectrum);
    EXPECT_EQ(density.ContinuumShare(), 1);
    // the ramp's cumulative share at x nm is ((x - 400) / 200)^2
    for (double u : {0.0, 0.25, 0.5, 0.81}) {
        EXPECT_NEAR(density.Draw(u), 400 + 200 * std::sqrt(u), 1e-9) << u;
    }
    LampSpectrum lines;
    lines.table = SpectralTable{"", SpectralColumn::RelativePower, {500, 800}, {1, 3}};
    const WavelengthSampler two(lines);
    EXPECT_EQ(two.Draw(0.1), 500);
    EXPECT_EQ(two.Draw(0.3), 800);
    EXPECT_EQ(two.LineShare()[1], 0.75);
}

// ---------------------------------------------------------------------------------------------
// Runs with spectra

AnalysisOptions RunOf(long long rays, std::uint64_t seed = 3) {
    AnalysisOptions o;
    o.rays = rays;
    o.seed = seed;
    o.threads = 2;
    return o;
}

// The default cavity with a dielectric rod, its lamp emitting `lines` (nm, relative power) and
// its rod absorbing `alpha` per mm at each line.
Scene LineScene(const std::vector<double>& nm, const std::vector<double>& power,
                const std::vector<double>& alpha) {
    Scene s = DefaultScene();
    s.rods[0].model = RodModel::Dielectric;
    LampSpectrum spectrum;
    spectrum.table = SpectralTable{"", SpectralColumn::RelativePower, nm, power};
    s.lamps[0].spectrum = spectrum;
    std::vector<double> rows = nm;
    std::vector<double> values = alpha;
    rows.insert(rows.begin(), nm.front() - 10); // the table reaches past the lines
    values.insert(values.begin(), alpha.front());
    rows.push_back(nm.back() + 10);
    values.push_back(alpha.back());
    s.rods[0].absorption.table =
        SpectralTable{"", SpectralColumn::AlphaPerMm, std::move(rows), std::move(values)};
    return s;
}

Scene GreyScene(double alpha) {
    Scene s = DefaultScene();
    s.rods[0].model = RodModel::Dielectric;
    s.rods[0].absorption = alpha;
    return s;
}

TEST(SpectralRunTest, OneWavelengthGivesTheGreyRunToTheLastDigit) {
    const AnalysisResult grey = AnalyseScene(GreyScene(0.25), RunOf(200'000));
    const AnalysisResult line = AnalyseScene(LineScene({808}, {1}, {0.25}), RunOf(200'000));
    EXPECT_EQ(line.fractions.rod.value, grey.fractions.rod.value);
    EXPECT_EQ(line.fractions.wall.value, grey.fractions.wall.value);
    EXPECT_EQ(line.fractions.caps.value, grey.fractions.caps.value);
    EXPECT_EQ(line.rodMap.map, grey.rodMap.map);
    ASSERT_EQ(line.spectrum.edgesNm.size(), static_cast<std::size_t>(kSpectrumBins) + 1);
}

TEST(SpectralRunTest, TwoLinesGiveThePowerWeightedMixOfGreyRuns) {
    // a quarter of the power at 750 nm absorbed 0.4 per mm, the rest at 880 nm 0.02 per mm
    const AnalysisResult strong = AnalyseScene(GreyScene(0.4), RunOf(400'000, 11));
    const AnalysisResult weak = AnalyseScene(GreyScene(0.02), RunOf(400'000, 12));
    const AnalysisResult mixed =
        AnalyseScene(LineScene({750, 880}, {1, 3}, {0.4, 0.02}), RunOf(400'000, 13));
    const double expected = 0.25 * strong.fractions.rod.value + 0.75 * weak.fractions.rod.value;
    const double error =
        std::hypot(StandardError(mixed.fractions.rod), 0.25 * StandardError(strong.fractions.rod),
                   0.75 * StandardError(weak.fractions.rod));
    EXPECT_NEAR(mixed.fractions.rod.value, expected, 4 * error);
    // the absorbed spectrum holds the rod's whole absorption
    double absorbed = 0;
    for (std::size_t b = 0; b < mixed.spectrum.rodsAbsorbed[0].size(); ++b) {
        absorbed += mixed.spectrum.rodsAbsorbed[0][b] *
                    (mixed.spectrum.edgesNm[b + 1] - mixed.spectrum.edgesNm[b]);
    }
    EXPECT_NEAR(absorbed, mixed.fractions.rod.value, 1e-9);
}

TEST(SpectralRunTest, WattsBalance) {
    Scene s = LineScene({750, 880}, {1, 3}, {0.4, 0.02});
    s.lamps[0].electricalPower = 2000;
    s.lamps[0].radiativeEfficiency = 0.5;
    const AnalysisResult r = AnalyseScene(s, RunOf(100'000));
    ASSERT_TRUE(r.power);
    EXPECT_EQ(r.power->electricalW, 2000);
    EXPECT_EQ(r.power->emittedW, 1000);
    const PowerFractions& f = r.fractions;
    const double sum = f.rod.value + f.lamp.value + f.wall.value + f.caps.value + f.tubes.value +
                       f.escaped.value + f.limit.value;
    EXPECT_NEAR(sum * r.power->emittedW, r.power->emittedW, 1e-9);
    EXPECT_NEAR(r.power->rodsW[0].value, f.rod.value * 1000, 1e-9);
    // W/cm^3: the rod's watts over its volume, radius 0.25 cm and height 2.3 cm
    EXPECT_NEAR(r.power->rodsDensityWPerCm3[0],
                r.power->rodsW[0].value / (M_PI * 0.25 * 0.25 * 2.3), 1e-9);
}

TEST(SpectralRunTest, HeatAndTheThermalLensFollowTheAbsorbedWatts) {
    // a given heat fraction, and a heat share from the laser's wavelength: at 750 nm with
    // lambda_L 1064 nm and s = 0.1, h = 1 - 0.9 x 750 / 1064; at 880 nm, 1 - 0.9 x 880 / 1064
    Scene s = LineScene({750, 880}, {1, 3}, {0.4, 0.02});
    s.lamps[0].electricalPower = 2000;
    s.lamps[0].radiativeEfficiency = 0.5;
    RodThermalSpec thermal;
    thermal.material = "nd-yag";
    thermal.heatFraction = 0.3;
    s.rods[0].thermal = thermal;
    const AnalysisResult fixed = AnalyseScene(s, RunOf(100'000));
    ASSERT_TRUE(fixed.thermal[0]);

    // a heat fraction too small for the rings to hold a number (found by the designer's fuzz
    // driver, which ended the program here): the run stands, without a lens
    RodThermalSpec faint = thermal;
    faint.heatFraction = 1e-300;
    Scene tiny = s;
    tiny.rods[0].thermal = faint;
    const AnalysisResult none = AnalyseScene(tiny, RunOf(20'000));
    EXPECT_GT(none.power->rodsHeatW[0].value, 0);
    EXPECT_FALSE(none.thermal[0]);
    EXPECT_NEAR(fixed.power->rodsHeatW[0].value, 0.3 * fixed.power->rodsW[0].value, 1e-9);
    // about uniform heat: Delta T near P / (4 pi K L), K = 0.14 W/(cm K), L = 2.3 cm
    const double uniform = fixed.power->rodsHeatW[0].value / (4 * M_PI * 0.14 * 2.3);
    EXPECT_NEAR(fixed.thermal[0]->deltaTK, uniform, 0.5 * uniform);
    EXPECT_GT(fixed.thermal[0]->dnDt->fit.FocalCm(), 0);

    thermal.heatFraction.reset();
    thermal.laserWavelengthNm = 1064;
    thermal.nonradiativeShare = 0.1;
    s.rods[0].thermal = thermal;
    const AnalysisResult byLine = AnalyseScene(s, RunOf(100'000));
    const std::vector<double>& absorbed = byLine.spectrum.rodsAbsorbed[0];
    const std::vector<double>& edges = byLine.spectrum.edgesNm;
    double heat = 0;
    for (std::size_t b = 0; b < absorbed.size(); ++b) {
        const double middle = 0.5 * (edges[b] + edges[b + 1]);
        const double nm = middle < 815 ? 750 : 880; // the bins hold the two lines
        heat += absorbed[b] * (edges[b + 1] - edges[b]) * (1 - 0.9 * nm / 1064);
    }
    EXPECT_NEAR(byLine.power->rodsHeatW[0].value, heat * byLine.power->emittedW, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Scenes with spectra, read and refused

class SpectralSceneFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("orvane_spectra_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Write("alpha.csv", "# Nd doping: example\nwavelength_nm,alpha_per_cm\n300,1\n1200,2\n");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name) << text;
    }
    std::string Scene(const std::string& lamp, const std::string& absorption) {
        return R"({"version": 1, "height": 23, "caps": {"reflectance": 0.7},
            "wall": {"shape": "ellipse", "a": 10.71, "b": 9.471, "reflectance": 0.7},
            "lamps": [{"x": 5, "y": 0, "radius": 2)" +
               lamp + R"(}], "rods": [{"x": -5, "y": 0, "radius": 2.5, "model": "dielectric",
            "index": 1.82, "absorption": )" +
               absorption + "}]}";
    }
    std::filesystem::path folder_;
};

TEST_F(SpectralSceneFileTest, TablesAreReadBesideTheSceneAndWrittenBack) {
    Write("scene.json",
          Scene(R"(, "spectrum": {"greybody": {"temperature": 9000, "emissivity": "from-power",
                  "from": 400, "to": 1100}}, "transmission": "kirchhoff",
                  "electrical_power": 1500, "radiative_efficiency": 0.55)",
                R"({"table": "alpha.csv"})"));
    const SceneReading reading = ReadSceneFile((folder_ / "scene.json").string());
    ASSERT_TRUE(reading.scene) << JoinedMessages(reading.problems);
    const auto& table = reading.scene->rods[0].absorption.table;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->value, (std::vector<double>{1, 2}));
    EXPECT_TRUE(reading.scene->lamps[0].transmission.byRule);
    EXPECT_TRUE(reading.scene->lamps[0].spectrum->greybody->emissivity.byRule);
    // written elsewhere, the table is named relative to the new file, and reads back the same
    std::filesystem::create_directories(folder_ / "out");
    std::string problem;
    ASSERT_TRUE(WriteSceneFile((folder_ / "out" / "copy.json").string(), *reading.scene, problem))
        << problem;
    const SceneReading again = ReadSceneFile((folder_ / "out" / "copy.json").string());
    ASSERT_TRUE(again.scene) << JoinedMessages(again.problems);
    EXPECT_EQ(*again.scene, *reading.scene);
}

struct BadSpectralScene {
    const char* name;
    const char* lamp;
    const char* absorption;
    const char* expected;
};

class BadSpectralSceneTest : public SpectralSceneFileTest,
                             public testing::WithParamInterface<BadSpectralScene> {};

TEST_P(BadSpectralSceneTest, IsRefusedBeforeTracing) {
    const BadSpectralScene& c = GetParam();
    Write("bad.csv", "wavelength_nm,alpha_per_cm\n500,1\n400,2\n");
    Write("scene.json", Scene(c.lamp, c.absorption));
    const SceneReading reading = ReadSceneFile((folder_ / "scene.json").string());
    EXPECT_FALSE(reading.scene);
    EXPECT_NE(JoinedMessages(reading.problems).find(c.expected), std::string::npos)
        << JoinedMessages(reading.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BadSpectralSceneTest,
    testing::Values(
        BadSpectralScene{"NoOverlap",
                         R"(, "spectrum": {"greybody": {"temperature": 6000, "emissivity": 1,
                            "from": 1300, "to": 1500}})",
                         R"({"table": "alpha.csv"})", "covers 300 to 1200 nm"},
        BadSpectralScene{"TableWithoutSpectra", "", R"({"table": "alpha.csv"})",
                         "every lamp needs a spectrum"},
        BadSpectralScene{"BadFileNamesItsLine",
                         R"(, "spectrum": {"greybody": {"temperature": 6000, "emissivity": 1,
                            "from": 400, "to": 500}})",
                         R"({"table": "bad.csv"})", "bad.csv, line 3"},
        BadSpectralScene{"MissingFile",
                         R"(, "spectrum": {"greybody": {"temperature": 6000, "emissivity": 1,
                            "from": 400, "to": 500}})",
                         R"({"table": "none.csv"})", "cannot read the table"},
        BadSpectralScene{"KirchhoffWithoutGreybody", R"(, "transmission": "kirchhoff")", "0.1",
                         "needs the lamp's spectrum to be a greybody"},
        BadSpectralScene{"PowerWithoutEfficiency", R"(, "electrical_power": 100)", "0.1",
                         "give both"},
        BadSpectralScene{"FromPowerWithoutWatts",
                         R"(, "spectrum": {"greybody": {"temperature": 6000,
                            "emissivity": "from-power", "from": 400, "to": 500}})",
                         "0.1",
                         "lamps.0.spectrum.greybody.emissivity is \"from-power\", which needs "
                         "lamps.0's electrical_power and radiative_efficiency"},
        BadSpectralScene{"EmissivityOfAnotherName",
                         R"(, "spectrum": {"greybody": {"temperature": 6000,
                            "emissivity": "kirchhoff", "from": 400, "to": 500}})",
                         "0.1", "emissivity must be a number or \"from-power\""}),
    [](const testing::TestParamInfo<BadSpectralScene>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// A greybody's watts: the lamp's surface radiates what its watts give the greybody

// Planck's radiance from `fromNm` to `toNm` at `kelvin`, W / (m^2 sr), in closed form: with
// x = hc / (lambda k T), B d(lambda) = 2 (kT)^4 / (h^3 c^2) x^3 / (e^x - 1) dx, and the
// integral of x^3 / (e^x - 1) from x to infinity is the sum over n of
// e^(-nx) (x^3 / n + 3 x^2 / n^2 + 6 x / n^3 + 6 / n^4).
double ClosedBandRadiance(double fromNm, double toNm, double kelvin) {
    const double h = 6.62607015e-34;
    const double c = 299792458.0;
    const double k = 1.380649e-23;
    const auto tail = [&](double nm) {
        const double x = h * c / (nm * 1e-9 * k * kelvin);
        double sum = 0;
        for (double n = 1; n <= 2000; ++n) {
            sum += std::exp(-n * x) * (x * x * x / n + 3 * x * x / (n * n) + 6 * x / (n * n * n) +
                                       6 / (n * n * n * n));
        }
        return sum;
    };
    return 2 * std::pow(k * kelvin, 4) / (h * h * h * c * c) * (tail(toNm) - tail(fromNm));
}

// The watts a black cylinder of radius r and height h (in metres) radiates over the band.
double ClosedBlackWatts(double r, double h, double fromNm, double toNm, double kelvin) {
    return 2 * M_PI * r * h * M_PI * ClosedBandRadiance(fromNm, toNm, kelvin);
}

// A figure as the messages show it: three significant digits.
std::string Rounded(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return ShortestText(std::strtod(text, nullptr));
}

// The default cavity's lamp a greybody of `kelvin` over [from, to] nm with `emissivity` (or
// "from-power"), radiating `watts` (electrical power twice that at efficiency 0.5).
Scene GreybodyScene(double kelvin, double from, double to, std::optional<double> emissivity,
                    double watts) {
    Scene s = DefaultScene();
    Greybody g{kelvin, emissivity.value_or(0), from, to};
    g.emissivity.byRule = !emissivity;
    s.lamps[0].spectrum = LampSpectrum{};
    s.lamps[0].spectrum->greybody = g;
    s.lamps[0].electricalPower = 2 * watts;
    s.lamps[0].radiativeEfficiency = 0.5;
    s.lamps[0].transmission.byRule = true; // Kirchhoff's law
    return s;
}

struct FromPowerCase {
    const char* name;
    LengthUnit unit;
    double radius; // in the unit
    double height; // in the unit
    double metres; // per unit
    double kelvin;
    double from;
    double to;
    double watts;     // radiated
    double lineShare; // of a line added, relative to the greybody's power; 0: none
};

class FromPowerTest : public testing::TestWithParam<FromPowerCase> {};

TEST_P(FromPowerTest, EmissivityIsTheWattsOverTheClosedFormAndTheLampPassesTheRest) {
    const FromPowerCase& c = GetParam();
    Scene s = GreybodyScene(c.kelvin, c.from, c.to, std::nullopt, c.watts);
    s.unit = c.unit;
    s.height = c.height;
    s.lamps[0].radius = c.radius;
    const double f = c.radius / 2; // the default cavity's other lengths kept in proportion
    s.wall.a *= f;
    s.wall.b *= f;
    s.lamps[0].x *= f;
    s.rods[0].x *= f;
    s.rods[0].radius *= f;
    if (c.lineShare > 0) {
        s.lamps[0].spectrum->lines = SpectralTable{
            "", SpectralColumn::RelativePower, {0.5 * (c.from + c.to)}, {c.lineShare}};
    }
    ASSERT_EQ(JoinedMessages(ValidateScene(s)), "");
    const double black =
        ClosedBlackWatts(c.radius * c.metres, c.height * c.metres, c.from, c.to, c.kelvin);
    const double expected = c.watts / (1 + c.lineShare) / black;
    EXPECT_NEAR(LampEmissivity(s, s.lamps[0]), expected, 1e-9 * expected);
    const TracedScene traced = TraceScene(s);
    EXPECT_NEAR(traced.scene.lamps[0].transmission, 1 - expected, 1e-12);
    EXPECT_NEAR(traced.scene.lamps[0].spectrum->greybody->emissivity, expected, 1e-9 * expected);
}

INSTANTIATE_TEST_SUITE_P(
    Greybody, FromPowerTest,
    testing::Values(
        // the example's lamp: 1 kW from 2.5 x 75 mm at 9,500 K, emissivity about 0.0032
        FromPowerCase{"SpectralHead", LengthUnit::Mm, 2.5, 75, 1e-3, 9500, 350, 1100, 1000, 0},
        FromPowerCase{"Centimetres", LengthUnit::Cm, 0.25, 7.5, 1e-2, 9500, 350, 1100, 1000, 0},
        FromPowerCase{"Inches", LengthUnit::In, 0.1, 3, 0.0254, 6000, 400, 1000, 300, 0},
        FromPowerCase{"MetresAndAWarmLamp", LengthUnit::M, 0.002, 0.023, 1, 3000, 400, 1000, 100,
                      0},
        // a line of a quarter of the greybody's power: the greybody radiates 4/5 of the watts
        FromPowerCase{"WithALine", LengthUnit::Mm, 2, 23, 1e-3, 6000, 400, 1000, 500, 0.25}),
    [](const testing::TestParamInfo<FromPowerCase>& info) { return info.param.name; });

struct WattsMismatch {
    const char* name;
    std::optional<double> emissivity; // nothing: "from-power"
    double ratio;                     // the surface's watts over the lamp's
    bool refused;
};

class WattsMismatchTest : public testing::TestWithParam<WattsMismatch> {};

TEST_P(WattsMismatchTest, BeyondAFactorTwoIsRefusedWithBothFigures) {
    const WattsMismatch& c = GetParam();
    // 6000 K from 400 to 1000 nm on the default lamp, 2 x 23 mm
    const double black = ClosedBlackWatts(2e-3, 23e-3, 400, 1000, 6000);
    const double surface = c.emissivity.value_or(1) * black;
    const double watts = surface / c.ratio;
    const Problems problems = ValidateScene(GreybodyScene(6000, 400, 1000, c.emissivity, watts));
    if (!c.refused) {
        EXPECT_EQ(JoinedMessages(problems), "");
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << JoinedMessages(problems);
    const std::string& m = problems[0].message;
    EXPECT_EQ(problems[0].kind, ProblemKind::Range);
    EXPECT_EQ(m.rfind("lamps.0: ", 0), 0u) << m;
    EXPECT_NE(m.find(" " + Rounded(surface) + " W from 400 to 1000 nm"), std::string::npos) << m;
    EXPECT_NE(m.find("gives " + Rounded(watts) + " W"), std::string::npos) << m;
    EXPECT_NE(m.find(Rounded(watts / black)), std::string::npos) << m; // the emissivity that fits
}

INSTANTIATE_TEST_SUITE_P(
    Greybody, WattsMismatchTest,
    testing::Values(WattsMismatch{"SurfaceBeyondTwiceTheWatts", 0.5, 2.5, true},
                    WattsMismatch{"SurfaceWithinTwiceTheWatts", 0.5, 1.9, false},
                    WattsMismatch{"WattsBeyondTwiceTheSurface", 0.5, 1 / 2.5, true},
                    WattsMismatch{"WattsWithinTwiceTheSurface", 0.5, 1 / 1.9, false},
                    // the fitting emissivity would be 1.5: none fits
                    WattsMismatch{"WattsBeyondTwiceABlackSurface", 1, 1 / 3.0, true},
                    WattsMismatch{"FromPowerBelowOne", std::nullopt, 1.001, false},
                    WattsMismatch{"FromPowerAboveOne", std::nullopt, 1 / 1.5, true}),
    [](const testing::TestParamInfo<WattsMismatch>& info) { return info.param.name; });

// The README's run of examples/spectral_head.json: rod 0.92779 +- 0.00035 (95%) at 200,000 rays.
constexpr double kReadmeRod = 0.92779;
constexpr double kReadmeRodHalfWidth = 0.00035;
constexpr long long kExampleRays = 100'000;

// examples/spectral_head.json: its lamp's emissivity from its watts, and the figures the README
// shows for it.
TEST(SpectralHeadExampleTest, ItsEmissivityComesFromItsWattsAndItsRodTakesTheReadmesShare) {
    const std::filesystem::path example =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" /
        "spectral_head.json";
    const SceneReading reading = ReadSceneFile(example.string());
    ASSERT_TRUE(reading.scene) << JoinedMessages(reading.problems);
    const ::Scene& s = *reading.scene;
    const double expected = 1000 / ClosedBlackWatts(2.5e-3, 75e-3, 350, 1100, 9500);
    EXPECT_NEAR(LampEmissivity(s, s.lamps[0]), expected, 1e-9 * expected);
    EXPECT_NEAR(expected, 0.00318, 0.00001);
    const AnalysisResult r = AnalyseScene(s, RunOf(kExampleRays, 5));
    // an independent run agrees with the README's within a few standard errors
    EXPECT_NEAR(r.fractions.rod.value, kReadmeRod,
                4 * std::hypot(StandardError(r.fractions.rod), kReadmeRodHalfWidth / 1.96));
    ASSERT_TRUE(r.power);
    EXPECT_EQ(r.power->emittedW, 1000);
    EXPECT_NEAR(r.power->rodsHeatW[0].value, 0.35 * 1000 * r.fractions.rod.value, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// The map's spread without the bias of noise

// The default dielectric cavity's cv, converged.
constexpr double kConvergedCv = 0.459;

// The default cavity with its dielectric rod, as the classic window gives it.
Scene DefaultDielectric() {
    AnalysisOptions o;
    o.rod = RodModel::Dielectric;
    return ClassicScene(testcav::DefaultCavity(), false, o);
}

TEST(MapSpreadTest, CvAtHalfAMillionRaysIsWithinFiveThousandths) {
    for (std::uint64_t seed : {1, 2}) {
        const AnalysisResult r = AnalyseScene(DefaultDielectric(), RunOf(500'000, seed));
        EXPECT_NEAR(r.uniformity.cv, kConvergedCv, 0.005) << "seed " << seed;
        EXPECT_EQ(r.uniformityOf, "absorption");
    }
}

TEST(MapSpreadTest, CvAtFiftyThousandRaysIsUnbiasedAndItsHalfWidthCovers) {
    double mean = 0;
    int covered = 0;
    const int seeds = 20;
    for (int seed = 1; seed <= seeds; ++seed) {
        const AnalysisResult r = AnalyseScene(DefaultDielectric(), RunOf(50'000, seed));
        mean += r.uniformity.cv / seeds;
        covered += std::fabs(r.uniformity.cv - kConvergedCv) <= r.uniformity.cvHalfWidth;
    }
    EXPECT_NEAR(mean, kConvergedCv, 0.003);
    EXPECT_GE(covered, 17);
}

TEST(MapSpreadTest, ABlackRodsFigureIsItsArrival) {
    const AnalysisResult r = AnalyseScene(DefaultScene(), RunOf(20'000));
    EXPECT_EQ(r.uniformityOf, "arrival");
    EXPECT_EQ(r.uniformity.cv, r.rodMap.arrivalUniformity.cv);
}

} // namespace
