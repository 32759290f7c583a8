#pragma once

// orvane-batch analyse: the physical analysis of the cavity that the window's own setup
// accepts from the given texts, printed as text or JSON, with the rod's map as PNG or CSV.

#include "analysis/analysis.h"
#include "batch/analysis_pictures.h"
#include "scene/scene.h"
#include "window/design_file.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// The parsed arguments of `orvane-batch analyse`.
struct AnalyseArgs {
    /// Field object name (e.g. "Edit1") -> text to type, for the fields given.
    std::map<std::string, std::string> fields;
    bool cutoff = false;
    bool oval = false;
    bool json = false;
    AnalysisOptions options;
    AnalysisPictures pictures;             ///< the map and plots asked for
    std::optional<Design> design;          ///< --design: typed first, the options given over it
    std::optional<std::string> saveDesign; ///< --save-design: the design typed
    std::optional<std::string> screenshot; ///< --screenshot: the analysis dialog as PNG
    std::optional<std::string> scene;      ///< --scene: the scene file traced, no window
    std::optional<std::string> saveScene;  ///< --save-scene: the scene traced, written
};

/// Parses the arguments after "analyse". Sets `help` and returns nothing for --help; on a
/// usage error (a bad physical option included) returns nothing and sets `error`.
std::optional<AnalyseArgs> ParseAnalyseArgs(const std::vector<std::string>& args, bool& help,
                                            std::string& error);

/// What `orvane-batch analyse --help` prints: its usage, what it does, its units and its exit
/// status.
std::string AnalyseHelp();

/// The paragraph of the helps on the classic cavity's units: one length unit, alpha per that
/// unit, mm for the watts per volume and the thermal lens unless --unit says otherwise.
const char* ClassicUnitsHelp();

/// The figures of `result` for `scene` as the JSON object `analyse --json` prints, with the
/// window's state and messages (`classic` runs) or "scene" and none, the units of the
/// lengths and the absorption (the classic cavity's --unit, or the scene's), and each rod's
/// grey absorption under lamps with spectra with its note.
QJsonObject AnalysisJson(const AnalysisResult& result, const Scene& scene, const QString& state,
                         const QJsonArray& messages, bool classic);

/// Runs the setup on a new offscreen window and, when it accepts the cavity, the analysis;
/// prints to `out`, problems to `err`. Needs a QApplication. Returns 0 when the analysis ran,
/// 1 when the setup refused the cavity (nothing traced), 3 when the map, the design or the
/// screenshot was not written.
int RunAnalyse(const AnalyseArgs& args, std::ostream& out, std::ostream& err);
