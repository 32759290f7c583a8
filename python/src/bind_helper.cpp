// solve_panel: one press of the side panel's Calculate on the four texts, as the window reads
// them (each converted in turn; the first that is not a number stops it with its message).

#include "bindings.h"

#include "ellipse/helper_panel.h"
#include "numbers/text_number.h"

#include <optional>
#include <string>

namespace py = pybind11;

namespace {

const char* FieldName(PanelField field) {
    switch (field) {
    case PanelField::C:
        return "c";
    case PanelField::A:
        return "a";
    case PanelField::B:
        return "b";
    case PanelField::P:
        return "p";
    }
    return "";
}

py::dict Outcome(const char* kind, const std::string& message) {
    py::dict out;
    out["kind"] = kind;
    out["message"] = message;
    out["writes"] = py::list();
    return out;
}

py::dict SolvePanelFor(const std::string& c, const std::string& a, const std::string& b,
                       const std::string& p) {
    PanelInput in{c, a, b, p};
    for (auto [text, value] : {std::pair{&c, &in.c}, {&a, &in.a}, {&b, &in.b}, {&p, &in.p}}) {
        const std::optional<double> number = TextToFloat(*text);
        if (!number) {
            return Outcome("message", InvalidFloatMessage(*text));
        }
        *value = *number;
    }
    PanelOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = SolvePanel(in);
    }
    switch (outcome.kind) {
    case PanelOutcome::Kind::Nothing:
        return Outcome("nothing", "");
    case PanelOutcome::Kind::Message:
        return Outcome("message", outcome.message);
    case PanelOutcome::Kind::Write:
        break;
    }
    py::dict out = Outcome("write", "");
    py::list writes;
    for (const PanelWrite& w : outcome.writes) {
        writes.append(py::make_tuple(FieldName(w.field), w.value, FloatToText(w.value)));
    }
    out["writes"] = writes;
    return out;
}

} // namespace

void BindHelper(py::module_& m) {
    m.def("solve_panel", &SolvePanelFor, py::kw_only(), py::arg("c"), py::arg("a"), py::arg("b"),
          py::arg("p"),
          "The side panel's solve of its four texts: a dict of kind ('nothing', 'message' or "
          "'write'), message, and writes as (field, value, text shown) in the panel's order.");
}
