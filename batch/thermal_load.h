#pragma once

// orvane-batch thermal: the rod's load read from the texts of the command's options, with its
// heat profile file.

#include "thermal/rod_thermal.h"

#include <map>
#include <string>

/// Whether `option` ("--radius") is one of thermal's options that give the load a value.
bool IsThermalLoadOption(const std::string& option);

/// The rod's load, in cm, from `values` (option -> its text, as given), its profile file read;
/// throws ProblemError (ProblemKind::Input) naming the option, or the file and the line, for a
/// bad value.
RodHeatLoad ReadThermalLoad(const std::map<std::string, std::string>& values);
