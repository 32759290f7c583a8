// Scenes: read and written by the core's scene file, and analysed. A scene crosses the border
// as its JSON text, so the one reader of the core checks every scene Python gives.

#include "bindings.h"
#include "convert.h"
#include "interrupt.h"

#include "analysis/analysis.h"
#include "scene/scene_file.h"
#include "scene/scene_paths.h"

#include <pybind11/stl.h>

#include <string>

namespace py = pybind11;

namespace {

py::list EstimateList(const std::vector<Estimate>& estimates) {
    py::list list;
    for (const Estimate& e : estimates) {
        list.append(EstimateTuple(e));
    }
    return list;
}

// {"scene": normalised JSON text or None, "problems": [...]}
py::dict ReadingDict(const SceneReading& reading) {
    py::dict out;
    out["scene"] = reading.scene ? py::object(py::str(SceneJson(*reading.scene))) : py::none();
    out["problems"] = ProblemList(reading.problems);
    return out;
}

static_assert(std::size(kFateNames) == kFates, "a name for every fate, in their order");

py::dict SceneResultDict(const AnalysisResult& r) {
    py::dict out = AnalysisFiguresDict(r);
    const PowerFractions& f = r.fractions;
    py::dict fractions;
    py::dict upper;
    for (int fate = 0; fate < kFates; ++fate) {
        const auto& [name, member] = kFateNames[fate];
        const Estimate& e = f.*member;
        fractions[name] = EstimateTuple(e);
        if (r.possible[fate] && e.value == 0 && r.rays > 0) {
            upper[name] = UpperBound95(r.rays);
        }
    }
    out["fractions"] = fractions;
    out["upper_95"] = upper;
    py::dict bodies;
    bodies["rods"] = EstimateList(r.bodies.rods);
    bodies["lamps"] = EstimateList(r.bodies.lamps);
    bodies["tubes"] = EstimateList(r.bodies.tubes);
    out["bodies"] = bodies;
    py::dict paths;
    paths["0"] = EstimateTuple(r.paths[0]);
    paths["1"] = EstimateTuple(r.paths[1]);
    paths["2"] = EstimateTuple(r.paths[2]);
    paths["3+"] = EstimateTuple(r.paths[3]);
    out["paths"] = paths;
    out["first_arrival"] = EstimateTuple(r.firstArrival);
    return out;
}

// {"problems": [...]} when the scene or the options are refused, else the figures.
py::dict AnalyseSceneFor(const std::string& text, const py::dict& options) {
    const SceneReading reading = ParseScene(text);
    py::dict out;
    if (!reading.scene) {
        out["problems"] = ProblemList(reading.problems);
        return out;
    }
    AnalysisOptions o = AnalysisOptionsFrom(options);
    AnalysisResult result;
    Problems refused;
    InterruptWatch interrupt;
    {
        py::gil_scoped_release release;
        try {
            result = AnalyseScene(
                *reading.scene, o, [&](const AnalysisProgress&) { interrupt.Check(); },
                interrupt.CancelFlag());
        } catch (const ProblemError& e) {
            refused = e.problems();
        }
    }
    interrupt.RaiseIfInterrupted();
    if (!refused.empty()) {
        out["problems"] = ProblemList(refused);
        return out;
    }
    out = SceneResultDict(result);
    out["problems"] = py::list();
    return out;
}

} // namespace

void BindScene(py::module_& m) {
    m.def(
        "parse_scene", [](const std::string& text) { return ReadingDict(ParseScene(text)); },
        py::arg("text"),
        "Reads a scene file's JSON text: {'scene': its normalised text or None, 'problems': "
        "[(exit status, message), ...]}.");
    m.def(
        "read_scene_file", [](const std::string& path) { return ReadingDict(ReadSceneFile(path)); },
        py::arg("path"), "Reads the scene file at `path`, as parse_scene.");
    m.def(
        "write_scene_file",
        [](const std::string& path, const std::string& text) {
            const SceneReading reading = ParseScene(text);
            py::dict out;
            out["problems"] = ProblemList(reading.problems);
            std::string problem;
            if (reading.scene && !WriteSceneFile(path, *reading.scene, problem)) {
                out["problems"] = py::make_tuple(py::make_tuple(3, problem));
            }
            return out;
        },
        py::arg("path"), py::arg("text"),
        "Writes the scene of `text` to `path` whole or not at all: {'problems': [...]}, empty "
        "when written (exit status 3 for a file that cannot be written).");
    m.def(
        "scene_number_paths",
        [](const std::string& text) {
            const SceneReading reading = ParseScene(text);
            return reading.scene ? SceneNumberPaths(*reading.scene) : std::vector<std::string>{};
        },
        py::arg("text"), "The paths of every number of the scene of `text` (\"wall.b\", ...).");
    m.def("analyse_scene", &AnalyseSceneFor, py::arg("text"), py::arg("options"),
          "The physical analysis of the scene of `text` with the run's options: the figures, "
          "or {'problems': [...]} when the scene or the options are refused.");
}
