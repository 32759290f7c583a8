#pragma once

// A wall's profile for the workshop and for drawings: the polygon's vertices as CSV, as a DXF
// drawing (one closed polyline, for a machinist's CAM) and as an SVG path, each in the scene's
// length unit.

#include "scene/scene.h"

#include <string>
#include <vector>

/// The CSV text: a comment naming the unit, the header "x,y" and one row per vertex, in
/// order, with the shortest digits that read back to the same doubles.
std::string ProfileCsv(const std::vector<Point2>& points, LengthUnit unit);

/// The SVG text: the closed polygon as one path, y up, sized in real units (a mm, cm or inch
/// scene at 1:1; a metre scene in mm).
std::string ProfileSvg(const std::vector<Point2>& points, LengthUnit unit);

/// Writes the DXF drawing to `path`: one closed polyline on layer 0 with the vertices, and
/// the drawing's unit in its header. False when the file cannot be written.
bool WriteProfileDxf(const std::vector<Point2>& points, LengthUnit unit, const std::string& path);
