#pragma once

#include "cavity/cavity_state.h"
#include "cavity/setup_run.h"
#include "plot/plot_surface.h"
#include "raytrace/results.h"

#include <optional>
#include <string>
#include <vector>

/// One press of OK and, when the setup accepts the cavity, one press of Raytrace, as the window
/// runs them: the parameter texts and boxes, Auto, Use Lambert and the Npnt text typed after
/// the setup (which writes "8" there).
struct CalculationInput {
    SetupTexts setup;
    bool automatic = true;
    bool lambert = false;
    std::optional<std::string> npnt; ///< typed after the setup; else the setup's "8"
};

/// The numbers behind the window's labels after a sweep.
struct CalculationFigures {
    double c = 0;
    double perimeter = 0;
    double total = 0;     ///< Label9
    double target = 0;    ///< Label11, the rod
    double source = 0;    ///< Label13, the lamp
    double limits = 0;    ///< Label15
    double reflector = 0; ///< Label17, wall and end caps
    double meanChord = 0; ///< Label24
};

/// What the window shows after the calculation.
struct Calculation {
    bool accepted = false; ///< the setup passed: the window is in the Raytrace state
    bool swept = false;    ///< the sweep ran and wrote its labels
    /// The texts of the boxes shown, in order (warnings, conversion failures).
    std::vector<std::string> messages;
    /// The setup's written texts: Edit1, Edit2, Label18, Edit4, Edit5, Label20 (empty when not
    /// written).
    std::string a, b, c, r1, r2, perimeter;
    std::optional<SweepLabels> labels;         ///< when swept
    std::optional<CalculationFigures> figures; ///< when swept
    CavityState state; ///< the cavity and its tallies as the window keeps them
};

/// Runs the calculation without a window (numbers written with '.'); draws on `picture` when
/// given (the caller prepares it). Thread-safe: it touches nothing but its arguments.
Calculation Calculate(const CalculationInput& input, PlotSurface* picture = nullptr);
