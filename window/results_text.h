#pragma once

// The window's results as text: the text that `orvane-batch trace` and `helper` print, and
// what the window's "Copy results" puts on the clipboard: that text with the cavity behind it
// as a design file and as the orvane-batch command line that runs it again. Made in this one
// place.

#include "window/design_file.h"
#include "window/message_seam.h"

#include <QString>

#include <vector>

class TForm1;

/// A box as one line: "WARNING: r1 too large" (a caption ending in ':' keeps its one colon).
QString MessageLine(const ShownMessage& message);

/// The boxes `messages`, one a line, then a line "caption value" for each value that the
/// window shows beside the parameters: a, b, c, r1, r2, Npnt, the perimeter, the tallies
/// and the mean chord, as their labels and fields read now.
QString TraceText(const TForm1& form, const std::vector<ShownMessage>& messages);

/// The boxes `messages`, one a line, then a line "caption value" for each side-panel field.
QString HelperText(const TForm1& form, const std::vector<ShownMessage>& messages);

/// Copy results' first line when the fields or boxes are no longer those of the figures.
inline constexpr const char* kFieldsChangedLine =
    "The fields have changed since these figures were computed; the figures are of the cavity "
    "given below.";

/// Copy results: the results text of the press whose results the labels show (TraceText as it
/// ended), a blank line, then RerunText of the cavity it ran; first kFieldsChangedLine when the
/// fields and boxes now differ from those the press left. Before any press: the text and the
/// cavity of the fields as they stand.
QString CopiedResults(const TForm1& form);

/// `text` as one word of a POSIX shell: as it is when it needs no quotes, else in single quotes.
QString ShellWord(const QString& text);

/// The orvane-batch options of the design's cavity, each text typed verbatim: "--a 10.71 --b
/// 9.471 --r1 2 --r2 2.5 --refl 0.7 --end-refl 0.7 --h 23 --d1 0 --d2 0", then "--cutoff" and
/// "--oval" when ticked.
QString CavityArguments(const Design& design);

/// The command line that runs `design` as OK then Raytrace do: "orvane-batch trace", the
/// cavity's options, "--npnt" with its text, "--manual" without Auto, "--lambert" with Use
/// Lambert.
QString TraceCommand(const Design& design);

/// The lines that run `design` again: the design file's text under "Design file of this cavity
/// (Open design reads it):", then `command` under "Command line that runs it again:".
QString RerunText(const Design& design, const QString& command);
