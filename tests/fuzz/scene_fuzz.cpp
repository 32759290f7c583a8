// The scene fuzz driver: generated scene files and spectral tables thrown at the reader, each
// case ending either in a scene that traces (every fraction finite, in [0, 1], summing to 1)
// or in a refusal whose every problem is a non-empty line of valid UTF-8. Anything else (an
// exception of another type, a crash, a case that runs too long) is a finding: the seed and
// step are printed so that `scene_fuzz --seed S --replay STEP` runs that case alone.
//
//   scene_fuzz --seed S --steps N [--seconds T] [--replay STEP] [--verbose] [--keep]
// --keep leaves the case's scene text as case.json in the folder it names, for a replay.
//
// Every case draws its decisions from std::mt19937_64 seeded with (seed, step), so a step can
// be replayed without the ones before it.

#include "analysis/analysis.h"
#include "scene/problem.h"
#include "scene/scene_edit.h"
#include "scene/scene_file.h"
#include "scene/spectral_csv.h"
#include "scene/validate.h"
#include "tests/support/scenes.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifndef ORVANE_SOURCE_DIR
#define ORVANE_SOURCE_DIR "."
#endif

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

/// Seconds one case may take before it is a finding.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// the sanitizers make a trace of a 100,000-vertex wall several times slower
constexpr double kCaseSeconds = 40;
#else
constexpr double kCaseSeconds = 5;
#endif
/// Seconds after which the watchdog ends a case that does not return.
constexpr double kHangSeconds = 60;

struct Finding {
    std::string what;
};

/// Whether `text` is valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool ValidUtf8(const std::string& text) {
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        const unsigned c = byte(i);
        int more = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= text.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

/// A finding when a problem is not a sentence for the user.
void CheckProblems(const Problems& problems, const char* where) {
    if (problems.empty()) {
        throw Finding{std::string(where) + ": a refusal without problems"};
    }
    for (const Problem& p : problems) {
        if (p.message.empty()) {
            throw Finding{std::string(where) + ": an empty problem message"};
        }
        if (p.message.find_first_of("\r\n") != std::string::npos) {
            throw Finding{std::string(where) + ": a problem of more than one line: " + p.message};
        }
        if (!ValidUtf8(p.message)) {
            throw Finding{std::string(where) + ": a problem that is not UTF-8: " + p.message};
        }
        if (p.kind != ProblemKind::Range && p.kind != ProblemKind::Input) {
            throw Finding{std::string(where) + ": a problem of no kind"};
        }
    }
}

/// What a case ended in.
enum class Outcome { Traced, Refused };

/// Whether each case's scene text is kept in the case's folder (`--keep`).
bool gKeep = false;

/// The analysis's cancel flag, set by the watchdog when a case runs too long.
std::atomic<bool> gCancel{false};

/// Traces `scene` with few rays and checks its fractions; the result.
AnalysisResult TraceChecked(const Scene& scene, std::uint64_t seed) {
    AnalysisOptions o;
    o.rays = 200 + static_cast<long long>(seed % 301);
    o.seed = seed;
    o.threads = 1;
    o.mapSize = 8;
    AnalysisResult r;
    try {
        r = AnalyseScene(scene, o, {}, &gCancel);
    } catch (const ProblemError& e) {
        CheckProblems(e.problems(), "the analysis's refusal of a scene the reader accepted");
        throw Finding{std::string("the analysis refuses a scene the reader accepted: ") + e.what()};
    }
    if (r.cancelled) {
        throw Finding{"the analysis ran past the case's time bound"};
    }
    const PowerFractions& f = r.fractions;
    const Estimate* all[] = {&f.rod, &f.lamp, &f.wall, &f.caps, &f.tubes, &f.escaped, &f.limit};
    const char* names[] = {"rod", "lamp", "wall", "caps", "tubes", "escaped", "limit"};
    double sum = 0;
    for (int k = 0; k < 7; ++k) {
        const double v = all[k]->value;
        if (!std::isfinite(v) || v < 0 || v > 1 || !std::isfinite(all[k]->halfWidth) ||
            all[k]->halfWidth < 0) {
            std::ostringstream out;
            out.precision(17);
            out << "fraction " << names[k] << " = " << v << " +- " << all[k]->halfWidth;
            throw Finding{out.str()};
        }
        sum += v;
    }
    if (std::fabs(sum - 1) > 1e-9) {
        std::ostringstream out;
        out.precision(17);
        out << "the fractions sum to " << sum;
        throw Finding{out.str()};
    }
    return r;
}

