#pragma once

// One ray of the physical analysis, from its emission on a lamp to its end.
//
// Power is followed as a weight: at the wall, at the end caps and along the path inside an
// absorbing medium each absorber takes its share of the ray's power, and the rest goes on.
// Which way the light goes at an interface (reflected or refracted) and how the wall reflects
// it (specular or diffuse) are drawn by chance with the power unchanged. Once the power left
// falls below kPacketPower the ray goes on as one indivisible packet (Russian roulette): from
// then on every absorption is also drawn by chance and the packet ends whole in one tally.
// Both ways are unbiased, and every ray's power ends, to rounding, split over the seven fates.

#include "analysis/geometry.h"
#include "analysis/rng.h"
#include "analysis/rod_map.h"
#include "analysis/tally.h"
#include "analysis/traced_scene.h"

#include <cstdint>
#include <span>

/// Events after which a ray is given up and its power counted as "limit": reflections at the
/// wall, meetings with an interface or a body and, inside an absorbing medium whose end caps
/// absorb, stretches between end-cap reflections. End-cap reflections elsewhere are folded in
/// closed form and cost nothing, so they do not count.
inline constexpr long long kMaxEvents = 10'000;

/// Below this power a ray goes on as a packet whose absorption is decided by chance.
inline constexpr double kPacketPower = 1.0 / 1024;

/// Told of every refraction into a rod (for tests of the optics) and, when it asks, of where
/// the ray is after its emission and after each step (for pictures of the paths).
class RodEntryObserver {
  public:
    virtual ~RodEntryObserver() = default;
    /// The ray entered a rod at `point` and goes on along the unit direction `inside`.
    virtual void Entered(const Vec3& point, const Vec3& inside) = 0;
    /// The ray is at `point`: where it was emitted, then where each step of its walk ended
    /// (straight between them as seen along the cavity's axis). Called only when Follows().
    virtual void At(const Vec3& point) { (void)point; }
    /// Whether At is wanted.
    virtual bool Follows() const { return false; }
};

/// The purpose of the stream from which a ray of a spectral scene draws its lamp and its
/// wavelength, apart from the stream of its walk.
inline constexpr std::uint64_t kColourStream = 0xC0104;

/// The lamp that emits a ray and its wavelength (nm); lamp -1: drawn in the walk itself.
struct RayColour {
    int lamp = -1;
    double nm = 0;
};

/// The lamp and wavelength of ray `ray` of a spectral scene, from their own stream (seed,
/// ray, kColourStream); {-1, 0} for a scene without spectra, whose walk draws its lamp.
RayColour DrawColour(const TracedScene& scene, std::uint64_t seed, std::uint64_t ray);

/// Traces one ray emitted with power 1: sets `outcome` to what became of it (sized to the
/// scene's layout) and adds what each rod absorbed and received to deposits[rod] (when the
/// span holds that rod). Draws its random numbers from `random`.
void WalkRay(const TracedScene& scene, RandomStream& random, RayOutcome& outcome,
             std::span<RodDeposits> deposits, RodEntryObserver* observer = nullptr,
             RayColour colour = {});
