#pragma once

#include "cavity/cavity_state.h"
#include "plot/plot_surface.h"
#include "raytrace/results.h"

#include <optional>
#include <string>

/// What the sweep reads from the window: the Auto, Use Lambert and Oval boxes and, for the
/// manual sweep, the text of Npnt.
struct SweepTexts {
    bool automatic = true;  ///< CheckBox1 (Auto)
    bool lambert = false;   ///< CheckBox2 (Use Lambert)
    bool oval = false;      ///< CheckBox4 (Oval)
    std::string npnt = "8"; ///< Edit6, read only for the manual sweep
};

/// What one press of Raytrace did: the six captions, or the Npnt text that is not an integer
/// (then nothing was traced and the labels were not written).
struct SweepRun {
    std::optional<SweepLabels> labels;
    std::optional<std::string> invalidInteger; ///< the Npnt text that failed
};

/// The sweep behind the Raytrace button on the set-up cavity `s`: zeroes the tallies, traces
/// the rays the texts choose, drawing on `surface`, and ends the sweep (numbers written with
/// `separator`).
SweepRun RunSweep(const SweepTexts& texts, char separator, CavityState& s, PlotSurface& surface);
