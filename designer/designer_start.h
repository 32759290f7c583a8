#pragma once

// `orvane --designer [SCENE.json] [--screenshot F.png | --report F.pdf|F.html] [--rays N]
// [--seed N]`: the designer as a window, or, for scripts and tests, its picture or its report
// written without a display.

#include <string>
#include <vector>

/// Whether the command line asks for the designer.
bool AsksForDesigner(int argc, char* argv[]);

/// Whether the designer's command line only writes a file (no window is shown).
bool WritesOnly(int argc, char* argv[]);

/// Runs the designer's command line (after the QApplication exists): shows the window and
/// runs the event loop, or writes the screenshot or the report and returns. Exit status: 0
/// shown or written, 1 a scene that validation refuses, 2 a scene file that cannot be read (or
/// a usage error), 3 a file that cannot be written.
int RunDesigner(const std::vector<std::string>& args);
