#pragma once

// Ctrl-C during a long call that runs without the GIL: the core is asked to stop through its
// cancel flag, and the KeyboardInterrupt is raised once the call has returned.

#include <pybind11/pybind11.h>

#include <atomic>

/// Watches for Python signals (Ctrl-C) while a long call runs with the GIL released.
class InterruptWatch {
  public:
    InterruptWatch() = default;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch();

    /// Takes the GIL briefly and runs Python's signal handlers (effective on the main thread
    /// only); when one raised, keeps its exception and turns the cancel flag on. Call from the
    /// thread that released the GIL.
    void Check();
    /// The flag the core reads between its steps.
    const std::atomic<bool>* CancelFlag() const { return &cancelled_; }
    /// With the GIL held: raises the exception a signal handler raised, if any.
    void RaiseIfInterrupted();

  private:
    std::atomic<bool> cancelled_{false};
    PyObject* type_ = nullptr; // the kept exception, owned
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};
