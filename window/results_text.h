#pragma once

// The window's results as text: the text that `orvane-batch trace` and `helper` print and
// that the window's "Copy results" puts on the clipboard, made in this one place.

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
