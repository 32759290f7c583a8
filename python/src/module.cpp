// The compiled module _orvane: the Qt-free core, taking the texts the window would be typed
// and giving plain Python objects and numpy arrays. The package orvane checks the arguments
// and shapes the results; this module checks them again and never trusts its caller.

#include "bindings.h"
#include "numbers/text_number.h"

#include <cmath>

namespace py = pybind11;

PYBIND11_MODULE(_orvane, m) {
    m.doc() = "The pump cavity calculator's core (used through the package orvane).";
    m.attr("__version__") = ORVANE_VERSION;
    // An argument of the wrong type is a TypeError, not a RuntimeError.
    py::register_local_exception_translator([](std::exception_ptr error) {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const py::cast_error& e) {
            PyErr_SetString(PyExc_TypeError, e.what());
        }
    });
    m.def(
        "shortest_text",
        [](double value) {
            if (!std::isfinite(value)) {
                throw py::value_error("shortest_text needs a finite number");
            }
            return ShortestText(value);
        },
        py::arg("value"), "The shortest text, with '.', that reads back as exactly `value`.");
    BindCalculation(m);
    BindAnalysis(m);
    BindHelper(m);
    BindStudy(m);
    BindScene(m);
    BindWall(m);
}
