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

/// Events after which a ray is given up and its power counted as "limit": reflections at the
/// wall, meetings with an interface or a body and, inside an absorbing medium whose end caps
/// absorb, stretches between end-cap reflections. End-cap reflections elsewhere are folded in
/// closed form and cost nothing, so they do not count.
inline constexpr long long kMaxEvents = 10'000;

/// Below this power a ray goes on as a packet whose absorption is decided by chance.
inline constexpr double kPacketPower = 1.0 / 1024;

/// Told of every refraction into a rod (for tests of the optics).
class RodEntryObserver {
  public:
    virtual ~RodEntryObserver() = default;
    /// The ray entered a rod at `point` and goes on along the unit direction `inside`.
    virtual void Entered(const Vec3& point, const Vec3& inside) = 0;
};

/// Traces one ray emitted with power 1: sets `outcome` to what became of it (sized to the
/// scene's layout) and adds what the first rod absorbed and received to `deposits`. Draws its
/// random numbers from `random`.
void WalkRay(const TracedScene& scene, RandomStream& random, RayOutcome& outcome,
             RodDeposits& deposits, RodEntryObserver* observer = nullptr);
