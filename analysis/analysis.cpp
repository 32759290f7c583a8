/*
 * Checks a run's options and its scene or classic cavity, then traces the rays in blocks of
 * kBlockRays on worker threads and adds the blocks' sums in block order into one TallySums.
 * AnalyseScene, AnalyseTraced and Analyse each throw ProblemError before Trace runs if a check
 * fails. Trace hands out blocks from an atomic counter, one group between two checkpoints at a
 * time, and gives each thread slot its own RodDeposits per rod. After the loop it merges the
 * slots' deposits into slot 0 and derives the fractions, the bodies' shares, the maps, the
 * spectra, the watts and the rods' thermals. SpectralFigures must follow the filling of
 * bodies.rods and rodMaps, which it and RodThermals read.
 */
#include "analysis/analysis.h"

#include "analysis/classic_scene.h"
#include "analysis/ray_walk.h"
#include "cavity/setup.h"
#include "numbers/text_number.h"
#include "scene/validate.h"
#include "scene/validate_spectra.h"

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

// Doubles from 16 up to 256 to find the first checkpoint above blocksDone, then rounds up to the
// next multiple of 256: 0 gives 16, 16 gives 32, 200 gives 256, and both 256 and 300 give 512.
long long NextCheckpoint(long long blocksDone) {
    for (long long c = kFirstCheckpoint; c <= kCheckpointStep; c *= 2) {
        if (c > blocksDone) {
            return c;
        }
    }
    return (blocksDone / kCheckpointStep + 1) * kCheckpointStep;
}

// The bins of wavelength of a spectral run.
struct SpectrumBins {
    double fromNm = 0;
    double toNm = 0;
    int Bin(double nm) const {
        // Maps nm linearly onto kSpectrumBins equal bins: from 400 to 600 nm, 500 nm gives 100 /
        // 200 * 200 = bin 100, and 600 nm itself gives 200, which is clamped to the last bin, 199.
        const int bin = static_cast<int>((nm - fromNm) / (toNm - fromNm) * kSpectrumBins);
        return std::clamp(bin, 0, kSpectrumBins - 1);
    }
};

// Spans the union of the emitted ranges of the lamps that have spectra; lamps without a spectrum
// do not widen it.
SpectrumBins BinsOf(const Scene& scene) {
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const LampSpec& lamp : scene.lamps) {
        if (lamp.spectrum) {
            const auto [from, to] = EmittedRange(*lamp.spectrum);
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
    }
    // When every spectral lamp emits one wavelength (hi equals lo), the range widens to 1 nm: a
    // 532 nm line gives bins from 531.5 to 532.5.
    if (!(hi > lo)) { // one line: a bin of 1 nm about it
        return {lo - 0.5, hi + 0.5};
    }
    return {lo, hi};
}

// Traces the `rays` rays of block `block`, each from its own stream (seed, ray index).
TallySums TraceBlock(const TracedScene& scene, std::uint64_t seed, long long block, long long rays,
                     std::span<RodDeposits> deposits, const SpectrumBins& bins) {
    TallySums sums(scene.layout.Size());
    RayOutcome ray;
    // Ray indices are global, so block 3 starts at ray 3072 whatever thread traces it, and a ray's
    // stream (seed, index) never depends on the threading.
    const long long first = block * kBlockRays;
    for (long long i = 0; i < rays; ++i) {
        const auto index = static_cast<std::uint64_t>(first + i);
        const RayColour colour = DrawColour(scene, seed, index);
        // Each rod's deposits learn the ray's index and that rod's heat share at the ray's
        // wavelength before the walk deposits into them.
        for (std::size_t r = 0; r < deposits.size(); ++r) {
            deposits[r].StartRay(index, HeatShareAt(scene, static_cast<int>(r), colour.nm));
        }
        RandomStream random(seed, index);
        WalkRay(scene, random, ray, deposits, nullptr, colour);
        // After the walk, heat quantity r gets what the ray left in its rod (the tally slot
        // layout.Rod(r)) times that rod's heat share at the ray's wavelength.
        for (int r = 0; r < scene.layout.heats; ++r) {
            ray.Add(scene.layout.Heat(r), ray.part[static_cast<std::size_t>(scene.layout.Rod(r))] *
                                              HeatShareAt(scene, r, colour.nm));
        }
        sums.Add(ray);
        // A spectral run also files the ray's tallies under its wavelength bin, alongside the
        // plain sums.
        if (scene.spectral) {
            sums.AddSpectrum(bins.Bin(colour.nm), kSpectrumBins, ray, scene.layout);
        }
    }
    return sums;
}

