// analyse: the window's setup of the cavity's texts and, when it accepts the cavity, the
// physical analysis (Analyse) with the given options.

#include "bindings.h"
#include "convert.h"
#include "interrupt.h"

#include "analysis/analysis.h"
#include "cavity/setup_run.h"

#include <stdexcept>

namespace py = pybind11;

namespace {

py::tuple EstimateTuple(const Estimate& e) {
    return py::make_tuple(e.value, e.halfWidth);
}

py::dict UniformityDict(const Uniformity& u) {
    py::dict d;
    d["max_over_mean"] = u.maxOverMean;
    d["min_over_mean"] = u.minOverMean;
    d["cv"] = u.cv;
    return d;
}

} // namespace

py::dict AnalysisFiguresDict(const AnalysisResult& r) {
    py::dict out;
    out["reached"] = EstimateTuple(r.dielectric.reached);
    out["absorbed_share"] = EstimateTuple(r.dielectric.absorbedShare);
    out["mean_path"] = EstimateTuple(r.dielectric.meanPath);
    out["uniformity"] = UniformityDict(r.uniformity);

    const RodMapFigures& m = r.rodMap;
    const auto side = static_cast<std::size_t>(m.gridSize);
    const bool hasMap = !m.map.empty();
    out["map"] = hasMap ? py::object(Array(m.map, side, side)) : py::none();
    out["cell_in_disk"] = hasMap ? py::object(Array(m.cellInDisk, side, side)) : py::none();
    out["radial_profile"] = Array(m.radialProfile);
    out["arrival"] = Array(m.arrival);
    out["map_uniformity"] = UniformityDict(m.mapUniformity);
    out["arrival_uniformity"] = UniformityDict(m.arrivalUniformity);

    out["rays"] = r.rays;
    out["seed"] = r.seed;
    out["threads"] = r.threads;
    out["seconds"] = r.seconds;
    out["rays_per_second"] = r.raysPerSecond;
    out["target_reached"] = r.targetReached;
    return out;
}

namespace {

py::dict ResultDict(const AnalysisResult& r, const AnalysisOptions& options) {
    py::dict out = AnalysisFiguresDict(r);
    const PowerFractions& f = r.fractions;
    py::dict fractions;
    fractions["rod"] = EstimateTuple(f.rod);
    fractions["lamp"] = EstimateTuple(f.lamp);
    fractions["wall"] = EstimateTuple(f.wall);
    fractions["caps"] = EstimateTuple(f.caps);
    fractions["escaped"] = EstimateTuple(f.escaped);
    fractions["limit"] = EstimateTuple(f.limit);
    out["fractions"] = fractions;
    out["rod_index"] = options.rodIndex;
    out["rod_absorption"] = options.rodAbsorption;
    return out;
}

py::dict AnalyseFor(const py::dict& cavity, const py::dict& options) {
    const SetupTexts texts = SetupTextsFrom(cavity);
    const AnalysisOptions o = AnalysisOptionsFrom(options);
    py::dict out;
    CavityState state;
    SetupRun setup;
    AnalysisResult result;
    std::string refusal;
    InterruptWatch interrupt;
    {
        py::gil_scoped_release release;
        setup = RunSetup(texts, '.', state, nullptr);
        if (setup.accepted) {
            try {
                result = Analyse(
                    state, texts.oval, o, [&](const AnalysisProgress&) { interrupt.Check(); },
                    interrupt.CancelFlag());
            } catch (const std::invalid_argument& e) { // a cavity it cannot trace
                refusal = e.what();
            }
        }
    }
    interrupt.RaiseIfInterrupted();
    py::list messages = StringList(setup.Messages());
    if (!refusal.empty()) {
        messages.append(refusal);
    }
    const bool ran = setup.accepted && refusal.empty();
    if (ran) {
        out = ResultDict(result, o);
    }
    out["accepted"] = ran;
    out["messages"] = messages;
    return out;
}

} // namespace

void BindAnalysis(py::module_& m) {
    m.def("analyse", &AnalyseFor, py::arg("cavity"), py::arg("options"),
          "The window's setup of the cavity's texts and, when it accepts the cavity, the "
          "physical analysis: a dict of accepted, messages and, when it ran, the figures.");
}
