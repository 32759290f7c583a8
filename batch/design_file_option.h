#pragma once

// What orvane-batch trace and analyse share about the cavity typed into the window: --design
// and --save-design (a design file read into the options, those given after it overriding its
// values, and the design typed written out), and what the window's setup of the texts typed
// says besides its boxes: the notes of the values it clamped, and the boxes as lines on
// stderr, a conversion failure with its field's name.

#include "cavity/setup_run.h"
#include "window/design_file.h"
#include "window/message_seam.h"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TForm1;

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

/// The core's setup of the texts and boxes that `form` holds, as its OK would run it, without
/// drawing or showing anything: where it stops and what it clamps.
SetupRun SetupOfForm(const TForm1& form);

/// Writes each note on `err`: "orvane-batch: note: refl 95 is outside 0 to 1, so 1 is used".
void PrintNotes(const std::vector<std::string>& notes, std::ostream& err);

/// Writes the boxes on `err`, one line each as the window's Copy results holds them ("WARNING:
/// r1 too large"), a conversion failure with its field's name ("Error: r2: \"2,5\" is an
/// invalid float"): of the first `setupBoxes` boxes, shown by the setup `setup`, the field it
/// stopped at; of a later one, shown by the sweep, Npnt.
void PrintBoxes(const std::vector<ShownMessage>& boxes, std::size_t setupBoxes,
                const SetupRun& setup, std::ostream& err);