// Which fates can happen in `scene`.
void PossibleFates(const Scene& scene, bool possible[kFates]) {
    possible[kRod] = true;
    possible[kLamp] = true;
    possible[kWall] = scene.wall.reflectance < 1 || scene.wall.reflectance.table.has_value();
    possible[kCaps] = scene.capsReflectance < 1;
    bool tubes = false;
    for (const TubeSpec& t : scene.tubes) {
        tubes = tubes || t.glassAbsorption > 0 || t.fillAbsorption > 0;
    }
    possible[kTubes] =
        tubes || std::any_of(scene.tubes.begin(), scene.tubes.end(), [](const TubeSpec& t) {
            return t.glassAbsorption.table || t.fillAbsorption.table;
        });
    possible[kEscaped] = scene.apertureX.has_value();
    possible[kLimit] = true;
}

// Each rod's heat in watts, and its temperature and lens from the heat's radial profile.
void RodThermals(const TracedScene& scene, const TallySums& total, AnalysisResult& result) {
    const Scene& given = scene.scene;
    // Every rod's thermal starts empty; without watts (result.power) the function stops here and
    // rodsHeatW stays unset.
    result.thermal.assign(given.rods.size(), std::nullopt);
    if (!result.power) {
        return;
    }
    PowerFigures& p = *result.power;
    p.rodsHeatW.assign(given.rods.size(), Estimate{});
    const double cm = UnitCm(given.unit);
    for (std::size_t r = 0; r < given.rods.size(); ++r) {
        const auto& wanted = given.rods[r].thermal;
        if (!wanted) {
            continue;
        }
        // Step: the heat: a fixed share of the absorbed watts, or summed ray by ray
        const Estimate heat = wanted->heatFraction
                                  ? Estimate{p.rodsW[r].value * *wanted->heatFraction,
                                             p.rodsW[r].halfWidth * *wanted->heatFraction}
                                  : MeanOf(total, scene.layout.Heat(static_cast<int>(r)));
        p.rodsHeatW[r] = wanted->heatFraction
                             ? heat
                             : Estimate{heat.value * p.emittedW, heat.halfWidth * p.emittedW};

        // Step: the load: the heat's rings as points at their middles, flat to axis and rim
        const RodMapFigures& map = result.rodMaps[r];
        RodHeatLoad load;
        load.radiusCm = given.rods[r].radius * cm;
        load.lengthCm = given.height * cm;
        load.heatW = p.rodsHeatW[r].value;
        const std::vector<double>& rings = map.heatRadialProfile;
        // Ring k's value is placed at its middle radius (k + 0.5) / n * R, and the profile is held
        // flat out to 0 and to R: two rings on R = 0.3 cm give points at 0, 0.075, 0.225 and 0.3
        // cm.
        if (!rings.empty()) {
            const double n = static_cast<double>(rings.size());
            load.profileRadiusCm.push_back(0);
            load.profileRelativeHeat.push_back(rings.front());
            for (std::size_t k = 0; k < rings.size(); ++k) {
                load.profileRadiusCm.push_back((static_cast<double>(k) + 0.5) / n * load.radiusCm);
                load.profileRelativeHeat.push_back(rings[k]);
            }
            load.profileRadiusCm.push_back(load.radiusCm);
            load.profileRelativeHeat.push_back(rings.back());
        }
        ThermalMaterial material = wanted->constants;
        // A named material supplies defaults that the scene's own constants overlay; a name
        // BuiltInMaterial does not know falls back to a default ThermalMaterial before the
        // overlay.
        if (!wanted->material.empty()) {
            material = Overlaid(BuiltInMaterial(wanted->material).value_or(ThermalMaterial{}),
                                wanted->constants);
        }
        load.material = material;
        load.coolantC = wanted->coolantC;
        load.filmWPerCm2K = wanted->filmWPerCm2K;
        // A heat of zero or less is not solved, so that rod's thermal stays empty.
        if (load.heatW > 0) {
            try {
                result.thermal[r] = SolveRodThermal(load);
            } catch (const ProblemError&) {
                // heat too small for its rings to hold a number (a heat fraction of 1e-300, say):
                // the rod's lens is not known, and the rest of the run stands
            }
        }
    }
}

