#pragma once

// orvane-batch thermal: a rod's temperature, thermal lens and fracture margin from a given heat
// profile, without tracing, as text or JSON, with a plot on request.

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// The parsed arguments of `orvane-batch thermal`: the texts given, read when it runs.
struct ThermalArgs {
    std::map<std::string, std::string> values; ///< option ("--radius") -> its text, as given
    bool json = false;
    std::optional<std::string> plot; ///< --thermal-plot: a .png or .svg file
};

/// Parses the arguments after "thermal". Sets `help` and returns nothing for --help; on a
/// usage error (an unknown or repeated option, one missing) returns nothing and sets `error`.
std::optional<ThermalArgs> ParseThermalArgs(const std::vector<std::string>& args, bool& help,
                                            std::string& error);

/// The usage of `orvane-batch thermal`, with its options' meanings and units.
const char* ThermalUsage();

/// Reads the values and the profile file, solves the rod and prints its figures (or JSON) to
/// `out`, a problem as one line to `err`. Needs a QApplication for the plot. Returns 0 when it
/// ran, 2 for a bad value or profile file, 3 when the plot could not be written.
int RunThermalCommand(const ThermalArgs& args, std::ostream& out, std::ostream& err);