/// Traces `scene` with few rays and checks its fractions.
Outcome CheckTrace(const Scene& scene, std::uint64_t seed) {
    TraceChecked(scene, seed);
    return Outcome::Traced;
}

/// Reads `text` as a scene and checks what comes of it; an accepted scene is also written and
/// read back, and must come back the same.
Outcome CheckSceneText(const std::string& text, const std::string& folder, std::uint64_t seed,
                       bool roundTrip) {
    SceneReading reading;
    try {
        reading = ParseScene(text, folder);
    } catch (const ProblemError& e) {
        CheckProblems(e.problems(), "ParseScene's ProblemError");
        return Outcome::Refused;
    }
    if (!reading.problems.empty()) {
        if (reading.scene) {
            throw Finding{"a scene read together with problems"};
        }
        CheckProblems(reading.problems, "ParseScene");
        return Outcome::Refused;
    }
    if (!reading.scene) {
        throw Finding{"ParseScene gave neither a scene nor a problem"};
    }
    if (roundTrip) {
        const std::string again = SceneJson(*reading.scene, folder);
        const SceneReading back = ParseScene(again, folder);
        if (!back.scene) {
            throw Finding{"the scene written does not read back: " + JoinedMessages(back.problems) +
                          "\n" + again};
        }
        if (!(*back.scene == *reading.scene)) {
            throw Finding{"the scene written reads back different:\n" + again};
        }
    }
    return CheckTrace(*reading.scene, seed);
}

// ---------------------------------------------------------------------------------------------
// Generation

/// The case's generator: its own stream for (seed, step).
std::mt19937_64 Seeded(std::uint64_t seed, long long step) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(step),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(step) >> 32)};
    return std::mt19937_64(seq);
}

class Case {
  public:
    Case(std::uint64_t seed, long long step, const std::filesystem::path& folder)
        : rng_(Seeded(seed, step)), folder_(folder),
          seed_(seed ^ static_cast<std::uint64_t>(step) * 0x9E3779B97F4A7C15ULL) {}

    /// Runs one case; throws Finding.
    std::string Run(const std::vector<std::string>& examples) {
        const int kind = Int(0, 99);
        if (kind < 25) {
            return MutatedScene(examples);
        } else if (kind < 30) {
            return ScaledScene();
        } else if (kind < 45) {
            return PolygonScene();
        } else if (kind < 60) {
            return TouchingScene();
        } else if (kind < 72) {
            return BrokenText(examples);
        } else if (kind < 86) {
            return DirectCsv();
        }
        return SceneWithCsv();
    }