// The spectra and the watts of a run.
void SpectralFigures(const TracedScene& scene, const TallySums& total, const SpectrumBins& bins,
                     AnalysisResult& result) {
    const Scene& given = scene.scene;
    const std::size_t rods = given.rods.size();
    // Spectra are filled only for a spectral run that traced rays and has spectral sums; otherwise
    // SpectrumFigures stays empty.
    if (scene.spectral && total.rays > 0 && !total.spectrum.empty()) {
        SpectrumFigures& s = result.spectrum;
        const double width = (bins.toNm - bins.fromNm) / kSpectrumBins;
        // Turns a bin's sum into power per nm over the emitted power: 1,000,000 rays and 1 nm bins
        // scale each sum by 1e-6.
        const double perRay = 1 / static_cast<double>(total.rays) / width;
        s.rodsAbsorbed.assign(rods, std::vector<double>(kSpectrumBins, 0));
        // The last edge is set to toNm itself rather than computed, so it matches the range's end
        // exactly.
        for (int b = 0; b <= kSpectrumBins; ++b) {
            s.edgesNm.push_back(b == kSpectrumBins ? bins.toNm : bins.fromNm + b * width);
        }
        for (int b = 0; b < kSpectrumBins; ++b) {
            // total.spectrum holds rods + 1 values per bin, bin after bin: the emitted power
            // first, then each rod's absorbed power.
            const double* at = &total.spectrum[static_cast<std::size_t>(b) * (rods + 1)];
            s.emitted.push_back(at[0] * perRay);
            for (std::size_t r = 0; r < rods; ++r) {
                s.rodsAbsorbed[r][b] = at[1 + r] * perRay;
            }
        }
    }
    // Watts exist only when the traced scene has an emitted power; electricalW adds up every
    // lamp's electrical power.
    if (scene.emittedW) {
        PowerFigures p;
        for (const LampSpec& lamp : given.lamps) {
            p.electricalW += *lamp.electricalPower;
        }
        p.emittedW = *scene.emittedW;
        const double cm = UnitCm(given.unit);
        for (std::size_t r = 0; r < rods; ++r) {
            const Estimate share = result.bodies.rods[r];
            // Each rod's watts scale its share from bodies.rods by emittedW; the density divides
            // them by the rod's volume, pi r^2 h, in cm^3.
            p.rodsW.push_back({share.value * p.emittedW, share.halfWidth * p.emittedW});
            const double radius = given.rods[r].radius * cm;
            const double volume = 3.14159265358979323846 * radius * radius * given.height * cm;
            p.rodsDensityWPerCm3.push_back(p.rodsW.back().value / volume);
        }
        result.power = p;
    }
    // Runs last because it reads result.power, which was set just above.
    RodThermals(scene, total, result);
}

