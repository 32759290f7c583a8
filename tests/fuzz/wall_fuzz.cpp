// The wall search's fuzz driver: SearchWall and SearchEllipse on the default scene with random
// rules, terms, spans, moved bodies, tiny budgets and a random time bound. Every design the
// search keeps, and every finalist, must keep the rules: its polygon simple, in the box, and
// enclosing every body clear of the wall and of each other by the gap (checked here apart
// from RuleBroken, as well as by it). A search must return, and with a time bound stop asking
// for designs once the bound is passed. A ProblemError for a start that breaks the rules is a
// refusal. A finding prints the seed and step (`wall_fuzz --seed S --replay STEP`).
//
//   wall_fuzz --seed S --steps N [--seconds T] [--replay STEP] [--verbose] [--threads K]
//
// --threads K traces each design with K threads (1 by default), for runs under ThreadSanitizer.

#include "analysis/analysis.h"
#include "scene/problem.h"
#include "study/free_form_wall.h"
#include "study/wall_search.h"
#include "tests/support/scenes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Seconds after which a case that does not return is a finding (the process ends).
constexpr double kHangSeconds = 120;

// Thrown by any check to report a case that breaks a property; main catches it apart from
// std::exception, prints its text with the seed and step, and stops the run.
struct Finding {
    std::string what;
};

// Elapsed seconds on the steady clock, so changes to the system clock do not move the stop bounds
// or the hang limit.
double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

/// The least distance from (x, y) to the segment p-q.
double SegmentDistance(double x, double y, const Point2& p, const Point2& q) {
    // Projects the point onto the line through p and q and clamps the parameter to the segment.
    // For example, p=(0,0), q=(2,0) and point (3,1) give t=6/4=1.5, clamped to 1, so the distance
    // is hypot(1,1)≈1.414. When p equals q, len2 is 0 and t stays 0, giving the distance to p.
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - p.x) * dx + (y - p.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (p.x + t * dx), y - (p.y + t * dy));
}

