#pragma once

// Python objects into the core's inputs, and the core's outputs into Python objects.

#include "analysis/analysis.h"
#include "cavity/setup_run.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

/// The cavity's texts and boxes from {"a": "10.71", ..., "cutoff": False, "oval": False}; a
/// key not given keeps the window's starting text. Raises ValueError for an unknown key and
/// TypeError for a value of the wrong type.
SetupTexts SetupTextsFrom(const pybind11::dict& cavity);

/// The analysis options from {"emission": "lambert", "rod": "black", "rays": 1000000, ...}; a
/// key not given keeps AnalysisOptions' default. Raises ValueError for an unknown key or name
/// and for options the analysis refuses (OptionsProblem's text), TypeError for a wrong type.
AnalysisOptions AnalysisOptionsFrom(const pybind11::dict& options);

/// An estimate as the tuple (value, half_width).
pybind11::tuple EstimateTuple(const Estimate& estimate);

/// Problems as [(exit status, message), ...].
pybind11::list ProblemList(const Problems& problems);

/// The texts as a list of str.
pybind11::list StringList(const std::vector<std::string>& texts);

/// The values as a new 1-D float64 array.
pybind11::array_t<double> Array(const std::vector<double>& values);

/// The row-major values as a new rows x columns float64 array.
pybind11::array_t<double> Array(const std::vector<double>& values, std::size_t rows,
                                std::size_t columns);
