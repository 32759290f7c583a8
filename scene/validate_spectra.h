#pragma once

// What a scene's spectra and powers may not be: a lamp with a spectrum beside one without, a
// greybody that cannot be, a table that does not cover the wavelengths the lamps emit, a table
// in a scene whose lamps have no spectrum, an electrical power without its efficiency, a rod's
// heat that cannot be worked out.

#include "scene/problem.h"
#include "scene/scene.h"

#include <utility>

/// Whether the scene's lamps have spectra (then every lamp has one, once valid).
bool HasSpectra(const Scene& scene);

/// Whether the scene's lamps have electrical powers (then every lamp has one, once valid).
bool HasElectricalPower(const Scene& scene);

/// The wavelengths, in nm, from the shortest to the longest that `spectrum` emits.
std::pair<double, double> EmittedRange(const LampSpectrum& spectrum);

/// Every Range problem of the scene's spectra and powers, in a fixed order.
Problems SpectralProblems(const Scene& scene);
