#include "convert.h"

#include "scene/scene_names.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace py = pybind11;

namespace {

// TypeError: "KEY must be WHAT, not TYPE".
[[noreturn]] void WrongType(const py::handle& value, std::string_view key, const char* what) {
    throw py::type_error(std::string(key) + " must be " + what + ", not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
}

// A float (an int or a float, not a bool), or TypeError.
double Real(const py::handle& value, std::string_view key, const char* what) {
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value))) {
        WrongType(value, key, what);
    }
    try {
        return value.cast<double>();
    } catch (const py::cast_error&) { // an int beyond the doubles
        throw py::value_error(std::string(key) + " is too large");
    }
}

// A str, or TypeError.
std::string Text(const py::handle& value, std::string_view key) {
    if (!py::isinstance<py::str>(value)) {
        WrongType(value, key, "a str");
    }
    return value.cast<std::string>();
}

// A bool (not merely something with a truth value), or TypeError.
bool Flag(const py::handle& value, std::string_view key) {
    if (!py::isinstance<py::bool_>(value)) {
        WrongType(value, key, "a bool");
    }
    return value.cast<bool>();
}

// A Python int within [low, high], or TypeError / ValueError.
long long Whole(const py::handle& value, std::string_view key, long long low, long long high) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) {
        WrongType(value, key, "an int");
    }
    const py::int_ number = py::reinterpret_borrow<py::int_>(value);
    if (number < py::int_(low) || number > py::int_(high)) {
        throw py::value_error(std::string(key) + " must be from " + std::to_string(low) + " to " +
                              std::to_string(high));
    }
    return number.cast<long long>();
}

} // namespace

SetupTexts SetupTextsFrom(const py::dict& cavity) {
    SetupTexts t;
    for (const auto& [k, value] : cavity) {
        const std::string key = Text(k, "a cavity key");
        std::string* text = key == "a"          ? &t.a
                            : key == "b"        ? &t.b
                            : key == "r1"       ? &t.r1
                            : key == "r2"       ? &t.r2
                            : key == "refl"     ? &t.refl
                            : key == "end_refl" ? &t.endRefl
                            : key == "h"        ? &t.h
                            : key == "d1"       ? &t.d1
                            : key == "d2"       ? &t.d2
                                                : nullptr;
        if (text) {
            *text = Text(value, key);
        } else if (key == "cutoff") {
            t.cutoff = Flag(value, key);
        } else if (key == "oval") {
            t.oval = Flag(value, key);
        } else {
            throw py::value_error("unknown cavity key '" + key + "'");
        }
    }
    return t;
}

AnalysisOptions AnalysisOptionsFrom(const py::dict& options) {
    AnalysisOptions o;
    for (const auto& [k, value] : options) {
        const std::string key = Text(k, "an option key");
        if (key == "emission" || key == "rod") {
            const std::string name = Text(value, key);
            if (key == "emission" && (name == "lambert" || name == "isotropic")) {
                o.emission = name == "lambert" ? Emission::Lambert : Emission::Isotropic;
            } else if (key == "rod" && (name == "black" || name == "dielectric")) {
                o.rod = name == "black" ? RodModel::Black : RodModel::Dielectric;
            } else {
                throw py::value_error(key + " '" + name + "' is not one of " +
                                      (key == "rod" ? "black, dielectric" : "lambert, isotropic"));
            }
        } else if (key == "rod_index" || key == "rod_absorption") {
            (key == "rod_index" ? o.rodIndex : o.rodAbsorption) = Real(value, key, "a float");
        } else if (key == "lamp_power" || key == "efficiency" || key == "heat_fraction") {
            (key == "lamp_power"   ? o.lampPowerW
             : key == "efficiency" ? o.radiativeEfficiency
                                   : o.heatFraction) = Real(value, key, "a float");
        } else if (key == "material") {
            o.material = Text(value, key);
        } else if (key == "error") {
            if (!value.is_none()) {
                o.targetError = Real(value, key, "a float or None");
            }
        } else if (key == "rays" || key == "max_rays") {
            (key == "rays" ? o.rays : o.maxRays) = Whole(value, key, 1, kMostRays);
        } else if (key == "seed") {
            if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) {
                WrongType(value, key, "an int");
            }
            if (value < py::int_(0) || value > py::int_(UINT64_MAX)) {
                throw py::value_error("seed must be an int from 0 to 2**64 - 1");
            }
            o.seed = value.cast<std::uint64_t>();
        } else if (key == "threads") {
            o.threads = static_cast<int>(Whole(value, key, 0, 4096));
        } else if (key == "unit") {
            const std::string name = Text(value, key);
            const std::optional<LengthUnit> unit = FromName<LengthUnit>(name);
            if (!unit) {
                throw py::value_error("unit '" + name + "' is not one of " +
                                      NameChoices<LengthUnit>());
            }
            o.unit = *unit;
        } else if (key == "extremes_grid") {
            o.extremesGrid = static_cast<int>(Whole(value, key, 1, 1024));
        } else if (key == "map_size" || key == "rings" || key == "arrival_bins") {
            const int n = static_cast<int>(Whole(value, key, 1, 100000));
            (key == "map_size" ? o.mapSize : key == "rings" ? o.rings : o.arrivalBins) = n;
        } else {
            throw py::value_error("unknown analysis option '" + key + "'");
        }
    }
    if (const std::string problem = OptionsProblem(o); !problem.empty()) {
        throw py::value_error(problem);
    }
    return o;
}

py::list StringList(const std::vector<std::string>& texts) {
    py::list list;
    for (const std::string& text : texts) {
        list.append(py::str(text));
    }
    return list;
}

py::array_t<double> Array(const std::vector<double>& values) {
    py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

py::array_t<double> Array(const std::vector<double>& values, std::size_t rows,
                          std::size_t columns) {
    if (values.size() != rows * columns) {
        throw std::logic_error("an array's size does not match its shape");
    }
    py::array_t<double> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

pybind11::tuple EstimateTuple(const Estimate& e) {
    return pybind11::make_tuple(e.value, e.halfWidth);
}

pybind11::list ProblemList(const Problems& problems) {
    pybind11::list list;
    for (const Problem& p : problems) {
        list.append(pybind11::make_tuple(static_cast<int>(p.kind), p.message));
    }
    return list;
}
