// calculate: one press of OK and, when the setup accepts the cavity, one press of Raytrace, as
// the window runs them (Calculate), with the window's 500 x 500 picture when asked for.

#include "bindings.h"
#include "convert.h"

#include "study/calculation.h"
#include "study/study_model.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <optional>
#include <string>

namespace py = pybind11;

namespace {

/// The side of the window's picture, in pixels.
constexpr int kPictureSide = 500;

py::dict TextsDict(const Calculation& calc) {
    py::dict texts;
    texts["a"] = calc.a;
    texts["b"] = calc.b;
    texts["c"] = calc.c;
    texts["r1"] = calc.r1;
    texts["r2"] = calc.r2;
    texts["perimeter"] = calc.perimeter;
    return texts;
}

py::object LabelsDict(const std::optional<SweepLabels>& labels) {
    if (!labels) {
        return py::none();
    }
    py::dict d;
    d["total"] = labels->total;
    d["target"] = labels->target;
    d["source"] = labels->source;
    d["limits"] = labels->limits;
    d["reflector"] = labels->reflector;
    d["mean_chord"] = labels->chord;
    return d;
}

py::object FiguresDict(const std::optional<CalculationFigures>& figures) {
    if (!figures) {
        return py::none();
    }
    py::dict d;
    d["c"] = figures->c;
    d["perimeter"] = figures->perimeter;
    d["total"] = figures->total;
    d["target"] = figures->target;
    d["source"] = figures->source;
    d["limits"] = figures->limits;
    d["reflector"] = figures->reflector;
    d["mean_chord"] = figures->meanChord;
    return d;
}

// The picture as a bool array, True where a pixel is black.
py::array_t<bool> PictureArray(const PlotSurface& surface) {
    py::array_t<bool> array({surface.Height(), surface.Width()});
    std::transform(surface.Pixels().begin(), surface.Pixels().end(), array.mutable_data(),
                   [](std::uint8_t pixel) { return pixel != 0; });
    return array;
}

py::dict CalculateFor(const py::dict& cavity, bool automatic, bool lambert,
                      std::optional<std::string> npnt, bool picture) {
    CalculationInput input;
    input.setup = SetupTextsFrom(cavity);
    input.automatic = automatic;
    input.lambert = lambert;
    input.npnt = std::move(npnt);
    PlotSurface surface;
    Calculation calc;
    {
        py::gil_scoped_release release;
        if (picture) {
            surface.Prepare(kPictureSide, kPictureSide);
        }
        calc = Calculate(input, picture ? &surface : nullptr);
    }
    py::dict out;
    out["accepted"] = calc.accepted;
    out["swept"] = calc.swept;
    out["messages"] = StringList(calc.messages);
    out["notes"] = StringList(ClampNotes(input.setup));
    out["texts"] = TextsDict(calc);
    out["labels"] = LabelsDict(calc.labels);
    out["figures"] = FiguresDict(calc.figures);
    out["picture"] = picture ? py::object(PictureArray(surface)) : py::none();
    return out;
}

} // namespace

void BindCalculation(py::module_& m) {
    m.def("calculate", &CalculateFor, py::arg("cavity"), py::kw_only(),
          py::arg("automatic").noconvert() = true, py::arg("lambert").noconvert() = false,
          py::arg("npnt") = py::none(), py::arg("picture").noconvert() = false,
          "The window's setup and sweep of the cavity's texts: a dict of accepted, swept, "
          "messages, notes (of the values the setup clamped), texts, labels, figures and "
          "picture.");
}