/// Whether (x, y) is inside the polygon (even-odd rule).
bool Inside(double x, double y, const std::vector<Point2>& poly) {
    bool in = false;
    // j starts at the last vertex, so the closing edge from the last point back to the first is
    // tested too. CheckKept calls this only after making sure there are at least 3 points.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point2& a = poly[i];
        const Point2& b = poly[j];
        // An edge counts when it straddles the horizontal line through y and crosses it to the
        // right of x. The strict comparisons count a vertex on the line for only one of its two
        // edges. The division never has b.y == a.y, because a straddling edge has ends on opposite
        // sides.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

/// A finding when the polygon, as the wall of `scene`, does not keep `rules`: RuleBroken's
/// verdict and an independent one (bodies inside and clear, the box).
void CheckKept(const Scene& scene, const std::vector<Point2>& poly, const WallRules& rules,
               const std::string& which) {
    // An empty string from RuleBroken means the polygon keeps the rules. The checks after it
    // repeat the test by other means, so the two verdicts are compared.
    if (const std::string broken = RuleBroken(scene, poly, rules); !broken.empty()) {
        throw Finding{which + " was kept but breaks the rules: " + broken};
    }
    if (poly.size() < 3) {
        throw Finding{which + " has a wall of fewer than 3 points"};
    }
    for (const Point2& p : poly) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) ||
            (rules.halfWidth && std::fabs(p.x) > *rules.halfWidth) ||
            (rules.halfHeight && std::fabs(p.y) > *rules.halfHeight)) {
            throw Finding{which + " has a wall point outside the box"};
        }
    }
    // Each lamp and rod becomes a disc. The lamps come first and the rods follow, in scene order,
    // so a rod's disc index is its rod index plus the lamp count.
    struct Disc {
        double x, y, r;
        std::string name;
    };
    std::vector<Disc> discs;
    for (std::size_t k = 0; k < scene.lamps.size(); ++k) {
        discs.push_back({scene.lamps[k].x, scene.lamps[k].y, scene.lamps[k].radius,
                         "lamp " + std::to_string(k)});
    }
    for (std::size_t k = 0; k < scene.rods.size(); ++k) {
        discs.push_back(
            {scene.rods[k].x, scene.rods[k].y, scene.rods[k].radius, "rod " + std::to_string(k)});
    }
    // A tube widens its body's disc to the tube's outer radius if that is larger. With 2 lamps, a
    // tube around rod 1 updates discs[3].
    for (const TubeSpec& t : scene.tubes) {
        const std::size_t body = static_cast<std::size_t>(t.body);
        Disc& d = discs[t.around == BodyKind::Lamp ? body : scene.lamps.size() + body];
        d.r = std::max(d.r, t.outer);
    }
    // a tolerance for the wall's own arithmetic: a part in 1e9 of the size
    const double slack = 1e-9 * 20;
    // Each disc's centre must be inside the polygon, and every edge must be at least its radius
    // plus the gap from that centre, less the slack.
    for (std::size_t i = 0; i < discs.size(); ++i) {
        const Disc& d = discs[i];
        if (!Inside(d.x, d.y, poly)) {
            throw Finding{which + ": " + d.name + " is outside the wall kept"};
        }
        double least = INFINITY;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            least =
                std::min(least, SegmentDistance(d.x, d.y, poly[k], poly[(k + 1) % poly.size()]));
        }
        if (least < d.r + rules.gap - slack) {
            throw Finding{which + ": the wall kept passes within " + std::to_string(least) +
                          " of " + d.name + "'s centre (radius " + std::to_string(d.r) + ", gap " +
                          std::to_string(rules.gap) + ")"};
        }
        // Each pair is compared once, since j starts after i. Two bodies must also be apart by
        // their radii plus the gap.
        for (std::size_t j = i + 1; j < discs.size(); ++j) {
            const Disc& e = discs[j];
            if (std::hypot(d.x - e.x, d.y - e.y) < d.r + e.r + rules.gap - slack) {
                throw Finding{which + ": " + d.name + " and " + e.name + " overlap the gap"};
            }
        }
    }
    // A coarse, single-threaded trace of the polygon as the scene's wall. The kept design must be
    // accepted by AnalyseScene, and its seven fractions must add up to 1.
    AnalysisOptions o;
    o.rays = 200;
    o.threads = 1;
    o.mapSize = 8;
    Scene traced = scene;
    traced.wall.shape = WallShape::Polygon;
    traced.wall.points = poly;
    try {
        const AnalysisResult r = AnalyseScene(traced, o);
        double sum = r.fractions.rod.value + r.fractions.lamp.value + r.fractions.wall.value +
                     r.fractions.caps.value + r.fractions.tubes.value + r.fractions.escaped.value +
                     r.fractions.limit.value;
        // Written as a negated <= so that a NaN sum also counts as a finding.
        if (!(std::fabs(sum - 1) <= 1e-9)) {
            throw Finding{which + ": the fractions sum to " + std::to_string(sum)};
        }
    } catch (const ProblemError& e) {
        // A ProblemError here counts as a finding rather than a refusal, because RuleBroken has
        // already passed this wall.
        throw Finding{which + " was kept but the analysis refuses it: " + e.what()};
    }
}

/// What a stop function saw: how often it said go on, and when it first said stop.
struct StopLog {
    // The time in seconds after which stop answers true. A bound of 0 stops at the first call made
    // after any time has passed.
    double bound = 0;
    // Set just before the search call, so only the search's own time is measured.
    Clock::time_point begun;
    int goOn = 0;
    int askedAfterStop = 0;
    // Stays -1 until stop first answers true, and then holds the elapsed seconds at that call.
    double firstStop = -1;
};

/// The case's generator: its own stream for (seed, step).
std::mt19937_64 Seeded(std::uint64_t seed, long long step) {
    // Both 64-bit values are split into their low and high 32 bits, so each (seed, step) pair has
    // its own stream. A single step can then be replayed without running the steps before it.
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(step),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(step) >> 32)};
    return std::mt19937_64(seq);
}

/// The threads each design's trace uses (`--threads`).
int gThreads = 1;

// One fuzz case. Every random choice comes from rng_ in a fixed order, so adding, removing or
// reordering a draw changes every case that a seed and step name.
class Case {
  public:
    Case(std::uint64_t seed, long long step)
        : rng_(Seeded(seed, step)),
          seed_(seed ^ static_cast<std::uint64_t>(step) * 0x9E3779B97F4A7C15ULL) {}

    // Seven cases in ten search a free-form wall; the rest search an ellipse.
    std::string Run() { return Chance(0.7) ? Wall() : Ellipse(); }