bool Cancelled(const std::atomic<bool>* cancel) {
    // A null flag never cancels; the relaxed load orders no other memory, since only the flag's
    // own value is read.
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// The rays a run with a target error expects to need, from the half-width reached so far.
long long PlannedRays(const AnalysisOptions& options, long long raysDone, double halfWidth) {
    if (!options.targetError) {
        return options.rays;
    }
    // The half-width shrinks as 1 / sqrt(rays), so the target needs about raysDone * (halfWidth /
    // target)^2 rays: 16384 rays at 0.004 with a target of 0.001 plan 262144. The plan is clamped
    // between raysDone and maxRays.
    const double ratio = halfWidth / *options.targetError;
    const double estimate = static_cast<double>(raysDone) * ratio * ratio;
    const double cap = static_cast<double>(options.maxRays);
    return static_cast<long long>(std::clamp(estimate, static_cast<double>(raysDone), cap));
}

} // namespace

std::string OptionsProblem(const AnalysisOptions& o) {
    // Each test is written as !(x >= limit) so that NaN, which fails every comparison, is refused
    // too.
    if (!(o.rodIndex >= 1) || !std::isfinite(o.rodIndex)) {
        return "the rod's refractive index must be a number of at least 1";
    }
    if (!(o.rodAbsorption >= 0) || !std::isfinite(o.rodAbsorption)) {
        return "the rod's absorption coefficient must be a number of at least 0";
    }
    // With a target error only maxRays is bounded and rays is ignored; without one, only rays is
    // bounded.
    if (o.targetError) {
        if (!(*o.targetError > 0 && *o.targetError < 1)) {
            return "the target error must be greater than 0 and less than 1: it is the 95% "
                   "half-width of the rod's share (a share from 0 to 1) to trace until";
        }
        if (o.maxRays < 1 || o.maxRays > kMostRays) {
            return "the most rays must be from 1 to " + std::to_string(kMostRays);
        }
    } else if (o.rays < 1 || o.rays > kMostRays) {
        return "the number of rays must be from 1 to " + std::to_string(kMostRays);
    }
    if (o.lampPowerW.has_value() != o.radiativeEfficiency.has_value()) {
        return "the lamp's electrical power and radiative efficiency go together; give both";
    }
    if (o.lampPowerW && !(*o.lampPowerW > 0 && std::isfinite(*o.lampPowerW))) {
        return "the lamp's electrical power must be a number greater than 0 W";
    }
    if (o.radiativeEfficiency && !(*o.radiativeEfficiency > 0 && *o.radiativeEfficiency <= 1)) {
        return "the radiative efficiency must be greater than 0 and at most 1";
    }
    if (o.heatFraction) {
        if (!(*o.heatFraction >= 0 && *o.heatFraction <= 1)) {
            return "the heat fraction must be from 0 to 1";
        }
        // A heat fraction also needs the lamp's watts, a dielectric rod and a material that
        // BuiltInMaterial knows.
        if (!o.lampPowerW || o.rod != RodModel::Dielectric) {
            return "the heat fraction needs the lamp's electrical power and a dielectric rod";
        }
        if (!BuiltInMaterial(o.material)) {
            return "unknown material \"" + o.material + "\"";
        }
    }
    if (o.threads < 0 || o.threads > 4096) {
        return "the number of threads must be from 0 (one per core) to 4096";
    }
    if (o.mapSize < 8 || o.mapSize > 1024 || o.rings < 1 || o.rings > 100000 || o.arrivalBins < 1 ||
        o.arrivalBins > 100000) {
        return "the map must have 8 to 1024 cells a side, and 1 to 100000 rings and angles";
    }
    // The extremes' grid can be no finer than the map, so its upper bound is mapSize.
    if (o.extremesGrid < 1 || o.extremesGrid > o.mapSize || o.extremesBins < 1 ||
        o.extremesBins > 100000) {
        return "the extremes' grid must have 1 to " + std::to_string(o.mapSize) +
               " cells a side (the map's), and 1 to 100000 angles";
    }
    return {};
}

