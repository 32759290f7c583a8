#pragma once

// orvane-batch: the main window's calculation driven from the command line. The tool creates
// the same TForm1 (offscreen), types the given texts into its fields, presses its buttons
// and prints what the window shows, so its texts are the window's by construction.

#include "batch/analyse_command.h"
#include "batch/optimise_command.h"
#include "batch/study_command.h"
#include "batch/thermal_command.h"
#include "batch/wall_command.h"
#include "window/design_file.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// A parsed command line.
struct BatchArgs {
    enum class Command {
        Help,
        Trace,
        Helper,
        Screenshot,
        Analyse,
        Study,
        Optimise,
        Thermal,
        Wall
    } command = Command::Help;
    std::string help; ///< Help: the text asked for; empty for the overview (BatchUsage)
    /// Field object name (e.g. "Edit1") -> text to type, for the fields given.
    std::map<std::string, std::string> fields;
    bool manual = false;
    bool lambert = false;
    bool cutoff = false;
    bool oval = false;
    bool json = false;
    std::optional<std::string> picture;    ///< PNG path of Image1's picture, trace only
    std::optional<std::string> screenshot; ///< PNG path of the whole window
    std::optional<Design> design;          ///< typed before the fields given, trace only
    std::optional<std::string> saveDesign; ///< design file of what was typed, trace only
    AnalyseArgs analyse;                   ///< the arguments of analyse
    StudyArgs study;                       ///< the arguments of study
    OptimiseArgs optimise;                 ///< the arguments of optimise
    ThermalArgs thermal;                   ///< the arguments of thermal
    WallArgs wall;                         ///< the arguments of wall
};

/// Parses argv[1..]; on a usage error returns nothing and sets `error`.
std::optional<BatchArgs> ParseBatchArgs(const std::vector<std::string>& args, std::string& error);

/// The overview that `orvane-batch --help` prints: every command's usage, the notes they
/// share, and where each command is described.
std::string BatchUsage();

/// What a usage error of the command line `args` prints on stderr: "orvane-batch: " and the
/// error, the one-line usage of its command (of every command when it names none), and
/// "Run 'orvane-batch COMMAND --help' for more.".
std::string UsageErrorText(const std::vector<std::string>& args, const std::string& error);

/// Runs a parsed command on a new offscreen window; prints to `out`, problems to `err`.
/// Needs a QApplication. Returns the exit status: 0 when the sweep ran (trace) or the panel
/// wrote its fields (helper), 1 when a message box was shown instead (or the panel did
/// nothing), 3 when the picture could not be written.
int RunBatch(const BatchArgs& args, std::ostream& out, std::ostream& err);
