#pragma once

// The physical analysis: a Monte Carlo of a pump cavity (a scene) in three dimensions that
// reports where the lamps' power goes, with 95% confidence half-widths, and where the first rod
// absorbs it.
//
// The cavity: the wall and the end caps reflect (the wall specularly or diffusely); an optional
// aperture plane is open; each lamp emits from its lateral surface or its volume and absorbs
// what comes back to it (or lets part of it through); each rod is black or a dielectric of
// index n absorbing alpha per unit length, with Fresnel reflection and refraction at its
// surface; flow tubes add a fill and a glass, each with its index and absorption.
//
// Runs are reproducible: every ray has its own random stream from (seed, ray index), so a ray
// draws the same numbers in every design (common random numbers) and on every thread; the rays
// are traced in blocks of kBlockRays, and the blocks' sums are added in block order, so the
// same scene and options give the same figures, to the last digit, on any number of threads.

#include "analysis/rod_map.h"
#include "analysis/tally.h"
#include "cavity/cavity_state.h"
#include "scene/problem.h"
#include "scene/scene.h"
#include "thermal/rod_thermal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Rays per block: the unit of work of a thread.
inline constexpr long long kBlockRays = 1024;
/// The most rays one analysis traces, whatever it is asked for.
inline constexpr long long kMostRays = 4'000'000'000;
/// The seed of a run that gives none.
inline constexpr std::uint64_t kDefaultSeed = 1;

/// What to trace and how. A scene carries its own unit, emission and rods: AnalyseScene reads
/// only the run's options (rays to seed, threads, map); unit, emission, rod, rodIndex and
/// rodAbsorption describe the classic cavity.
struct AnalysisOptions {
    /// The classic cavity's length unit: of its lengths and of the rod's absorption, which the
    /// watts per volume and the thermal lens read.
    LengthUnit unit = LengthUnit::Mm;
    Emission emission = Emission::Lambert;
    RodModel rod = RodModel::Black;
    double rodIndex = 1.82;     ///< n >= 1 (dielectric)
    double rodAbsorption = 0.1; ///< alpha >= 0, per unit of the cavity's length (dielectric)
    /// The classic lamp's electrical power (W) and radiative efficiency: figures in watts.
    std::optional<double> lampPowerW;
    std::optional<double> radiativeEfficiency;
    /// The classic rod's heat: the share of what it absorbs that heats it, and its material
    /// (with lampPowerW, a dielectric rod): its temperature and thermal lens.
    std::optional<double> heatFraction;
    std::string material = "nd-yag";
    long long rays = 1'000'000; ///< rays to trace, unless targetError is given
    /// When given, trace until the rod fraction's 95% half-width is at or below it, checked
    /// after 16, 32, 64, 128, 256 blocks and every 256 blocks after that, up to maxRays.
    std::optional<double> targetError;
    long long maxRays = 1'000'000'000; ///< the cap with targetError
    std::uint64_t seed = kDefaultSeed;
    int threads = 0;      ///< 0: one per core
    int mapSize = 64;     ///< cells a side of the rod's map, 8 to 1024
    int rings = 20;       ///< rings of the radial profile
    int arrivalBins = 72; ///< angles of the arrival around the rod
    int axialBins = 20;   ///< lengths of the absorption along the rod
    /// The grid the map's max/mean and min/mean are over: cells a side over the rod's square,
    /// 1 to mapSize; and the equal angles the arrival's are over, 1 to 100000.
    int extremesGrid = kExtremesGrid;
    int extremesBins = kExtremesBins;
};

/// How far a run has come; reported between groups of blocks.
struct AnalysisProgress {
    long long raysTraced = 0;
    /// The rays the run expects to trace: the rays asked for, or with a target error the
    /// estimate from the half-width so far (at most maxRays).
    long long raysPlanned = 0;
    Estimate rod; ///< the rod fraction so far
};

/// Called on the thread that runs Analyse.
using AnalysisProgressCallback = std::function<void(const AnalysisProgress&)>;

/// Where the emitted power ends, summed over the bodies; the seven values sum to 1.
struct PowerFractions {
    Estimate rod;     ///< absorbed by the rods (their bulk, for dielectric rods)
    Estimate lamp;    ///< absorbed by the lamps
    Estimate wall;    ///< absorbed by the wall
    Estimate caps;    ///< absorbed by the end caps
    Estimate tubes;   ///< absorbed in the flow tubes' glass and fill
    Estimate escaped; ///< out through the open aperture
    Estimate limit;   ///< given up after kMaxEvents events
};

/// A fate's name in the figures and its member of PowerFractions.
struct FateName {
    const char* name;
    Estimate PowerFractions::*member;
};

/// Every fate, in PowerFractions' order.
inline constexpr FateName kFateNames[] = {
    {"rod", &PowerFractions::rod},     {"lamp", &PowerFractions::lamp},
    {"wall", &PowerFractions::wall},   {"caps", &PowerFractions::caps},
    {"tubes", &PowerFractions::tubes}, {"escaped", &PowerFractions::escaped},
    {"limit", &PowerFractions::limit},
};

/// Each body's own share of the emitted power, in the scene's order.
struct BodyFigures {
    std::vector<Estimate> rods;  ///< absorbed by each rod
    std::vector<Estimate> lamps; ///< absorbed by each lamp
    std::vector<Estimate> tubes; ///< absorbed in each tube
};

/// The dielectric rod's own figures (zero for a black rod).
struct DielectricFigures {
    /// Power arriving at the rod's surface from the cavity, over the emitted power; counted at
    /// every arrival, so light that the rod reflects and that comes back counts again.
    Estimate reached;
    /// The share of the arriving power that the rod absorbs: rod fraction / reached.
    Estimate absorbedShare;
    /// The mean, over the absorbed power, of the path it had travelled inside the rod.
    Estimate meanPath;
};

