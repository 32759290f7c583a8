#pragma once

// The rod's profiles drawn with Qt Charts: the absorbed power per unit area against the
// radius (the arrival by angle around a black rod, which has no map) beside the absorbed power
// per unit length along the axis, each normalised to a mean of 1.

#include "analysis/analysis.h"

#include <QSize>

class QPainter;

/// The size of a profile picture, in pixels.
inline constexpr QSize kProfilePlotSize{1000, 420};

/// Draws the first rod's profiles of `result` on `painter` over a canvas of `size`; the radius
/// in the scene's unit `unit`.
void PaintProfiles(QPainter& painter, QSize size, const AnalysisResult& result, const char* unit);
