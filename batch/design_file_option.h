#pragma once

// --design and --save-design of orvane-batch trace and analyse: a design file read into the
// options (those given after it override its values), and the design typed into the window
// written out.

#include "window/design_file.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

/// Reads the design file at `path` for --design; nothing, with `error` saying why, when it
/// cannot be used.
std::optional<Design> ReadDesignOption(const std::string& path, std::string& error);

/// Sets `fields` (field object name -> text) to the design's parameter texts, and to its
/// Npnt text when `withNpnt`.
void AddDesignFields(const Design& design, bool withNpnt,
                     std::map<std::string, std::string>& fields);

/// Writes `design` to `path` for --save-design, whole or not at all; false, saying why on
/// `err`, when it cannot.
bool WriteDesignOption(const Design& design, const std::string& path, std::ostream& err);
