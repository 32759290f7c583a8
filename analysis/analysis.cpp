#include "analysis/analysis.h"

#include "analysis/classic_scene.h"
#include "analysis/ray_walk.h"
#include "cavity/setup.h"
#include "scene/validate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Checkpoints, in blocks: 16, 32, 64, 128, 256, then every 256 blocks. The target error is
// checked and progress reported only there, so where a run stops does not depend on threads.
constexpr long long kFirstCheckpoint = 16;
constexpr long long kCheckpointStep = 256;

long long NextCheckpoint(long long blocksDone) {
    for (long long c = kFirstCheckpoint; c <= kCheckpointStep; c *= 2) {
        if (c > blocksDone) {
            return c;
        }
    }
    return (blocksDone / kCheckpointStep + 1) * kCheckpointStep;
}

// Traces the `rays` rays of block `block`, each from its own stream (seed, ray index).
TallySums TraceBlock(const TracedScene& scene, std::uint64_t seed, long long block,
                     long long rays, RodDeposits& deposits) {
    TallySums sums(scene.layout.Size());
    RayOutcome ray;
    const long long first = block * kBlockRays;
    for (long long i = 0; i < rays; ++i) {
        RandomStream random(seed, static_cast<std::uint64_t>(first + i));
        WalkRay(scene, random, ray, deposits);
        sums.Add(ray);
    }
    return sums;
}

// Which fates can happen in `scene`.
void PossibleFates(const Scene& scene, bool possible[kFates]) {
    possible[kRod] = true;
    possible[kLamp] = true;
    possible[kWall] = scene.wall.reflectance < 1;
    possible[kCaps] = scene.capsReflectance < 1;
    bool tubes = false;
    for (const TubeSpec& t : scene.tubes) {
        tubes = tubes || t.glassAbsorption > 0 || t.fillAbsorption > 0;
    }
    possible[kTubes] = tubes;
    possible[kEscaped] = scene.apertureX.has_value();
    possible[kLimit] = true;
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// The rays a run with a target error expects to need, from the half-width reached so far.
long long PlannedRays(const AnalysisOptions& options, long long raysDone, double halfWidth) {
    if (!options.targetError) {
        return options.rays;
    }
    const double ratio = halfWidth / *options.targetError;
    const double estimate = static_cast<double>(raysDone) * ratio * ratio;
    const double cap = static_cast<double>(options.maxRays);
    return static_cast<long long>(std::clamp(estimate, static_cast<double>(raysDone), cap));
}

} // namespace

std::string OptionsProblem(const AnalysisOptions& o) {
    if (!(o.rodIndex >= 1) || !std::isfinite(o.rodIndex)) {
        return "the rod's refractive index must be a number of at least 1";
    }
    if (!(o.rodAbsorption >= 0) || !std::isfinite(o.rodAbsorption)) {
        return "the rod's absorption coefficient must be a number of at least 0";
    }
    if (o.targetError) {
        if (!(*o.targetError > 0) || !std::isfinite(*o.targetError)) {
            return "the target error must be a number greater than 0";
        }
        if (o.maxRays < 1 || o.maxRays > kMostRays) {
            return "the most rays must be from 1 to " + std::to_string(kMostRays);
        }
    } else if (o.rays < 1 || o.rays > kMostRays) {
        return "the number of rays must be from 1 to " + std::to_string(kMostRays);
    }
    if (o.threads < 0 || o.threads > 4096) {
        return "the number of threads must be from 0 (one per core) to 4096";
    }
    if (o.mapSize < 8 || o.mapSize > 1024 || o.rings < 1 || o.rings > 100000 || o.arrivalBins < 1 ||
        o.arrivalBins > 100000) {
        return "the map must have 8 to 1024 cells a side, and 1 to 100000 rings and angles";
    }
    return {};
}

std::string CavityProblem(const CavityState& s) {
    if (const char* refusal = GeometryRefusal(s.SemiMajor, s.FocalHalf)) {
        return refusal;
    }
    if (!(s.SemiMinor > 0) || !std::isfinite(s.SemiMajor)) {
        return "a and b must be greater than 0 and finite";
    }
    if (!(s.CavityHeight > 0) || !std::isfinite(s.CavityHeight)) {
        return kHeightNotPositive;
    }
    if (!(s.WallRefl > 0 && s.WallRefl <= 1 && s.EndRefl > 0 && s.EndRefl <= 1)) {
        return "the reflectivities must be greater than 0 and at most 1";
    }
    std::string problems;
    for (const std::string& failure : RadiusCheckFailures(s)) {
        problems += (problems.empty() ? "" : "; ") + failure;
    }
    return problems;
}

