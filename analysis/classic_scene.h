#pragma once

// The classic cavity as a scene: the wall (ellipse or oval) with semi-axes a and b, the lamp
// at (c + d1, 0), the rod at (d2 - c, 0), the end caps at +-h/2, and with Cutoff the aperture
// x = d2 - c.

#include "analysis/analysis.h"
#include "cavity/cavity_state.h"
#include "scene/scene.h"

/// The scene of the classic cavity `s` (oval wall when `oval`) with the lamp's emission and
/// the rod's model, index and absorption of `options`, in the unit of `options` (mm unless
/// said otherwise).
Scene ClassicScene(const CavityState& s, bool oval, const AnalysisOptions& options);

/// The window's starting cavity (its fields' starting texts) as a scene: an ellipse in mm with
/// a Lambertian lamp at one focus and a black rod at the other.
Scene StartingScene();
