#pragma once

// orvane-batch analyse --scene: the physical analysis of a scene file, straight from the core
// (no window), printed as text or JSON like the classic cavity's.

#include "analysis/analysis.h"
#include "batch/analyse_command.h"

#include <iosfwd>
#include <optional>
#include <string>

/// Reads, validates and traces the scene of `args.scene`; prints to `out`, problems to `err`.
/// Returns 0 when it ran, the scene's exit status (2 not a scene, 1 a scene that cannot be)
/// when it was refused, 3 when the map or --save-scene could not be written.
int RunSceneAnalyse(const AnalyseArgs& args, std::ostream& out, std::ostream& err);

/// Writes `scene` to --save-scene's file when one is given, whole or not at all; false, saying
/// why on `err`, when it cannot.
bool WriteSceneOption(const std::optional<std::string>& path, const Scene& scene,
                      std::ostream& err);

/// Writes the rod's map of `result` to `path` (.png or .csv) whole or not at all; false,
/// saying why on `err`, when it cannot.
bool WriteAnalysisMap(const AnalysisResult& result, const std::string& path, std::ostream& err);
