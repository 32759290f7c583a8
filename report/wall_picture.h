#pragma once

// The cross-sections of two designs to scale, one over the other: a free-form wall drawn over
// the best ellipse, with the lamps, rods and tubes, axes in the scene's unit and a legend.

#include "scene/scene.h"

#include <string>

/// The size of a written wall picture, in pixels (PNG) or user units (SVG).
inline constexpr int kWallPictureWidth = 1000;
inline constexpr int kWallPictureHeight = 760;

/// Writes the picture of `over` (solid) drawn over `under` (dashed), each wall labelled in the
/// legend by `overLabel` and `underLabel`, to `path` (SVG for .svg, else PNG), whole or not at
/// all. The bodies are those of `over`, and `under`'s where they differ (outlined only).
/// False with `error` set when it cannot be written.
bool WriteWallPicture(const Scene& over, const Scene& under, const std::string& overLabel,
                      const std::string& underLabel, const std::string& path, std::string& error);