/// Bins of wavelength of a spectral run's spectra.
inline constexpr int kSpectrumBins = 200;

/// The spectra of a run whose lamps have spectra: equal bins from the shortest wavelength
/// emitted to the longest.
struct SpectrumFigures {
    std::vector<double> edgesNm; ///< the bins' edges (kSpectrumBins + 1); empty without spectra
    /// The emitted power in each bin per nm, over the whole emitted power.
    std::vector<double> emitted;
    /// Each rod's absorbed power in each bin per nm, over the whole emitted power.
    std::vector<std::vector<double>> rodsAbsorbed;
};

/// The figures in watts, when the lamps have electrical powers.
struct PowerFigures {
    double electricalW = 0;      ///< the lamps' electrical input
    double emittedW = 0;         ///< what they radiate: electrical power times radiative efficiency
    std::vector<Estimate> rodsW; ///< absorbed in each rod
    /// Each rod's mean absorbed power density, W/cm^3 (its absorbed watts over its volume).
    std::vector<double> rodsDensityWPerCm3;
    /// The heat deposited in each rod with heat figures (0 for the others).
    std::vector<Estimate> rodsHeatW;
};

/// The figures of one analysis.
struct AnalysisResult {
    bool cancelled = false;    ///< stopped by the cancel flag: the figures cover `rays` rays
    bool targetReached = true; ///< false when a target error was not reached by maxRays
    PowerFractions fractions;
    BodyFigures bodies;
    /// The rods' absorption by the wall reflections before it: 0, 1, 2, 3 or more (sums to
    /// fractions.rod).
    Estimate paths[4];
    /// Power reaching a rod's surface for the ray's first time, over the emitted power.
    Estimate firstArrival;
    /// Whether each fate (in Fate's order) can happen in this scene; a fate that can but had
    /// no event is reported with its 95% upper bound 3 / rays.
    bool possible[kFates] = {};
    DielectricFigures dielectric; ///< the rods' arrival figures (zero when no rod is dielectric)
    /// The first rod's absorption map, radial profile and arrival by angle (RodMapFigures).
    RodMapFigures rodMap;
    /// Every rod's map figures, in the scene's order (the first is rodMap).
    std::vector<RodMapFigures> rodMaps;
    /// Where each lamp's axis lies from the first rod's (the lamp's centre less the rod's, in
    /// the cavity's frame), in the scene's order: the map's picture names the lamps there.
    std::vector<Point2> lampsFromRod;
    /// The map's uniformity for a dielectric rod, the arrival's for a black rod.
    Uniformity uniformity;
    /// What `uniformity` is of: "absorption" (the map, a dielectric rod) or "arrival" (by
    /// angle around a black rod).
    std::string uniformityOf = "absorption";
    /// The unit of the scene's lengths (mean path in rod, the map's coordinates) and of its
    /// absorption coefficients.
    LengthUnit unit = LengthUnit::Mm;
    /// Each rod's absorption coefficient when it is grey (the same at every wavelength) while
    /// the lamps have spectra: its share, watts, heat and lens then assume that it absorbs
    /// every wavelength alike; empty for the other rods.
    std::vector<std::optional<double>> greyAbsorption;
    /// The spectra (spectral scenes).
    SpectrumFigures spectrum;
    /// Watts (lamps with electrical powers).
    std::optional<PowerFigures> power;
    /// Each rod's temperature and thermal lens from its heat and its radial heat profile, for
    /// the rods with heat figures ("thermal" in the scene); empty for the others.
    std::vector<std::optional<RodThermal>> thermal;
    long long rays = 0; ///< rays traced
    std::uint64_t seed = 0;
    int threads = 0; ///< threads used
    double seconds = 0;
    double raysPerSecond = 0;
};

/// Why `options` cannot be run (a sentence for the user), or empty when they can.
std::string OptionsProblem(const AnalysisOptions& options);

/// Why the cavity `s` cannot be traced (as the setup would refuse it), or empty.
std::string CavityProblem(const CavityState& s);

/// The threads a run with threads = `requested` uses: `requested`, or one per core for 0.
int ThreadsFor(int requested);

/// Traces the classic cavity `s` (oval wall when `oval`) as `options` say: the scene of
/// ClassicScene. Throws ProblemError with OptionsProblem's or CavityProblem's text when either
/// is not empty. Checks `cancel` between blocks and stops soon after it turns true.
AnalysisResult Analyse(const CavityState& s, bool oval, const AnalysisOptions& options,
                       const AnalysisProgressCallback& progress = {},
                       const std::atomic<bool>* cancel = nullptr);

/// Traces `scene` with the run's options. Throws ProblemError with every problem of the scene
/// (ValidateScene) or the options. Checks `cancel` between blocks.
AnalysisResult AnalyseScene(const Scene& scene, const AnalysisOptions& options,
                            const AnalysisProgressCallback& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

struct TracedScene;

/// Traces a scene already prepared (and valid), as AnalyseScene does: for tests that adjust
/// what TraceScene made.
AnalysisResult AnalyseTraced(const TracedScene& scene, const AnalysisOptions& options);

/// The 95% upper bound on a fraction that had no event in `rays` rays: 3 / rays.
double UpperBound95(long long rays);

/// The note on rod `rod` of `result` when its absorption is grey while the lamps have spectra
/// ("grey absorption: the watts assume the rod absorbs every wavelength alike, at 0.3 per
/// mm"), or empty.
std::string GreyAbsorptionNote(const AnalysisResult& result, std::size_t rod);
