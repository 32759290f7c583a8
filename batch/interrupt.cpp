#include "batch/interrupt.h"

#include <csignal>

namespace {

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

struct CatchInterrupt::Previous {
    struct sigaction action {};
};

CatchInterrupt::CatchInterrupt() : previous_(new Previous) {
    gInterrupted = false;
    struct sigaction action {};
    action.sa_handler = [](int) { gInterrupted = true; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previous_->action);
}

CatchInterrupt::~CatchInterrupt() {
    sigaction(SIGINT, &previous_->action, nullptr);
    delete previous_;
}

std::atomic<bool>& InterruptFlag() {
    return gInterrupted;
}
