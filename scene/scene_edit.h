#pragma once

// Editing a scene as a designer does: bodies added and removed, bodies dragged and snapped to
// the wall's foci, a polygon's points read from CSV, and each problem put beside the field it
// names.

#include "scene/problem.h"
#include "scene/scene.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The wall's foci, where a body is best placed: an ellipse's two; a double ellipse's shared
/// one at the origin and its two outer ones; an oval's two half-circle centres; none for a
/// polygon.
std::vector<Point2> WallFoci(const WallSpec& wall);

/// The wall's outline: a polygon's own vertices; an ellipse at equal parameter steps; any other
/// shape where rays from the origin leave it (1440 points); none for a wall of bad sizes (b
/// not above 0, a below b, or not numbers).
std::vector<Point2> WallOutline(const WallSpec& wall);

/// Gives the scene's wall the shape `shape`: a polygon follows the outline as it is (72
/// points); a conic from a polygon takes its extent (a the larger half-size, b the smaller).
void SetWallShape(Scene& scene, WallShape shape);

/// `p`, or the focus of `wall` nearest to it when that lies within `reach`.
Point2 SnapToFoci(const WallSpec& wall, Point2 p, double reach);

/// Adds a lamp (or a rod) of a fifth of the wall's smaller half-size at the origin, or at the
/// first free focus; returns its index.
int AddLamp(Scene& scene);
int AddRod(Scene& scene);

/// Adds a flow tube around body `body` of `kind`: inner radius 1.15 and outer 1.3 times the
/// body's (glass and water by default); returns its index.
int AddTube(Scene& scene, BodyKind kind, int body);

/// Removes lamp or rod `index` (`kind`); its tubes go with it and the other tubes keep their
/// bodies. False when there is no such body, or it is the last lamp or the last rod.
bool RemoveBody(Scene& scene, BodyKind kind, int index);

/// Removes tube `index`; false when there is none.
bool RemoveTube(Scene& scene, int index);

/// Moves lamp or rod `index` of `kind` to `p`.
void MoveBody(Scene& scene, BodyKind kind, int index, Point2 p);

/// The messages of `problems` that concern the number at `path` ("rods.1.x"): those that
/// name the path itself, or the body it belongs to ("rod 1").
std::vector<std::string> ProblemsAt(const Problems& problems, std::string_view path);

/// A polygon's vertices from CSV text: one "x,y" a line, '#' comments and a header line of
/// words allowed; refused (nothing, `problem` set) when a line is not two numbers or the
/// points are not a simple polygon, with the reason.
std::optional<std::vector<Point2>> ReadPointsCsv(std::string_view text, std::string& problem);
