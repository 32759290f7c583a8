#pragma once

// A study's plot drawn with Qt Charts and written as PNG or SVG, without a display: the line
// chart of the shares or of the columns chosen (with error bars for the analysis) or the heat
// map of the rod's share or of a column.

#include "study/study_plot.h"

#include <QSize>

#include <string>
#include <variant>

/// The plot of a study: a line chart (one varied parameter) or a heat map (two).
using StudyPlot = std::variant<LineChart, HeatMap>;

/// The size of a written plot, in pixels (PNG) or user units (SVG).
inline constexpr QSize kStudyPlotSize{960, 640};

/// True when `path` ends in .png or .svg (any case).
bool IsPlotFileName(const std::string& path);

/// Writes `plot` to `path` as SVG when it ends in .svg, else as PNG, whole or not at all (a
/// temporary file replaces `path` on success). On failure returns false and sets `error`.
bool WriteStudyPlot(const StudyPlot& plot, const std::string& path, std::string& error);
