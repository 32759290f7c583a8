#pragma once

// Runs independent points on worker threads. Each point's result is stored by its index, so
// what a caller collects is in the points' order whatever the threads and their timing.

#include <atomic>
#include <cstddef>
#include <functional>

/// How many threads, and what to tell or ask the caller while the points run.
struct RunControl {
    int threads = 0; ///< 0: one per core
    /// Called on the calling thread with the points done so far, as they complete (several
    /// completions may be told at once) and once at the end.
    std::function<void(std::size_t done, std::size_t total)> progress;
    /// When it turns true no new point starts; the points already started finish.
    const std::atomic<bool>* cancel = nullptr;
};

/// The threads a run of `count` points uses: `requested` (one per core for 0), at most
/// `count`, at least 1.
int ThreadsForPoints(int requested, std::size_t count);

/// Calls `work(i)` once for every i in [0, count) on ThreadsForPoints threads, each thread
/// taking the next index not yet taken. Returns the number of points done (fewer than `count`
/// only when cancelled). An exception thrown by `work` stops the run and is thrown again here.
std::size_t RunPoints(std::size_t count, const RunControl& control,
                      const std::function<void(std::size_t)>& work);