  private:
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    /// The settings the two searches share, drawn at random.
    void Draw(DesignSearchSettings& s, StopLog& log) {
        // Takes DesignSearchSettings by reference, so both WallSearchSettings and
        // EllipseSearchSettings are filled through their shared part.
        s.scene = testscene::DefaultScene();
        if (Chance(0.2)) {
            TubeSpec t;
            t.around = BodyKind::Rod;
            t.inner = 2.8;
            t.outer = 3.2;
            s.scene.tubes.push_back(t);
        }
        // One case in five has no gap at all; the rest draw a gap uniformly from [0, 2).
        s.rules.gap = Chance(0.2) ? 0 : Real(0, 2);
        // Seven cases in ten bound the wall by a box. Its half-sizes lie between 1 below and 2
        // above the scene's kA and kB, so some boxes are tighter than the default ellipse.
        if (Chance(0.7)) {
            s.rules.halfWidth = testscene::kA + Real(-1, 2);
            s.rules.halfHeight = testscene::kB + Real(-1, 2);
        }
        s.moveBodies = Chance(0.4);
        s.method = Chance(0.5) ? BoxMethodKind::Multistart : BoxMethodKind::GlobalThenLocal;
        s.starts = Int(1, 4);
        s.evaluations = Int(5, 40);
        s.rays = Int(500, 2000);
        // Only the low 53 bits of the mixed seed are kept, so s.seed is at most 2^53-1.
        s.seed = seed_ & ((1ULL << 53) - 1);
        s.finalists = Int(1, 3);
        s.finalRays = Int(200, 2000);
        s.threads = gThreads;
        if (Chance(0.4)) {
            log.bound = Pick({0.0, 0.01, 0.05, 0.2, 0.5});
            // The lambda holds log by reference. The caller's log lives until the search returns,
            // and CheckStop reads the counts after that.
            s.stop = [&log] {
                const double t = Seconds(log.begun);
                if (t > log.bound) {
                    if (log.firstStop < 0) {
                        log.firstStop = t;
                    } else {
                        ++log.askedAfterStop;
                    }
                    return true;
                }
                ++log.goOn;
                return false;
            };
        }
    }
    double Pick(std::initializer_list<double> v) {
        // Chooses one of the listed values, each with equal chance.
        return *(v.begin() + Int(0, static_cast<int>(v.size()) - 1));
    }

    /// Checks the stop's record against the designs traced.
    template <class Result>
    void CheckStop(const DesignSearchSettings& s, const StopLog& log, const Result& r,
                   double designSeconds) {
        // The budget holds whether or not a stop is set.
        if (static_cast<int>(r.evaluated.size()) > s.evaluations) {
            throw Finding{"the search traced " + std::to_string(r.evaluated.size()) +
                          " designs, over its budget of " + std::to_string(s.evaluations)};
        }
        if (!s.stop) {
            return;
        }
        // Each traced design must have followed a call to stop that answered go on, so the number
        // traced cannot exceed goOn.
        if (static_cast<int>(r.evaluated.size()) > log.goOn) {
            throw Finding{"the search traced " + std::to_string(r.evaluated.size()) +
                          " designs when stop let it trace " + std::to_string(log.goOn)};
        }
        if (log.askedAfterStop > 0 && static_cast<int>(r.evaluated.size()) > log.goOn) {
            throw Finding{"the search went on after stop"};
        }
        // Once stop has said stop, the result must report stopped, unless the budget was already
        // spent.
        if (log.firstStop >= 0 && !r.stopped &&
            static_cast<int>(r.evaluated.size()) < s.evaluations) {
            throw Finding{"stop said stop but the result does not say stopped"};
        }
        // the search stops at most one design after the bound
        if (log.firstStop > log.bound + 2 * designSeconds + 0.5) {
            // For example, a bound of 0.05 s with designs of 0.1 s each allows a first stop up to
            // 0.05 + 0.2 + 0.5 = 0.75 s. A later first stop is a finding.
            throw Finding{"the search was first asked to stop " + std::to_string(log.firstStop) +
                          " s in, past its bound of " + std::to_string(log.bound) + " s"};
        }
    }

