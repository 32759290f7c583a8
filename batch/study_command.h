#pragma once

// orvane-batch study: the cavity calculated over one or two varied parameters, as a table,
// CSV, JSON and a plot.

#include "batch/design_options.h"
#include "study/study_grid.h"
#include "study/study_plot.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

/// The parsed arguments of `orvane-batch study`.
struct StudyArgs {
    DesignArgs design;
    StudyGrid grid;
    std::optional<std::string> csv;  ///< the CSV file
    std::optional<std::string> plot; ///< a .png or .svg file
    /// --y COLUMN, in the order given: what the plot shows (empty: the shares by fate).
    std::vector<PlotColumn> plotColumns;
};

/// What `orvane-batch study --help` prints: its usage, what it does, the options it shares with
/// optimise, the units and its exit status.
std::string StudyHelp();

/// Parses the arguments after "study". Sets `help` and returns nothing for --help; on a
/// usage error returns nothing and sets `error`.
std::optional<StudyArgs> ParseStudyArgs(const std::vector<std::string>& args, bool& help,
                                        std::string& error);

/// Runs the study; prints the table (or JSON) to `out`, problems and notes to `err`, the
/// progress line to stderr. Needs a QApplication for the plot. Ctrl-C (SIGINT) while the points
/// run stops it: no new point starts, and the rows done are written (not the plot), marked as
/// incomplete. Returns 0 when at least one point ran, 1 when none did, 3 when a file could not
/// be written (checked before the run as well), 130 when Ctrl-C stopped it.
int RunStudyCommand(const StudyArgs& args, std::ostream& out, std::ostream& err);
