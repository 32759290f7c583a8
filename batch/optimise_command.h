#pragma once

// orvane-batch optimise: the best design in a box of parameters, its figures from a fresh
// evaluation (the analysis) or with the steps of the goal about it (the sweep), with every
// evaluation of the search as CSV on request; Ctrl-C or a time bound ends the search early.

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
    std::optional<double> seconds;       ///< the search's time bound
};

/// What `orvane-batch optimise --help` prints: its usage, what it does, the options it shares
/// with study, the units and its exit status.
std::string OptimiseHelp();

/// Parses the arguments after "optimise". Sets `help` and returns nothing for --help; on a
/// usage error returns nothing and sets `error`.
std::optional<OptimiseArgs> ParseOptimiseArgs(const std::vector<std::string>& args, bool& help,
                                              std::string& error);

/// Runs the search until its budget, its time bound or Ctrl-C, then the finalists' fresh
/// evaluations (or the sweep's steps about the best); prints the best design, its figures and
/// the number of evaluations (or JSON) to `out`, problems and the notes of clamped values to
/// `err`. Returns 0 when a best design was found, 1 when none was, 3 when the trace could not
/// be written, 130 when Ctrl-C stopped the search (what was done is still reported).
int RunOptimiseCommand(const OptimiseArgs& args, std::ostream& out, std::ostream& err);
