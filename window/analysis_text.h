#pragma once

// The physical analysis's figures as text: the lines that `orvane-batch analyse` prints and
// the analysis dialog shows and copies, and the rod's map as CSV, made in this one place.

#include "analysis/analysis.h"

#include <string>

/// A figure in the general form with six significant digits ("0.463492", "1.77e+06"), with
/// `separator` as the decimal separator.
std::string FigureText(double value, char separator = '.');

/// "value ± half-width": the half-width to two significant digits and the value to the same
/// decimal place; "value ± 0" when the half-width is 0.
std::string EstimateText(const Estimate& estimate, char separator = '.');

/// The figures of `result`, one "name = value" a line: the six fractions, a dielectric rod's
/// own three, the uniformity, then rays, seed, threads, seconds and rays per second.
std::string AnalysisText(const AnalysisResult& result, bool dielectric, char separator = '.');

/// The rod's map as CSV, numbers with '.': '#' comment lines that say what the columns are
/// and how the spread figures were taken, the header "x,y,area_share,value" and one line per
/// cell at least partly inside the rod (its centre in the rod's frame, the share of it inside,
/// its value: an area-weighted mean of 1); for a black rod "angle_deg,value", one line per
/// angle (its middle in degrees).
std::string RodMapCsv(const AnalysisResult& result);

/// The designer's figures of a scene's analysis: AnalysisText's lines, then the rods'
/// absorption by the wall reflections before it (0, 1, 2, 3 or more) and the first arrival.
std::string SceneFiguresText(const AnalysisResult& result, const Scene& scene);