int ThreadsFor(int requested) {
    if (requested > 0) {
        return requested;
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

namespace {

// Traces a valid scene.
AnalysisResult Trace(const TracedScene& scene, const AnalysisOptions& options,
                     const AnalysisProgressCallback& progress, const std::atomic<bool>* cancel) {
    const auto started = std::chrono::steady_clock::now();

    // Step: the scene, the threads and their deposits
    const Scene& given = scene.scene;
    const RodSpec& firstRod = given.rods.front();
    const int threads = ThreadsFor(options.threads);
    const long long plannedRays = options.targetError ? options.maxRays : options.rays;
    const long long blocks = (plannedRays + kBlockRays - 1) / kBlockRays;
    const int slots = static_cast<int>(std::min<long long>(threads, blocks));
    std::vector<RodDeposits> deposits(slots, RodDeposits(firstRod.x, firstRod.y, firstRod.radius,
                                                         options.mapSize, options.rings,
                                                         options.arrivalBins));

    // Step: the blocks, one group between two checkpoints at a time
    AnalysisResult result;
    result.targetReached = !options.targetError;
    TallySums total(scene.layout.Size());
    std::vector<TallySums> group;
    std::vector<char> finished;
    long long blocksDone = 0;
    while (blocksDone < blocks && !result.cancelled) {
        const long long first = blocksDone;
        const long long end = std::min(NextCheckpoint(first), blocks);
        group.assign(end - first, TallySums(scene.layout.Size()));
        finished.assign(end - first, 0);
        std::atomic<long long> next{first};
        auto work = [&](int slot) {
            while (!Cancelled(cancel)) {
                const long long block = next.fetch_add(1);
                if (block >= end) {
                    return;
                }
                const long long rays = std::min(kBlockRays, plannedRays - block * kBlockRays);
                group[block - first] = TraceBlock(scene, options.seed, block, rays, deposits[slot]);
                finished[block - first] = 1;
            }
        };
        const int workers = static_cast<int>(std::min<long long>(slots, end - first));
        if (workers == 1) {
            work(0);
        } else {
            std::vector<std::jthread> pool;
            for (int slot = 0; slot < workers; ++slot) {
                pool.emplace_back(work, slot);
            }
        }

        // the group's sums in block order
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (finished[i]) {
                total.Merge(group[i]);
            }
        }
        blocksDone = end;
        result.cancelled =
            Cancelled(cancel) && std::find(finished.begin(), finished.end(), 0) != finished.end();

        // Step: progress and the target error at the checkpoint
        const Estimate rod = MeanOf(total, kRod);
        if (progress) {
            progress({total.rays, PlannedRays(options, total.rays, rod.halfWidth), rod});
        }
        if (options.targetError && rod.halfWidth <= *options.targetError) {
            result.targetReached = true;
            break;
        }
    }

    // Step: the figures
    PowerFractions& f = result.fractions;
    f.rod = MeanOf(total, kRod);
    f.lamp = MeanOf(total, kLamp);
    f.wall = MeanOf(total, kWall);
    f.caps = MeanOf(total, kCaps);
    f.tubes = MeanOf(total, kTubes);
    f.escaped = MeanOf(total, kEscaped);
    f.limit = MeanOf(total, kLimit);
    for (int i = 0; i < scene.layout.rods; ++i) {
        result.bodies.rods.push_back(MeanOf(total, scene.layout.Rod(i)));
    }
    for (int i = 0; i < scene.layout.lamps; ++i) {
        result.bodies.lamps.push_back(MeanOf(total, scene.layout.Lamp(i)));
    }
    for (int i = 0; i < scene.layout.tubes; ++i) {
        result.bodies.tubes.push_back(MeanOf(total, scene.layout.Tube(i)));
    }
    for (int k = 0; k < 4; ++k) {
        result.paths[k] = MeanOf(total, kPath0 + k);
    }
    result.firstArrival = MeanOf(total, kFirstArrival);
    PossibleFates(given, result.possible);
    for (int slot = 1; slot < slots; ++slot) {
        deposits[0].Merge(deposits[slot]);
    }
    result.rodMap = MakeRodMapFigures(deposits[0]);
    bool dielectric = false;
    for (const RodSpec& rod : given.rods) {
        dielectric = dielectric || rod.model == RodModel::Dielectric;
    }
    if (firstRod.model == RodModel::Dielectric) {
        result.uniformity = result.rodMap.mapUniformity;
    } else {
        // a black rod absorbs at its surface: there is no map over its cross-section
        result.rodMap.map.clear();
        result.rodMap.cellInDisk.clear();
        result.rodMap.radialProfile.clear();
        result.rodMap.mapUniformity = {};
        result.uniformity = result.rodMap.arrivalUniformity;
    }
    if (dielectric) {
        result.dielectric.reached = MeanOf(total, kReached);
        result.dielectric.absorbedShare = RatioOf(total, kRod, kReached, total.rodTimesReached);
        result.dielectric.meanPath = RatioOf(total, kAbsorbedPath, kRod, total.rodTimesPath);
    }
    result.rays = total.rays;
    result.seed = options.seed;
    result.threads = threads;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.raysPerSecond =
        result.seconds > 0 ? static_cast<double>(total.rays) / result.seconds : 0;
    return result;
}

} // namespace

AnalysisResult AnalyseScene(const Scene& scene, const AnalysisOptions& options,
                            const AnalysisProgressCallback& progress,
                            const std::atomic<bool>* cancel) {
    Problems problems;
    if (std::string problem = OptionsProblem(options); !problem.empty()) {
        problems.push_back({ProblemKind::Range, problem});
    }
    for (Problem& p : ValidateScene(scene)) {
        problems.push_back(std::move(p));
    }
    if (!problems.empty()) {
        throw ProblemError(std::move(problems));
    }
    return Trace(TraceScene(scene), options, progress, cancel);
}

AnalysisResult AnalyseTraced(const TracedScene& scene, const AnalysisOptions& options) {
    if (std::string problem = OptionsProblem(options); !problem.empty()) {
        throw ProblemError(ProblemKind::Range, problem);
    }
    return Trace(scene, options, {}, nullptr);
}

AnalysisResult Analyse(const CavityState& s, bool oval, const AnalysisOptions& options,
                       const AnalysisProgressCallback& progress, const std::atomic<bool>* cancel) {
    if (std::string problem = OptionsProblem(options); !problem.empty()) {
        throw ProblemError(ProblemKind::Range, problem);
    }
    if (std::string problem = CavityProblem(s); !problem.empty()) {
        throw ProblemError(ProblemKind::Range, problem);
    }
    // the setup has accepted the cavity: it is traced as it stands
    return Trace(TraceScene(ClassicScene(s, oval, options)), options, progress, cancel);
}

double UpperBound95(long long rays) {
    return rays > 0 ? 3.0 / static_cast<double>(rays) : 0;
}
