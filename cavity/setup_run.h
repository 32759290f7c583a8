#pragma once

#include "cavity/cavity_state.h"
#include "plot/plot_surface.h"
#include "scene/problem.h"

#include <string>
#include <vector>

/// The texts and boxes the setup reads, as typed into the window's parameter fields. The
/// defaults are the window's starting values.
struct SetupTexts {
    std::string a = "10.71";     ///< Edit1
    std::string b = "9.471";     ///< Edit2
    std::string d1 = "0";        ///< Edit3
    std::string d2 = "0";        ///< Edit8
    std::string r1 = "2";        ///< Edit4
    std::string r2 = "2.5";      ///< Edit5
    std::string refl = "0.7";    ///< Edit7
    std::string endRefl = "0.7"; ///< Edit13
    std::string h = "23";        ///< Edit9
    bool cutoff = false;         ///< CheckBox3
    bool oval = false;           ///< CheckBox4: the outline drawn
};

/// The parameter fields, in the order the setup reads them.
enum class SetupField { A, B, D1, D2, R1, R2, Refl, EndRefl, H };

/// One thing the setup does to the window, in the order it does them.
struct SetupStep {
    enum class Kind {
        WriteA,         ///< Edit1 := text
        WriteB,         ///< Edit2 := text
        WriteC,         ///< Label18 := text
        Warning,        ///< a "WARNING" box with text
        WriteR1,        ///< Edit4 := text
        WriteR2,        ///< Edit5 := text
        WriteNpnt,      ///< Edit6 := text
        InvalidFloat,   ///< `field` is not a number: the setup stops here; text = its text
        EnterRaytrace,  ///< the Raytrace state
        WritePerimeter, ///< Label20 := text
    };
    Kind kind;
    std::string text;
    SetupField field = SetupField::A; ///< for InvalidFloat
};

/// A reflectivity read outside what the setup takes (above 0, at most 1), and the value it
/// used instead (ClampReflectivity). The window shows nothing for it.
struct ClampedValue {
    SetupField field; ///< Refl or EndRefl
    double typed;     ///< the value read
    double used;      ///< the value the setup used
};

/// What one setup did.
struct SetupRun {
    std::vector<SetupStep> steps;      ///< in order
    bool accepted = false;             ///< it ended in the Raytrace state
    std::vector<ClampedValue> clamped; ///< the values it read and clamped, in reading order

    /// The texts of the boxes shown, in order: each warning, the conversion failure's
    /// message ("\"abc\" is an invalid float") where the setup stopped at one.
    std::vector<std::string> Messages() const;
    /// The same boxes as the core's problems: a text that is not a number is an Input
    /// problem, each warning a Range problem.
    Problems Refusals() const;
};

/// Runs the whole setup: reads the texts in the window's order (numbers with '.' or
/// `separator` as the decimal separator) into `s`, draws the cavity on `surface` (nothing
/// when it is nullptr; the caller prepares it), makes every check and returns what the
/// window must show. `s` keeps what was read, as the window's state does.
SetupRun RunSetup(const SetupTexts& texts, char separator, CavityState& s, PlotSurface* surface);