std::string CavityProblem(const CavityState& s) {
    // GeometryRefusal is checked first, and each scalar check returns at once; only the radius
    // checks are gathered into one text.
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
    // All radius failures are joined with "; ", and an empty result means the cavity can be
    // traced.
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
    // hardware_concurrency returns 0 when the core count is unknown, so at least one thread is
    // used.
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
    // With a target error the blocks cover maxRays, and the loop stops earlier once the target is
    // reached.
    const long long plannedRays = options.targetError ? options.maxRays : options.rays;
    // Rounds up: 1,000,000 rays make 977 blocks, and the last block traces the remaining 576 rays.
    const long long blocks = (plannedRays + kBlockRays - 1) / kBlockRays;
    // Never more slots than blocks; every slot copies the empty deposits, so threads never write
    // to the same RodDeposits.
    const int slots = static_cast<int>(std::min<long long>(threads, blocks));
    std::vector<RodDeposits> rodDeposits;
    for (const RodSpec& rod : given.rods) {
        rodDeposits.emplace_back(rod.x, rod.y, rod.radius, given.height, options.mapSize,
                                 options.rings, options.arrivalBins, options.axialBins,
                                 options.extremesGrid, options.extremesBins);
    }
    std::vector<std::vector<RodDeposits>> deposits(slots, rodDeposits);
    const SpectrumBins bins = scene.spectral ? BinsOf(given) : SpectrumBins{};

    // Step: the blocks, one group between two checkpoints at a time
    AnalysisResult result;
    // A run without a target error counts as having reached it.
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
        // The atomic counter hands each block to exactly one worker, and a block's sums are stored
        // at its own index, so the merge order does not depend on which thread traced which block.
        std::atomic<long long> next{first};
        auto work = [&](int slot) {
            // A worker that sees the cancel flag stops taking blocks; blocks it never took stay
            // unfinished and are left out of the merge.
            while (!Cancelled(cancel)) {
                const long long block = next.fetch_add(1);
                if (block >= end) {
                    return;
                }
                const long long rays = std::min(kBlockRays, plannedRays - block * kBlockRays);
                group[block - first] =
                    TraceBlock(scene, options.seed, block, rays, deposits[slot], bins);
                finished[block - first] = 1;
            }
        };
        const int workers = static_cast<int>(std::min<long long>(slots, end - first));
        // One worker runs on the calling thread. Otherwise the jthreads join when pool leaves
        // scope at the end of the else block, so every group entry is written before the merge.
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
        // Cancelled only when some block of the group was left untraced; a cancel that arrives
        // after every block finished is recorded at the next group, whose blocks then all stay
        // untraced.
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
    // a share of the power: each ray's shares add up to 1 only up to rounding, so a share that
    // every ray gives wholly can round to just above 1
    const auto share = [&total](int q) {
        Estimate e = MeanOf(total, q);
        e.value = std::clamp(e.value, 0.0, 1.0);
        return e;
    };
    PowerFractions& f = result.fractions;
    f.rod = share(kRod);
    f.lamp = share(kLamp);
    f.wall = share(kWall);
    f.caps = share(kCaps);
    f.tubes = share(kTubes);
    f.escaped = share(kEscaped);
    f.limit = share(kLimit);
    for (int i = 0; i < scene.layout.rods; ++i) {
        result.bodies.rods.push_back(share(scene.layout.Rod(i)));
    }
    for (int i = 0; i < scene.layout.lamps; ++i) {
        result.bodies.lamps.push_back(share(scene.layout.Lamp(i)));
    }
    for (int i = 0; i < scene.layout.tubes; ++i) {
        result.bodies.tubes.push_back(share(scene.layout.Tube(i)));
    }
    // paths[0] to paths[3] come from four consecutive quantities starting at kPath0: 0, 1, 2, and
    // 3 or more wall reflections.
    for (int k = 0; k < 4; ++k) {
        result.paths[k] = MeanOf(total, kPath0 + k);
    }
    result.firstArrival = MeanOf(total, kFirstArrival);
    PossibleFates(given, result.possible);
    for (std::size_t r = 0; r < given.rods.size(); ++r) {
        // Slot deposits are merged into slot 0 in slot order, one rod at a time.
        for (int slot = 1; slot < slots; ++slot) {
            deposits[0][r].Merge(deposits[slot][r]);
        }
        result.rodMaps.push_back(MakeRodMapFigures(deposits[0][r]));
        if (given.rods[r].model != RodModel::Dielectric) {
            // a black rod absorbs at its surface: there is no map over its cross-section
            RodMapFigures& m = result.rodMaps.back();
            m.map.clear();
            m.cellInDisk.clear();
            m.radialProfile.clear();
            m.heatRadialProfile.clear();
            m.axialProfile.clear();
            m.mapUniformity = {};
        }
    }
    // rodMap is a copy of the first rod's figures, cleared already if that rod is black.
    result.rodMap = result.rodMaps.front();
    for (const LampSpec& lamp : given.lamps) {
        result.lampsFromRod.push_back({lamp.x - firstRod.x, lamp.y - firstRod.y});
    }
    bool dielectric = false;
    for (const RodSpec& rod : given.rods) {
        dielectric = dielectric || rod.model == RodModel::Dielectric;
    }
    // The uniformity reported follows the first rod's model only, whatever the other rods are.
    if (firstRod.model == RodModel::Dielectric) {
        result.uniformity = result.rodMap.mapUniformity;
        result.uniformityOf = "absorption";
    } else {
        result.uniformity = result.rodMap.arrivalUniformity;
        result.uniformityOf = "arrival";
    }
    result.unit = given.unit;
    for (const RodSpec& rod : given.rods) {
        // A rod is grey only in a spectral run, when it is dielectric and its absorption has no
        // table; every other rod gets nullopt.
        const bool grey =
            scene.spectral && rod.model == RodModel::Dielectric && !rod.absorption.table;
        result.greyAbsorption.push_back(grey ? std::optional(rod.absorption.grey) : std::nullopt);
    }
    SpectralFigures(scene, total, bins, result);
    // Dielectric figures are set when any rod is dielectric. absorbedShare is rod over reached,
    // and meanPath is absorbed path over rod, each using the cross sum that RatioOf needs for its
    // half-width.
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
    // A run too quick to time reports 0 rays per second rather than dividing by zero.
    result.raysPerSecond =
        result.seconds > 0 ? static_cast<double>(total.rays) / result.seconds : 0;
    return result;
}

} // namespace

