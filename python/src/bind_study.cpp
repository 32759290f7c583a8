// evaluate_points: points of a study, each the base cavity with its varied values in place,
// calculated on worker threads (RunPoints) and returned in the points' order.

#include "bindings.h"
#include "convert.h"
#include "interrupt.h"

#include "scene/scene_file.h"
#include "study/parameters.h"
#include "study/point_runner.h"
#include "study/study_grid.h"
#include "study/study_model.h"

#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

StudyModel ModelNamed(const std::string& name) {
    if (name == "sweep") {
        return StudyModel::Sweep;
    }
    if (name == "analyse") {
        return StudyModel::Analyse;
    }
    throw py::value_error("model '" + name + "' is not one of sweep, analyse");
}

// The shared part of every point, from {"model", "cavity", "automatic", "lambert", "npnt",
// "analysis"}. Each analysis runs on one thread: the points are the unit of parallel work.
StudySetup SetupFrom(const py::dict& setup) {
    StudySetup s;
    for (const auto& [k, value] : setup) {
        const std::string key = py::str(k);
        if (key == "model") {
            s.model = ModelNamed(value.cast<std::string>());
        } else if (key == "cavity") {
            s.base.setup = SetupTextsFrom(value.cast<py::dict>());
        } else if (key == "automatic" || key == "lambert") {
            if (!py::isinstance<py::bool_>(value)) {
                throw py::type_error(key + " must be a bool");
            }
            (key == "automatic" ? s.base.automatic : s.base.lambert) = value.cast<bool>();
        } else if (key == "npnt") {
            if (!value.is_none()) {
                s.base.npnt = value.cast<std::string>();
            }
        } else if (key == "analysis") {
            s.analysis = AnalysisOptionsFrom(value.cast<py::dict>());
        } else if (key == "scene") {
            const SceneReading reading = ParseScene(value.cast<std::string>());
            if (!reading.scene) {
                throw py::value_error(JoinedMessages(reading.problems));
            }
            s.scene = reading.scene;
        } else {
            throw py::value_error("unknown study setting '" + key + "'");
        }
    }
    s.analysis.threads = 1;
    if (s.scene) {
        s.model = StudyModel::Analyse;
    }
    return s;
}

// A point's values from [(name, value), ...], each rounded as the study's grid rounds it.
std::vector<ParameterValue> PointFrom(const py::handle& point, bool scene) {
    std::vector<ParameterValue> values;
    std::vector<StudyParameter> parameters;
    for (const py::handle item : point) {
        const auto [name, value] = item.cast<std::pair<std::string, double>>();
        std::optional<StudyParameter> parameter = ParameterNamed(name);
        if (scene) {
            parameter = StudyParameter::ScenePath(name);
        }
        if (!parameter) {
            throw py::value_error("unknown study parameter '" + name + "'");
        }
        if (!std::isfinite(value)) {
            throw py::value_error("the value of " + name + " must be finite");
        }
        values.push_back(MakeValue(*parameter, value));
        parameters.push_back(*parameter);
    }
    if (const std::string problem = RepeatedParameterProblem(parameters); !problem.empty()) {
        throw py::value_error(problem);
    }
    return values;
}

py::tuple RowTuple(const StudyRow& row) {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    for (const ParameterValue& v : row.values) {
        texts.push_back(v.text);
        numbers.push_back(v.value);
    }
    return py::make_tuple(texts, numbers, row.figures, row.messages, row.notes);
}

py::list EvaluatePointsFor(const py::dict& setup, const py::sequence& points, int threads) {
    const StudySetup s = SetupFrom(setup);
    if (points.size() > kMostStudyPoints) {
        throw py::value_error("at most " + std::to_string(kMostStudyPoints) +
                              " points are run at once");
    }
    if (threads < 0) {
        throw py::value_error("threads must be 0 (one per core) or more");
    }
    std::vector<StudyRow> rows(points.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].values = PointFrom(points[i], s.scene.has_value());
    }
    InterruptWatch interrupt;
    {
        py::gil_scoped_release release;
        RunControl control;
        control.threads = threads;
        control.progress = [&](std::size_t, std::size_t) { interrupt.Check(); };
        control.cancel = interrupt.CancelFlag();
        RunPoints(rows.size(), control,
                  [&](std::size_t i) { rows[i] = EvaluatePoint(s, rows[i].values); });
    }
    interrupt.RaiseIfInterrupted();
    py::list out;
    for (const StudyRow& row : rows) {
        out.append(RowTuple(row));
    }
    return out;
}

py::list ParameterNames() {
    py::list names;
    for (const ClassicParameter& p : ClassicParameters()) {
        names.append(std::string(p.name));
    }
    return names;
}

// {"a": "10.71", ..., "end_refl": "0.7", ...}: the window's starting texts of the parameters
// typed into its fields, by their keys in a cavity dict (as in a design file).
py::dict CavityDefaults() {
    const SetupTexts starting;
    py::dict texts;
    for (const ClassicParameter& p : ClassicParameters()) {
        if (p.Typed()) {
            texts[py::str(std::string(p.designKey))] = starting.*p.text;
        }
    }
    return texts;
}

} // namespace

void BindStudy(py::module_& m) {
    m.attr("MOST_STUDY_POINTS") = kMostStudyPoints;
    m.def("evaluate_points", &EvaluatePointsFor, py::arg("setup"), py::arg("points"), py::kw_only(),
          py::arg("threads") = 0,
          "Calculates each point [(parameter, value), ...] of the study `setup` on `threads` "
          "threads (0: one per core); returns one (value texts, values, figures, messages, notes) "
          "per point, in order. Figures are empty where the point did not run; the notes, of "
          "the values the setup clamped, are among the messages too.");
    m.def(
        "figure_names", [](const std::string& model) { return FigureNames(ModelNamed(model)); },
        py::arg("model"), "The names of a model's figures, as the study's CSV headers.");
    m.def("power_figure_names", &PowerFigureNames,
          "The names of the first rod's figures in watts, heat and thermal lens, which follow the "
          "analysis's figures in the rows of runs with watts (NaN where the rod lacks one).");
    m.def("parameter_names", &ParameterNames,
          "The names of the parameters a study varies, as the study's CSV headers.");
    m.def("cavity_defaults", &CavityDefaults,
          "The window's starting texts of the cavity's parameter fields, by cavity key.");
}