  private:
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <class T> const T& Pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }

    std::string Check(const std::string& text, bool roundTrip = true) {
        if (gKeep) {
            std::ofstream(folder_ / "case.json", std::ios::binary) << text;
        }
        const Outcome o = CheckSceneText(text, folder_.string(), seed_, roundTrip);
        return o == Outcome::Traced ? "traced" : "refused";
    }

    /// A valid scene to start from: an example, or one built here.
    Json BaseScene(const std::vector<std::string>& examples) {
        if (!examples.empty() && Chance(0.6)) {
            return Json::parse(Pick(examples));
        }
        Scene s = testscene::DefaultScene(Real(0, 1), Real(0, 1));
        if (Chance(0.3)) {
            s.wall.shape = Chance(0.5) ? WallShape::Oval : WallShape::DoubleEllipse;
        }
        if (Chance(0.3)) {
            s.rods[0].model = RodModel::Dielectric;
        }
        if (Chance(0.2)) {
            s.lamps[0].emission = Emission::Volume;
        }
        if (Chance(0.2)) {
            s.apertureX = Real(-12, 12);
        }
        return Json::parse(SceneJson(s));
    }

    /// Every place in `j`, as JSON pointers.
    void Places(const Json& j, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
        out.push_back(at);
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                Places(*it, at / it.key(), out);
            }
        } else if (j.is_array() && j.size() <= 64) {
            for (std::size_t k = 0; k < j.size(); ++k) {
                Places(j[k], at / k, out);
            }
        } else if (j.is_array()) {
            for (int k = 0; k < 4; ++k) {
                const std::size_t i =
                    static_cast<std::size_t>(Int(0, static_cast<int>(j.size()) - 1));
                Places(j[i], at / i, out);
            }
        }
    }

    std::string OddString() {
        static const std::vector<std::string> odd = {
            "",
            "mm ",
            "MM",
            "\xC3\xA9",             // e acute
            "\xE9",                 // Latin-1, not UTF-8
            "\xC0\xAF",             // overlong
            "\xED\xA0\x80",         // a surrogate in UTF-8
            "\xF4\x90\x80\x80",     // past U+10FFFF
            "\xEF\xBB\xBFmm",       // BOM
            std::string("m\0m", 3), // a NUL
            "\xE2\x80\x8Bmm",       // zero-width space
            "lambert\n",
            "ellipse\r\n",
            "\xF0\x9F\x98\x80", // an emoji
            "../../../../../../etc/passwd",
            "/dev/zero",
            "\xFF\xFE",
        };
        return Pick(odd);
    }

    /// A JSON text with `value` replacing the place `at` of `j` as raw text.
    static std::string WithRaw(Json j, const Json::json_pointer& at, const std::string& raw) {
        const std::string marker = "\"@@RAW@@\"";
        j[at] = "@@RAW@@";
        std::string text = j.dump(1, ' ', false, Json::error_handler_t::ignore);
        const std::size_t p = text.find(marker);
        if (p != std::string::npos) {
            text.replace(p, marker.size(), raw);
        }
        return text;
    }

    std::string MutatedScene(const std::vector<std::string>& examples) {
        Json j = BaseScene(examples);
        std::string raw;      // a text value put in as written
        std::string oddBytes; // a string's bytes put in as they are
        Json::json_pointer rawAt;
        const int mutations = Int(1, 3);
        for (int m = 0; m < mutations; ++m) {
            std::vector<Json::json_pointer> places;
            Places(j, Json::json_pointer(), places);
            const Json::json_pointer at = Pick(places);
            if (at.empty()) {
                continue;
            }
            Json& v = j[at];
            const int what = Int(0, 14);
            switch (what) {
            case 0: { // delete the key or element
                Json& parent = j[at.parent_pointer()];
                if (parent.is_object()) {
                    parent.erase(at.back());
                } else if (parent.is_array() && !parent.empty()) {
                    parent.erase(parent.begin() + Int(0, static_cast<int>(parent.size()) - 1));
                }
                break;
            }
            case 1: { // another type
                const Json others[] = {Json(nullptr),       Json(true),     Json("text"),
                                       Json::array(),       Json::object(), Json(7),
                                       Json::array({1, 2}), Json(-2.5)};
                v = others[Int(0, 7)];
                break;
            }
            case 2:
                v = 0;
                break;
            case 3:
                v = v.is_number() ? Json(-v.get<double>()) : Json(-1);
                break;
            case 4:
                v = Chance(0.5) ? 1e300 : -1e300;
                break;
            case 5:
                v = Chance(0.5) ? 1e-300 : std::numeric_limits<double>::denorm_min();
                break;
            case 6:
            case 7: {
                static const char* texts[] = {"NaN",    "Infinity", "-Infinity", "1e999",
                                              "-1e999", "1e-999",   "nan",       "0x10",
                                              "+1",     ".5",       "1.",        "01",
                                              "1e",     "-0",       "1E+308",    "2.5e-324"};
                raw = texts[Int(0, 15)];
                rawAt = at;
                break;
            }
            case 8:
                j["unit"] = Pick(
                    std::vector<std::string>{"mm", "cm", "m", "in", "ft", "MM", "", "\xC2\xB5m"});
                break;
            case 9: { // JSON escapes it when it is UTF-8; else its bytes go in as they are
                const std::string odd = OddString();
                if (ValidUtf8(odd) && Chance(0.7)) {
                    v = odd;
                } else {
                    v = "@@ODD@@";
                    oddBytes = odd;
                }
                break;
            }
            case 10: // an unknown key beside
                if (v.is_object()) {
                    v[Pick(std::vector<std::string>{"colour", "A", "x ", "\xE9", ""})] = 1;
                }
                break;
            case 11: // a number a little off
                if (v.is_number()) {
                    v = v.get<double>() * Real(0.5, 2);
                }
                break;
            case 12: // the array grows or shrinks
                if (v.is_array() && !v.empty()) {
                    if (Chance(0.5)) {
                        v.push_back(v.back());
                    } else {
                        v.erase(v.begin());
                    }
                }
                break;
            case 13: // version
                j["version"] = Pick(
                    std::vector<Json>{Json(0), Json(2), Json(1.0), Json("1"), Json(1.5), Json(-1)});
                break;
            default: // an integer where a real is wanted, or a huge one
                v = Pick(std::vector<Json>{Json(1), Json(std::numeric_limits<std::int64_t>::max()),
                                           Json(std::numeric_limits<std::uint64_t>::max()),
                                           Json(-2147483649LL)});
                break;
            }
        }
        std::string text;
        if (!raw.empty() && !rawAt.empty()) {
            try {
                text = WithRaw(j, rawAt, raw);
            } catch (const Json::exception&) { // the place is gone: no raw value
                text = j.dump(-1, ' ', false, Json::error_handler_t::ignore);
            }
        } else {
            text = j.dump(Chance(0.5) ? -1 : 2, ' ', false, Json::error_handler_t::ignore);
        }
        for (std::size_t p = text.find("@@ODD@@"); p != std::string::npos;
             p = text.find("@@ODD@@", p + oddBytes.size())) {
            text.replace(p, 7, oddBytes);
        }
        return "mutated " + Check(text);
    }

    /// Points of an ellipse, disturbed as the case says.
    std::string PolygonScene() {
        int n;
        const int size = Int(0, 999);
        if (size == 0) {
            n = Int(20'000, 100'000);
        } else if (size < 10) {
            n = Int(1'000, 10'000);
        } else if (size < 100) {
            n = Int(100, 1'000);
        } else {
            n = Int(1, 100);
        }
        const double a = testscene::kA;
        const double b = testscene::kB;
        std::vector<Point2> p;
        const bool clockwise = Chance(0.5);
        for (int k = 0; k < n; ++k) {
            const double t = 2 * std::numbers::pi * k / n * (clockwise ? -1 : 1);
            p.push_back({a * std::cos(t), b * std::sin(t)});
        }
        const int disturbances = Int(0, 3);
        for (int d = 0; d < disturbances && !p.empty(); ++d) {
            const std::size_t i = static_cast<std::size_t>(Int(0, static_cast<int>(p.size()) - 1));
            const std::size_t next = (i + 1) % p.size();
            switch (Int(0, 6)) {
            case 0: // a repeated point
                p.insert(p.begin() + static_cast<long>(i), p[i]);
                break;
            case 1: { // a collinear point in the middle of an edge
                const Point2 m{(p[i].x + p[next].x) / 2, (p[i].y + p[next].y) / 2};
                p.insert(p.begin() + static_cast<long>(next), m);
                break;
            }
            case 2: { // crossing: two vertices swapped
                const std::size_t j =
                    static_cast<std::size_t>(Int(0, static_cast<int>(p.size()) - 1));
                std::swap(p[i], p[j]);
                break;
            }
            case 3: { // a pinch: a vertex pulled to (almost) touch the opposite side
                const std::size_t j = (i + p.size() / 2) % p.size();
                const double eps = Pick(std::vector<double>{0, 1e-300, 1e-15, 1e-9, 1e-3});
                p[i] = {p[j].x * (1 - eps), p[j].y * (1 - eps)};
                break;
            }
            case 4: // a spike out far
                p[i] = {p[i].x * 1e6, p[i].y * 1e6};
                break;
            case 5: // an almost equal neighbour
                p.insert(p.begin() + static_cast<long>(next),
                         Point2{std::nextafter(p[i].x, 1e9), p[i].y});
                break;
            default: // a collinear run: three points on the x axis
                p = {{-a, 0}, {0, 0}, {a, 0}};
                break;
            }
        }
        Scene s = testscene::DefaultScene();
        s.wall.shape = WallShape::Polygon;
        s.wall.points = p;
        if (Chance(0.3)) {
            s.rods[0].model = RodModel::Dielectric;
        }
        return "polygon(" + std::to_string(p.size()) + ") " + Check(SceneJson(s), n < 2000);
    }

    /// A value near `x` by up to two ulps either way.
    double Near(double x) {
        const int steps = Int(-2, 2);
        for (int k = 0; k < std::abs(steps); ++k) {
            x = std::nextafter(x, steps > 0 ? 1e300 : -1e300);
        }
        return x;
    }

    /// Bodies touching the wall or each other to the last bit.
    std::string TouchingScene() {
        Scene s = testscene::DefaultScene();
        const double a = testscene::kA;
        const double b = testscene::kB;
        const double c = testscene::FocalHalf();
        const double r = s.lamps[0].radius;
        const double rr = s.rods[0].radius;
        switch (Int(0, 7)) {
        case 0: // the lamp at the wall's vertex on x (curvature b^2/a > r there)
            s.lamps[0].x = Near(a - r);
            break;
        case 1: // the rod at the vertex on -x
            s.rods[0].x = Near(-(a - rr));
            break;
        case 2: // the lamp at the wall's vertex on y
            s.lamps[0].x = 0;
            s.lamps[0].y = Near(b - r);
            s.rods[0].y = -2;
            s.rods[0].x = -c;
            break;
        case 3: // lamp and rod touching each other
            s.rods[0].x = Near(c - r - rr);
            break;
        case 4: { // a circle wall of radius R, the lamp touching it at an angle
            s.wall.a = s.wall.b = Near(a);
            const double t = Real(0, 2 * std::numbers::pi);
            const double d = a - r;
            s.lamps[0].x = Near(d * std::cos(t));
            s.lamps[0].y = Near(d * std::sin(t));
            s.rods[0].x = -s.lamps[0].x * 0.1;
            s.rods[0].y = -s.lamps[0].y * 0.1;
            s.rods[0].radius = 1;
            break;
        }
        case 5: { // a square polygon wall, the lamp touching an edge or a corner
            const double h = 10;
            s.wall.shape = WallShape::Polygon;
            s.wall.points = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            if (Chance(0.5)) {
                s.lamps[0].x = Near(h - r);
                s.lamps[0].y = Real(-h + r, h - r);
            } else { // the corner: touching both edges at once
                s.lamps[0].x = Near(h - r);
                s.lamps[0].y = Near(h - r);
            }
            s.rods[0].x = -5;
            s.rods[0].y = 0;
            break;
        }
        case 6: { // a tube touching the wall
            TubeSpec t;
            t.around = BodyKind::Rod;
            t.body = 0;
            t.inner = Near(rr + 0.5);
            t.outer = Near(a - c);
            if (Chance(0.5)) {
                t.inner = Near(rr); // the fill of zero width
            }
            s.tubes.push_back(t);
            s.rods[0].model = RodModel::Dielectric;
            break;
        }
        default: { // the aperture plane through a body's edge
            s.apertureX = Near(Chance(0.5) ? -c - rr : c + r);
            break;
        }
        }
        if (Chance(0.3)) {
            s.wall.shape = WallShape::Oval;
        }
        if (Chance(0.3)) {
            s.unit = Pick(std::vector<LengthUnit>{LengthUnit::Cm, LengthUnit::M, LengthUnit::In});
        }
        return "touching " + Check(SceneJson(s));
    }

    /// A valid scene with every length times 10^e (|e| up to 330) and every absorption over
    /// it: refused only when a length leaves the range the geometry computes with, else traced
    /// to the unscaled scene's figures within a few standard errors (the same seed, so most
    /// rays take the same paths).
    std::string ScaledScene() {
        Scene s = testscene::DefaultScene(Real(0, 1), Real(0, 1));
        if (Chance(0.5)) {
            s.rods[0].model = RodModel::Dielectric;
            s.rods[0].absorption = Real(0.01, 2);
        }
        if (Chance(0.3)) {
            s.wall.shape = Chance(0.5) ? WallShape::Oval : WallShape::DoubleEllipse;
        }
        if (Chance(0.3)) {
            const std::vector<Point2> outline = WallOutline(s.wall);
            s.wall.shape = WallShape::Polygon;
            s.wall.points = outline;
        }
        const double e =
            Chance(0.5) ? Real(-330, 330) : Pick(std::vector<double>{-101, -99, 98, 100});
        const double f = std::pow(10.0, e);
        const Scene scaled = testscene::Scaled(s, f);
        const Problems problems = ValidateScene(scaled);
        // the default scene's lengths run from 2 (a radius) to 23 (the height): a factor from
        // 1e-99 to 1e98 keeps them all from 1e-100 to 1e100, one beyond 1e-101 or 1e99 does not
        if (!problems.empty()) {
            CheckProblems(problems, "the scaled scene's refusal");
            if (f >= 1e-99 && f <= 1e98) {
                throw Finding{"a scene scaled by 1e" + std::to_string(e) +
                              " is refused: " + JoinedMessages(problems)};
            }
            return "scaled refused";
        }
        if (!(f >= 1e-101 && f <= 1e99)) {
            throw Finding{"a scene scaled by 1e" + std::to_string(e) + " is accepted"};
        }
        const AnalysisResult base = TraceChecked(s, seed_);
        const AnalysisResult other = TraceChecked(scaled, seed_);
        const Estimate PowerFractions::*shares[] = {
            &PowerFractions::rod,  &PowerFractions::lamp,    &PowerFractions::wall,
            &PowerFractions::caps, &PowerFractions::escaped, &PowerFractions::limit};
        for (const auto share : shares) {
            const Estimate& x = base.fractions.*share;
            const Estimate& y = other.fractions.*share;
            const double se = std::hypot(x.halfWidth, y.halfWidth) / 1.96;
            if (std::fabs(x.value - y.value) > 5 * se + 1e-9) {
                std::ostringstream out;
                out.precision(17);
                out << "a scene scaled by 1e" << e << " traces to " << y.value << " +- "
                    << y.halfWidth << " against " << x.value << " +- " << x.halfWidth;
                throw Finding{out.str()};
            }
        }
        return "scaled traced";
    }

    /// Text that is not JSON or not UTF-8, or a scene cut off.
    std::string BrokenText(const std::vector<std::string>& examples) {
        std::string text = BaseScene(examples).dump(1);
        switch (Int(0, 6)) {
        case 0: { // deep nesting in place of a value
            const int depth = Pick(std::vector<int>{100, 1000, 10'000, 100'000});
            const std::string open = Pick(std::vector<std::string>{"[", "{\"a\":"});
            const std::string close = open == "[" ? "]" : "}";
            std::string deep;
            for (int k = 0; k < depth; ++k) {
                deep += open;
            }
            deep += "1";
            if (Chance(0.9)) {
                for (int k = 0; k < depth; ++k) {
                    deep += close;
                }
            }
            if (Chance(0.5)) {
                text = deep;
            } else {
                const std::size_t p = text.find("\"height\": ");
                if (p != std::string::npos) {
                    const std::size_t end = text.find_first_of(",}", p);
                    text.replace(p + 10, end - p - 10, deep);
                }
            }
            break;
        }
        case 1: // truncated at a random byte
            text.resize(static_cast<std::size_t>(Int(0, static_cast<int>(text.size()))));
            break;
        case 2: { // bytes that are not UTF-8, in a string or anywhere
            const int count = Int(1, 4);
            for (int k = 0; k < count; ++k) {
                const std::size_t p =
                    static_cast<std::size_t>(Int(0, static_cast<int>(text.size())));
                text.insert(p, 1, static_cast<char>(Int(0x80, 0xFF)));
            }
            break;
        }
        case 3: { // random bytes flipped
            const int count = Int(1, 8);
            for (int k = 0; k < count && !text.empty(); ++k) {
                text[static_cast<std::size_t>(Int(0, static_cast<int>(text.size()) - 1))] =
                    static_cast<char>(Int(0, 255));
            }
            break;
        }
        case 4: // a BOM, NULs, trailing text
            text = Pick(std::vector<std::string>{"\xEF\xBB\xBF" + text, text + std::string(1, '\0'),
                                                 text + "{}", text + " x", "\xFE\xFF" + text, "",
                                                 " ", "null", "[]", "{}", "1"});
            break;
        case 5: { // a duplicated key
            const std::size_t p = text.find('{');
            text.insert(p + 1, "\"height\": 5, ");
            break;
        }
        default: { // escapes of odd code points in the strings
            const std::size_t p = text.find("\"mm\"");
            if (p != std::string::npos) {
                text.replace(p, 4,
                             Pick(std::vector<std::string>{"\"\\ud800\"", "\"\\u0000mm\"",
                                                           "\"m\\u006d\"", "\"\\udc00\\ud800\"",
                                                           "\"\\uD83D\\uDE00\"", "\"\\x41\""}));
            }
            break;
        }
        }
        return "broken " + Check(text);
    }

    /// A spectral table's text, odd in the ways the case says.
    std::string CsvText(SpectralUse use) {
        std::string header;
        switch (use) {
        case SpectralUse::Emission:
            header = Pick(std::vector<std::string>{"relative_power", "relative_power_per_nm"});
            break;
        case SpectralUse::Lines:
            header = "relative_power";
            break;
        case SpectralUse::Absorption:
            header = Pick(std::vector<std::string>{"alpha_per_cm", "alpha_per_mm", "alpha_per_m"});
            break;
        case SpectralUse::Reflectance:
            header = "reflectance";
            break;
        }
        if (Chance(0.05)) {
            header = Pick(std::vector<std::string>{"reflectance", "alpha_per_cm", "x", ""});
        }
        const std::string sep =
            Chance(0.7) ? "," : Pick(std::vector<std::string>{";", "\t", " ", ", ", " ,"});
        const std::string eol =
            Chance(0.7) ? "\n" : Pick(std::vector<std::string>{"\r\n", "\r", "\n\n"});
        const bool decimalComma = Chance(0.1);
        std::string text;
        if (Chance(0.1)) {
            text += "\xEF\xBB\xBF";
        }
        if (Chance(0.3)) {
            text += "# a comment" + eol;
        }
        if (Chance(0.92)) {
            text += "wavelength_nm" + sep + header + eol;
        }
        int rows = Int(0, 40);
        if (Chance(0.05)) {
            rows = Int(1000, 5000);
        }
        double w = Real(100, 600);
        for (int k = 0; k < rows; ++k) {
            double value = Real(0, 1);
            if (Chance(0.02)) {
                value = Pick(std::vector<double>{-0.1, 1.5, 0, 1, 1e300, 1e-300});
            }
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out.precision(Int(3, 17));
            out << w << sep << value;
            std::string row = out.str();
            if (decimalComma) {
                for (char& ch : row) {
                    if (ch == '.') {
                        ch = ',';
                    }
                }
            }
            if (Chance(0.02)) {
                row = Pick(std::vector<std::string>{
                    "nan,0.5", "inf,0.5", "500,NaN", "1e999,1", "500", "500,0.5,0.7", "", "500,,",
                    " 500 , 0.5 ", "500,0.5 # note", "abc,def", "-5,0.5"});
            }
            text += row + eol;
            // mostly increasing; sometimes repeated or going back
            w += Chance(0.03) ? Pick(std::vector<double>{0, -10}) : Real(0.01, 50);
        }
        if (Chance(0.1) && !text.empty()) {
            text.resize(static_cast<std::size_t>(Int(0, static_cast<int>(text.size()))));
        }
        return text;
    }

    std::string DirectCsv() {
        const SpectralUse use = static_cast<SpectralUse>(Int(0, 3));
        const std::string text = CsvText(use);
        Problems problems;
        std::optional<SpectralTable> table;
        try {
            table = ParseSpectralCsv(text, "table.csv", use, problems);
        } catch (const ProblemError& e) {
            CheckProblems(e.problems(), "ParseSpectralCsv's ProblemError");
            return "csv refused";
        }
        if (table.has_value() == !problems.empty()) {
            throw Finding{"ParseSpectralCsv gave " +
                          std::string(table ? "a table and problems" : "neither") + ": " +
                          JoinedMessages(problems)};
        }
        if (!table) {
            CheckProblems(problems, "ParseSpectralCsv");
            return "csv refused";
        }
        const auto& w = table->wavelengthNm;
        const auto& v = table->value;
        if (w.empty() || w.size() != v.size()) {
            throw Finding{"a table read with " + std::to_string(w.size()) + " wavelengths and " +
                          std::to_string(v.size()) + " values"};
        }
        for (std::size_t k = 0; k < w.size(); ++k) {
            if (!std::isfinite(w[k]) || w[k] <= 0 || !std::isfinite(v[k]) || v[k] < 0 ||
                (k > 0 && !(w[k] > w[k - 1])) || (use == SpectralUse::Reflectance && v[k] > 1)) {
                throw Finding{"a table read with row " + std::to_string(k) +
                              " out of order or range"};
            }
        }
        return "csv read";
    }

    std::string SceneWithCsv() {
        Scene s = testscene::DefaultScene();
        Json j = Json::parse(SceneJson(s));
        const int where = Int(0, 3);
        const SpectralUse use = where == 0   ? SpectralUse::Reflectance
                                : where == 1 ? SpectralUse::Absorption
                                : where == 2 ? SpectralUse::Emission
                                             : SpectralUse::Absorption;
        const std::string name = Pick(std::vector<std::string>{"t.csv", "sub/../t.csv", "t .csv",
                                                               "\xC3\xA9.csv", "missing.csv"});
        const std::string text = CsvText(use);
        if (name != "missing.csv") {
            std::error_code ignored;
            std::filesystem::create_directories(folder_ / "sub", ignored);
            std::ofstream(folder_ / name, std::ios::binary) << text;
        }
        const Json table = {{"table", name}};
        switch (where) {
        case 0:
            j["wall"]["reflectance"] = table;
            break;
        case 1:
            j["rods"][0]["model"] = "dielectric";
            j["rods"][0]["absorption"] = table;
            break;
        case 2:
            j["lamps"][0]["spectrum"] = {{"table", name}};
            j["rods"][0]["model"] = "dielectric";
            j["rods"][0]["absorption"] = {{"table", "../data-absorption.csv"}};
            if (Chance(0.5)) {
                j["rods"][0]["absorption"] = 0.2;
            }
            break;
        default: {
            j["tubes"] = Json::array({{{"around", "rod"},
                                       {"body", 0},
                                       {"inner", 3},
                                       {"outer", 3.5},
                                       {"fill_absorption", table}}});
            break;
        }
        }
        return "scene-csv " + Check(j.dump(1));
    }

    std::mt19937_64 rng_;
    std::filesystem::path folder_;
    std::uint64_t seed_;
};

