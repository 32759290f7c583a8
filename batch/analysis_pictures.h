#pragma once

// The pictures of an analysis that `orvane-batch analyse` writes on request: the rod's map
// (PNG or CSV), the first rod's temperature and thermal lens, and the spectra.

#include "analysis/analysis.h"
#include "scene/scene.h"

#include <iosfwd>
#include <optional>
#include <string>

/// The pictures asked for; each is written only when given.
struct AnalysisPictures {
    std::optional<std::string> map;          ///< --map FILE.png|FILE.csv
    std::optional<std::string> thermalPlot;  ///< --thermal-plot FILE.png|FILE.svg
    std::optional<std::string> spectrumPlot; ///< --spectrum-plot FILE.png|FILE.svg
};

/// Writes the pictures of `result` for `scene`; says on `err` why one was not written. 0 when
/// all were, 1 when a picture has nothing to show (no rod with heat figures, no spectra), 3
/// when a file could not be written.
int WriteAnalysisPictures(const AnalysisResult& result, const Scene& scene,
                          const AnalysisPictures& pictures, std::ostream& err);