    // Draws settings, runs SearchWall, checks every kept design and every finalist with CheckKept,
    // and then checks the stop record.
    std::string Wall() {
        WallSearchSettings s;
        StopLog log;
        Draw(s, log);
        const int terms = Int(1, 10);
        s.span = Pick({0.0, 0.01, 0.05, 0.15, 0.3, 0.6});
        // One case in ten uses a coarse outline of 8 to 60 facets; the rest use 90 to 360.
        s.facets = Int(0, 9) == 0 ? Int(8, 60) : Int(90, 360);
        // The ?: binds looser than ||. With fixed bodies, Chance(0.5) is never drawn and 80% of
        // starts are symmetric. With moved bodies, half the cases draw that 80% chance and the
        // other half are never symmetric.
        const bool symmetric = !s.moveBodies || Chance(0.5) ? Chance(0.8) : false;
        s.start = FitInside(testscene::kA, testscene::kB, terms, symmetric, s.rules);
        log.begun = Clock::now();
        WallSearchResult r;
        try {
            r = SearchWall(s);
        } catch (const ProblemError& e) {
            // A refusal is a finding only when the rod goal is used and the start, sampled at the
            // same facet count, passes RuleBroken.
            if (RuleBroken(s.scene, SampleCurve(s.start, s.facets), s.rules).empty() &&
                s.goal == WallGoal::Rod) {
                throw Finding{std::string("a start that keeps the rules is refused: ") + e.what()};
            }
            return "wall refused";
        }
        const double took = Seconds(log.begun);
        int kept = 0;
        // Designs with an empty broken string are the kept ones, and each must pass the
        // independent checks.
        for (std::size_t k = 0; k < r.evaluated.size(); ++k) {
            const WallDesign& d = r.evaluated[k];
            if (d.broken.empty()) {
                ++kept;
                const Scene scene = DesignScene(s.scene, d, s.facets);
                CheckKept(scene, scene.wall.points, s.rules, "design " + std::to_string(k));
            }
        }
        for (std::size_t k = 0; k < r.finalists.size(); ++k) {
            const WallDesign& d = r.finalists[k];
            if (!d.broken.empty()) {
                throw Finding{"finalist " + std::to_string(k) + " breaks a rule: " + d.broken};
            }
            const Scene scene = DesignScene(s.scene, d, s.facets);
            CheckKept(scene, scene.wall.points, s.rules, "finalist " + std::to_string(k));
        }
        // If any design kept the rules, the search must return at least one finalist.
        if (kept > 0 && r.finalists.empty()) {
            throw Finding{"designs kept the rules but no finalist was traced"};
        }
        // The mean time per traced design, or the whole search time when none was traced, widens
        // CheckStop's allowance.
        CheckStop(s, log, r, r.evaluated.empty() ? took : took / r.evaluated.size());
        return "wall " + std::to_string(r.evaluated.size()) + " designs, " + std::to_string(kept) +
               " kept" + (r.stopped ? ", stopped" : "");
    }

    std::string Ellipse() {
        EllipseSearchSettings s;
        StopLog log;
        Draw(s, log);
        // The box of semi-axes starts between 6 and the scene's kA (first axis) or kB (second
        // axis) and spans up to 3 more.
        s.low[0] = Real(6, testscene::kA);
        s.high[0] = s.low[0] + Real(0, 3);
        s.low[1] = Real(5, testscene::kB);
        s.high[1] = s.low[1] + Real(0, 3);
        log.begun = Clock::now();
        EllipseSearchResult r;
        try {
            r = SearchEllipse(s);
        } catch (const ProblemError&) {
            return "ellipse refused";
        }
        const double took = Seconds(log.begun);
        int kept = 0;
        const auto check = [&](const EllipseDesign& d, const std::string& which) {
            // The ! form also rejects NaN semi-axes. a must be at least b, and both must lie in
            // the box to within 1e-12.
            if (!(d.a >= d.b) || d.a < s.low[0] - 1e-12 || d.a > s.high[0] + 1e-12 ||
                d.b < s.low[1] - 1e-12 || d.b > s.high[1] + 1e-12) {
                throw Finding{which + ": semi-axes " + std::to_string(d.a) + ", " +
                              std::to_string(d.b) + " outside the search's box"};
            }
            const Scene scene = DesignScene(s.scene, d);
            // The wall checked is the polygon from EllipsePoints.
            CheckKept(scene, EllipsePoints(d.a, d.b), s.rules, which);
        };
        for (std::size_t k = 0; k < r.evaluated.size(); ++k) {
            if (r.evaluated[k].broken.empty()) {
                ++kept;
                check(r.evaluated[k], "ellipse " + std::to_string(k));
            }
        }
        for (std::size_t k = 0; k < r.finalists.size(); ++k) {
            if (!r.finalists[k].broken.empty()) {
                throw Finding{"ellipse finalist " + std::to_string(k) + " breaks a rule"};
            }
            check(r.finalists[k], "ellipse finalist " + std::to_string(k));
        }
        CheckStop(s, log, r, r.evaluated.empty() ? took : took / r.evaluated.size());
        return "ellipse " + std::to_string(r.evaluated.size()) + " designs, " +
               std::to_string(kept) + " kept" + (r.stopped ? ", stopped" : "");
    }

