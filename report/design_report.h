#pragma once

// A cavity report that another engineer can reproduce: the scene's inputs with their units and
// its cross-section, the figures with their half-widths and the paths, the rod's map and
// profiles, and a page each for the spectra and the thermal lens when the run has them; with
// the program's version, the rays and the seed. Written as PDF (Qt's PDF writer) or HTML.

#include "analysis/analysis.h"
#include "scene/scene.h"

#include <string>
#include <vector>

/// What a report is of.
struct DesignReport {
    Scene scene;
    AnalysisResult result;
    std::string source;  ///< the scene file's name, or a description of where it came from
    std::string version; ///< the program's version
};

/// The report's list of the scene's inputs, one "path = value unit" a line, in the file's
/// order: every key of every object (a polygon's first 24 points only), names, tables with
/// their files and ranges, what is not given, and what the scene does not use, said so.
std::vector<std::string> ReportInputLines(const Scene& scene);

/// The titles of the report's pages, in order.
std::vector<std::string> ReportPages(const DesignReport& report);

/// Writes the report to `path`: PDF for a name ending in .pdf, HTML for .html or .htm, whole or
/// not at all. False with `error` set when it cannot be written.
bool WriteDesignReport(const DesignReport& report, const std::string& path, std::string& error);
