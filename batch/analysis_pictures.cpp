#include "batch/analysis_pictures.h"

#include "batch/analyse_scene.h"
#include "report/spectrum_plot.h"
#include "report/thermal_plot.h"

#include <ostream>

int WriteAnalysisPictures(const AnalysisResult& result, const Scene& scene,
                          const AnalysisPictures& pictures, std::ostream& err) {
    if (pictures.map && !WriteAnalysisMap(result, *pictures.map, err)) {
        return 3;
    }
    if (pictures.thermalPlot) {
        // the first rod with heat figures
        const RodThermal* thermal = nullptr;
        for (const std::optional<RodThermal>& t : result.thermal) {
            if (t && thermal == nullptr) {
                thermal = &*t;
            }
        }
        if (thermal == nullptr) {
            err << "orvane-batch: no thermal plot: no rod has heat figures (a rod's \"thermal\" "
                   "with the lamps' electrical power, or --heat-fraction with --lamp-power)\n";
            return 1;
        }
        std::string problem;
        if (!WriteThermalPlot(*thermal, *pictures.thermalPlot, problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 3;
        }
    }
    if (pictures.spectrumPlot) {
        if (result.spectrum.edgesNm.empty()) {
            err << "orvane-batch: no spectrum plot: the scene has no lamp spectra\n";
            return 1;
        }
        std::string problem;
        if (!WriteSpectrumPlot(result, scene, *pictures.spectrumPlot, problem)) {
            err << "orvane-batch: " << problem << '\n';
            return 3;
        }
    }
    return 0;
}
