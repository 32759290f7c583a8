#pragma once

// orvane-batch optimise: the best design in a box of parameters, with every evaluation as
// CSV on request.

#include "batch/design_options.h"
#include "study/optimiser.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// The parsed arguments of `orvane-batch optimise`.
struct OptimiseArgs {
    DesignArgs design;
    OptimiseSettings settings;
    std::optional<std::string> traceCsv; ///< every evaluation as CSV
};

/// What `orvane-batch optimise --help` prints: its usage, what it does, the options it shares
/// with study, the units and its exit status.
std::string OptimiseHelp();

/// Parses the arguments after "optimise". Sets `help` and returns nothing for --help; on a
/// usage error returns nothing and sets `error`.
std::optional<OptimiseArgs> ParseOptimiseArgs(const std::vector<std::string>& args, bool& help,
                                              std::string& error);

/// Runs the search; prints the best design, its figures and the number of evaluations (or
/// JSON) to `out`, problems and the notes of clamped values to `err`. Returns 0 when a best design
/// was found, 1 when the setup refused every point, 3 when the trace could not be written.
int RunOptimiseCommand(const OptimiseArgs& args, std::ostream& out, std::ostream& err);
