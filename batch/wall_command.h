#pragma once

// orvane-batch wall: designs a free-form reflector for a scene's lamps and rods and, under
// the same rules and budget, the best ellipse; reports both from fresh traces, the gain, and
// writes the walls, the profile for the workshop, a picture and the convergence history.

#include "study/wall_comparison.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// The parsed arguments of `orvane-batch wall`.
struct WallArgs {
    std::optional<std::string> scenePath; ///< --scene; the starting cavity when not given
    WallComparisonSettings settings;      ///< its scene set when it runs
    std::optional<std::string> outDir;    ///< --out
    bool json = false;
    bool quiet = false;
};

/// Parses the arguments after "wall". Sets `help` and returns nothing for --help; on a usage
/// error returns nothing and sets `error`.
std::optional<WallArgs> ParseWallArgs(const std::vector<std::string>& args, bool& help,
                                      std::string& error);

/// The usage of `orvane-batch wall`, with its options' meanings and units.
const char* WallUsage();

/// Runs both searches and prints the comparison (or JSON) to `out`, progress and problems to
/// `err`; writes the files of --out. Needs a QApplication for the pictures. Returns 0 when it
/// ran, 1 when no design kept the rules, 2 for a scene or value refused, 3 when a file could
/// not be written, 130 when Ctrl-C stopped it (what was found is still reported).
int RunWallCommand(const WallArgs& args, std::ostream& out, std::ostream& err);
