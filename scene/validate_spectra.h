#pragma once

// What a scene's spectra and powers may not be: a lamp with a spectrum beside one without, a
// greybody that cannot be, a table that does not cover the wavelengths the lamps emit, a table
// in a scene whose lamps have no spectrum, an electrical power without its efficiency, a rod's
// heat that cannot be worked out, a greybody whose emissivity does not fit its lamp's watts.

#include "scene/problem.h"
#include "scene/scene.h"

#include <utility>

/// Whether the scene's lamps have spectra (then every lamp has one, once valid).
bool HasSpectra(const Scene& scene);

/// Whether the scene's lamps have electrical powers (then every lamp has one, once valid).
bool HasElectricalPower(const Scene& scene);

/// The wavelengths, in nm, from the shortest to the longest that `spectrum` emits.
std::pair<double, double> EmittedRange(const LampSpectrum& spectrum);

/// Of its lamp's watts apart from its greybody's, this much either way is refused.
inline constexpr double kGreybodyWattsFactor = 2;

/// The watts the lamp's cylinder (its radius, the scene's height) would radiate over its
/// greybody's range as a black surface: 2 pi r h x pi x Planck's radiance over the range.
double BlackBandWatts(const Scene& scene, const LampSpec& lamp);

/// The watts of the lamp's greybody: its radiated watts (electrical_power x
/// radiative_efficiency) less its lines' share.
double GreybodyWatts(const LampSpec& lamp);

/// The emissivity of the lamp's greybody: the number given, or for "from-power" its watts
/// over BlackBandWatts (the lamp has a greybody; with "from-power", watts).
double LampEmissivity(const Scene& scene, const LampSpec& lamp);

/// Every Range problem of the scene's spectra and powers, in a fixed order.
Problems SpectralProblems(const Scene& scene);
