#pragma once

// A search's convergence drawn with Qt Charts: each design's figure in the order traced (dots)
// and the best so far (a line), one colour per search, written as PNG or SVG.

#include "study/search_history.h"

#include <QSize>

#include <string>
#include <vector>

/// The size of a written convergence plot, in pixels (PNG) or user units (SVG).
inline constexpr QSize kConvergencePlotSize{1000, 560};

/// Writes the plot of `searches` (the goal named `goal` on the value axis) to `path`: SVG for
/// .svg, else PNG, whole or not at all. False with `error` set when it cannot be written.
bool WriteConvergencePlot(const std::vector<NamedHistory>& searches, const std::string& goal,
                          const std::string& path, std::string& error);
