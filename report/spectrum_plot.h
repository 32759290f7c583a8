#pragma once

// The spectra of a run drawn with Qt Charts and written as PNG or SVG, without a display: the
// lamps' emitted spectrum and each rod's absorbed spectrum per nm (as shares of the emitted
// power, or in W/nm when the lamps have watts) above the first rod's absorption coefficient
// alpha(lambda) in 1/cm over the same wavelengths.

#include "analysis/analysis.h"
#include "scene/scene.h"

#include <QSize>

#include <string>

/// The size of a written spectrum plot, in pixels (PNG) or user units (SVG).
inline constexpr QSize kSpectrumPlotSize{1200, 800};

/// The absorption coefficient of `rod` at `nm` in 1/cm: its table's value over the length of
/// the table's column, or its grey number over the scene's `unit`.
double AbsorptionPerCm(const RodSpec& rod, LengthUnit unit, double nm);

/// Draws the lamps' spectrum, the first rod's absorption coefficient and the absorbed spectrum
/// of the run; false with `error` set when it cannot be written. Written as SVG when `path`
/// ends in .svg, else as PNG, whole or not at all (a temporary file replaces `path`).
bool WriteSpectrumPlot(const AnalysisResult& result, const Scene& scene, const std::string& path,
                       std::string& error);