/// Reads the example scenes that parse, to mutate.
std::vector<std::string> Examples() {
    std::vector<std::string> out;
    const std::filesystem::path dir = std::filesystem::path(ORVANE_SOURCE_DIR) / "examples";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            if (!Json::parse(text.str()).is_discarded()) {
                out.push_back(text.str());
            }
        } catch (const Json::exception&) {
        }
    }
    return out;
}

/// Ends the process when a case does not return within kHangSeconds, after setting the
/// analysis's cancel flag at kCaseSeconds.
class Watchdog {
  public:
    Watchdog() : thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Start(std::uint64_t seed, long long step) {
        std::lock_guard lock(mutex_);
        seed_ = seed;
        step_ = step;
        started_ = Clock::now();
        running_ = true;
        gCancel = false;
    }
    void Stop() {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

  private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200));
            if (!running_) {
                continue;
            }
            const double s = std::chrono::duration<double>(Clock::now() - started_).count();
            if (s > kCaseSeconds) {
                gCancel = true;
            }
            if (s > kHangSeconds) {
                std::fprintf(stderr,
                             "FINDING seed %llu step %lld: the case did not return in %.0f s\n",
                             static_cast<unsigned long long>(seed_), step_, s);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool running_ = false;
    std::uint64_t seed_ = 0;
    long long step_ = 0;
    Clock::time_point started_;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    long long steps = 1000;
    double seconds = 0;
    long long replay = -1;
    bool verbose = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        const bool more = k + 1 < argc;
        if (a == "--seed" && more) {
            seed = std::strtoull(argv[++k], nullptr, 10);
        } else if (a == "--steps" && more) {
            steps = std::strtoll(argv[++k], nullptr, 10);
        } else if (a == "--seconds" && more) {
            seconds = std::strtod(argv[++k], nullptr);
        } else if (a == "--replay" && more) {
            replay = std::strtoll(argv[++k], nullptr, 10);
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--keep") {
            gKeep = true;
        } else {
            std::fprintf(stderr,
                         "usage: scene_fuzz --seed S --steps N [--seconds T] [--replay STEP] "
                         "[--verbose] [--keep]\n");
            return 2;
        }
    }
    const std::vector<std::string> examples = Examples();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("scene_fuzz_" + std::to_string(seed) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Watchdog watchdog;
    const auto begun = Clock::now();
    long long done = 0;
    long long traced = 0;
    int status = 0;
    const long long first = replay >= 0 ? replay : 0;
    const long long last = replay >= 0 ? replay + 1 : steps;
    for (long long step = first; step < last; ++step) {
        if (seconds > 0 && std::chrono::duration<double>(Clock::now() - begun).count() > seconds) {
            break;
        }
        watchdog.Start(seed, step);
        const auto caseBegun = Clock::now();
        std::string what;
        std::string label;
        try {
            Case c(seed, step, folder);
            label = c.Run(examples);
        } catch (const Finding& f) {
            what = f.what;
        } catch (const std::exception& e) {
            what = std::string("an exception that is not a refusal: ") + e.what();
        } catch (...) {
            what = "an exception of no known type";
        }
        watchdog.Stop();
        const double took = std::chrono::duration<double>(Clock::now() - caseBegun).count();
        if (what.empty() && took > kCaseSeconds) {
            what = "the case took " + std::to_string(took) + " s (" + label + ")";
        }
        if (!what.empty()) {
            std::fprintf(stderr, "FINDING seed %llu step %lld: %s\n",
                         static_cast<unsigned long long>(seed), step, what.c_str());
            status = 1;
            break;
        }
        if (verbose) {
            std::printf("step %lld: %s (%.3f s)\n", step, label.c_str(), took);
        }
        traced += label.find("traced") != std::string::npos;
        ++done;
    }
    std::error_code ignored;
    if (gKeep) {
        std::printf("scene_fuzz: the cases' files are kept in %s\n", folder.c_str());
    } else {
        std::filesystem::remove_all(folder, ignored);
    }
    const double s = std::chrono::duration<double>(Clock::now() - begun).count();
    std::printf("scene_fuzz: seed %llu, %lld steps (%lld traced) in %.1f s%s\n",
                static_cast<unsigned long long>(seed), done, traced, s,
                status ? ", stopped at a finding" : "");
    return status;
}
