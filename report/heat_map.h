#pragma once

// Pictures of the rod's absorption: the map over its cross-section as a heat map, or, for a
// black rod, the arrival by angle as a coloured ring, each with its colour scale and values.

#include "analysis/analysis.h"
#include "analysis/rod_map.h"
#include "scene/scene.h"

#include <QColor>
#include <QImage>

#include <span>

/// The colour of t in [0, 1] on the heat scale: from near black through purple and orange to
/// pale yellow (clamped outside [0, 1]).
QColor HeatColour(double t);

/// The rod's map as a picture: the cells clipped to the rod's circle and coloured from 0 to
/// the largest value of a cell at least half inside it (brighter slivers at the rim take the
/// top colour), +x to the right and +y upward as the cavity's cross-section is drawn, each of
/// `lamps` (a lamp's centre less the rod's) named beside the outline in its direction, with the
/// colour scale, its round values and the uniformity figures. Without a map (a black rod) the
/// arrival by angle is drawn as a ring around the rod's outline instead.
QImage RodMapImage(const RodMapFigures& figures, const Uniformity& uniformity,
                   std::span<const Point2> lamps);

/// The picture of `result`'s first rod: its map (or arrival), its uniformity and its lamps.
QImage RodMapImage(const AnalysisResult& result);