    std::mt19937_64 rng_;
    std::uint64_t seed_;
};

} // namespace

// Exit status: 0 with no finding, 1 at a finding, 2 for bad arguments, 3 when a case hangs.
int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    long long steps = 100;
    double seconds = 0;
    long long replay = -1;
    bool verbose = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        const bool more = k + 1 < argc;
        if (a == "--seed" && more) {
            // strtoull yields 0 for text that is not a number, so a mistyped seed runs seed 0
            // without an error.
            seed = std::strtoull(argv[++k], nullptr, 10);
        } else if (a == "--steps" && more) {
            steps = std::strtoll(argv[++k], nullptr, 10);
        } else if (a == "--seconds" && more) {
            seconds = std::strtod(argv[++k], nullptr);
        } else if (a == "--replay" && more) {
            replay = std::strtoll(argv[++k], nullptr, 10);
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--threads" && more) {
            // A missing or non-positive count becomes 1 thread.
            gThreads = std::max(1, std::atoi(argv[++k]));
        } else {
            std::fprintf(stderr, "usage: wall_fuzz --seed S --steps N [--seconds T] "
                                 "[--replay STEP] [--verbose] [--threads K]\n");
            return 2;
        }
    }
    const auto begun = Clock::now();
    // These are shared with the watchdog thread, which reads them while the main thread runs
    // cases.
    std::atomic<long long> current{-1};
    std::atomic<double> caseBegun{0};
    std::atomic<bool> finished{false};
    // Polls four times a second. When a case has run longer than kHangSeconds, it prints the seed
    // and step and ends the process with _Exit, without unwinding or joining the busy thread.
    std::thread watchdog([&] {
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (current >= 0 && Seconds(begun) - caseBegun > kHangSeconds) {
                std::fprintf(stderr, "FINDING seed %llu step %lld: the search did not return\n",
                             static_cast<unsigned long long>(seed), current.load());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    });
    long long done = 0;
    int status = 0;
    // A replay runs only the named step; otherwise steps 0 to steps-1 run.
    const long long first = replay >= 0 ? replay : 0;
    const long long last = replay >= 0 ? replay + 1 : steps;
    for (long long step = first; step < last; ++step) {
        // The --seconds limit is checked only between cases, so a running case is never cut short
        // by it.
        if (seconds > 0 && Seconds(begun) > seconds) {
            break;
        }
        // The start time is stored before current is set. The watchdog therefore never sees a
        // running step paired with an earlier case's start time.
        caseBegun = Seconds(begun);
        current = step;
        std::string what;
        std::string label;
        try {
            Case c(seed, step);
            label = c.Run();
        } catch (const Finding& f) {
            what = f.what;
        } catch (const std::exception& e) {
            what = std::string("an exception that is not a refusal: ") + e.what();
        } catch (...) {
            what = "an exception of no known type";
        }
        // Marks that no case is running, so the watchdog ignores the time spent between cases.
        current = -1;
        if (!what.empty()) {
            std::fprintf(stderr, "FINDING seed %llu step %lld: %s\n",
                         static_cast<unsigned long long>(seed), step, what.c_str());
            status = 1;
            // The run stops at the first finding, so the printed seed and step reproduce it.
            break;
        }
        if (verbose) {
            std::printf("step %lld: %s (%.2f s)\n", step, label.c_str(),
                        Seconds(begun) - caseBegun);
        }
        ++done;
    }
    // Lets the watchdog leave its loop within one poll so that join returns.
    finished = true;
    watchdog.join();
    std::printf("wall_fuzz: seed %llu, %lld steps in %.1f s%s\n",
                static_cast<unsigned long long>(seed), done, Seconds(begun),
                status ? ", stopped at a finding" : "");
    return status;
}