AnalysisResult AnalyseScene(const Scene& scene, const AnalysisOptions& options,
                            const AnalysisProgressCallback& progress,
                            const std::atomic<bool>* cancel) {
    // Collects the options' problem and all of the scene's problems into one ProblemError, so the
    // caller sees them together.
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
    // A prepared scene is not validated again; this path has no progress callback and no cancel
    // flag.
    if (std::string problem = OptionsProblem(options); !problem.empty()) {
        throw ProblemError(ProblemKind::Range, problem);
    }
    return Trace(scene, options, {}, nullptr);
}

AnalysisResult Analyse(const CavityState& s, bool oval, const AnalysisOptions& options,
                       const AnalysisProgressCallback& progress, const std::atomic<bool>* cancel) {
    // The options are checked before the cavity, so a bad option is reported even when the cavity
    // is bad too.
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
    // The rule of three: 1,000,000 rays with no event give 3e-6, and zero rays give 0.
    return rays > 0 ? 3.0 / static_cast<double>(rays) : 0;
}

std::string GreyAbsorptionNote(const AnalysisResult& result, std::size_t rod) {
    // Empty when the rod is out of range or not grey.
    if (rod >= result.greyAbsorption.size() || !result.greyAbsorption[rod]) {
        return {};
    }
    const bool thermal = rod < result.thermal.size() && result.thermal[rod];
    // The wording names the widest figures that rest on the grey assumption: thermals, else watts,
    // else only the share.
    const char* what = thermal        ? "the watts, heat, lens and fracture margin assume the rod"
                       : result.power ? "the watts assume the rod"
                                      : "the rod's share assumes that it";
    return std::string("grey absorption: ") + what + " absorbs every wavelength alike, at " +
           ShortestText(*result.greyAbsorption[rod]) + " per " + UnitName(result.unit);
}
