#pragma once

// Ctrl-C in a long command (a study, a search): the first one asks the work to stop where it
// is, so that what is done can still be written; a second one ends the tool at once.

#include <atomic>

/// The exit status of a command that Ctrl-C stopped, as a shell gives a command it ended.
inline constexpr int kInterruptedStatus = 130;

/// While it lives, the first Ctrl-C (SIGINT) sets Interrupted() instead of ending the tool.
class CatchInterrupt {
  public:
    CatchInterrupt();
    ~CatchInterrupt();
    CatchInterrupt(const CatchInterrupt&) = delete;
    CatchInterrupt& operator=(const CatchInterrupt&) = delete;

  private:
    struct Previous;
    Previous* previous_;
};

/// The flag the first Ctrl-C sets while a CatchInterrupt lives (cleared when one is made).
std::atomic<bool>& InterruptFlag();

/// Whether Ctrl-C asked the work to stop.
inline bool Interrupted() {
    return InterruptFlag().load();
}
