#include "interrupt.h"

namespace py = pybind11;

InterruptWatch::~InterruptWatch() {
    if (type_ || value_ || traceback_) { // kept but never raised
        py::gil_scoped_acquire gil;
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(traceback_);
    }
}

void InterruptWatch::Check() {
    if (cancelled_) {
        return;
    }
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type_, &value_, &traceback_);
        cancelled_ = true;
    }
}

void InterruptWatch::RaiseIfInterrupted() {
    if (!type_) {
        return;
    }
    PyErr_Restore(type_, value_, traceback_);
    type_ = value_ = traceback_ = nullptr;
    throw py::error_already_set();
}
