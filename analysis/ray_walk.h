#pragma once

// One ray of the physical analysis, from its emission on the lamp to its end.
//
// Power is followed as a weight: at the wall, at the end caps and along the path inside the
// rod each absorber takes its share of the ray's power, and the rest goes on. Which way the
// light goes at the rod's surface (reflected or refracted) is drawn by chance with the Fresnel
// reflectance, with the power unchanged. Once the power left falls below kPacketPower the ray
// goes on as one indivisible packet (Russian roulette): from then on every absorption is also
// drawn by chance and the packet ends whole in one tally. Both ways are unbiased, and every
// ray's power ends, to rounding, split over the six fates.

#include "analysis/geometry.h"
#include "analysis/rng.h"
#include "analysis/rod_map.h"
#include "analysis/tally.h"

/// Events after which a ray is given up and its power counted as "limit": reflections at the
/// wall, meetings with the rod's surface and, inside a rod whose end caps absorb, stretches
/// between end-cap reflections. End-cap reflections in the cavity are folded in closed form
/// and cost nothing, so they do not count.
inline constexpr long long kMaxEvents = 10'000;

/// Below this power a ray goes on as a packet whose absorption is decided by chance.
inline constexpr double kPacketPower = 1.0 / 1024;

/// What the walk needs to know of a run.
struct WalkScene {
    CavityGeometry geometry;
    bool lambert = true;     ///< Lambertian emission, else uniform over the outward hemisphere
    bool dielectric = false; ///< dielectric rod, else black
    double index = 1;        ///< the rod's refractive index (dielectric)
    double absorption = 0;   ///< the rod's absorption coefficient per unit length (dielectric)
};

/// Told of every refraction into the rod (for tests of the optics).
class RodEntryObserver {
  public:
    virtual ~RodEntryObserver() = default;
    /// The ray entered the rod at `point` and goes on along the unit direction `inside`.
    virtual void Entered(const Vec3& point, const Vec3& inside) = 0;
};

/// Traces one ray emitted with power 1: sets `outcome` to what became of it and adds what the
/// rod absorbed and received to `deposits`. Draws its random numbers from `random`.
void WalkRay(const WalkScene& scene, RandomStream& random, RayOutcome& outcome,
             RodDeposits& deposits, RodEntryObserver* observer = nullptr);
