#pragma once

// A rod's temperature and thermal lens drawn with Qt Charts and written as PNG or SVG, without
// a display: T(r) beside the OPD of dn/dT with its fitted parabola (and the totals of the two
// polarisations when they are known).

#include "thermal/rod_thermal.h"

#include <QSize>

#include <string>

/// The size of a written thermal plot, in pixels (PNG) or user units (SVG).
inline constexpr QSize kThermalPlotSize{1200, 560};

/// Writes the plot of `thermal` to `path` as SVG when it ends in .svg, else as PNG, whole or
/// not at all (a temporary file replaces `path` on success). On failure returns false and sets
/// `error`.
bool WriteThermalPlot(const RodThermal& thermal, const std::string& path, std::string& error);
