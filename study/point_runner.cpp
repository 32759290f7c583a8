#include "study/point_runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int ThreadsForPoints(int requested, std::size_t count) {
    std::size_t threads = requested > 0 ? static_cast<std::size_t>(requested)
                                        : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max<std::size_t>(count, 1));
    return static_cast<int>(threads);
}

std::size_t RunPoints(std::size_t count, const RunControl& control,
                      const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;     // guarded by mutex
    int running = 0;          // workers not yet finished, guarded by mutex
    std::exception_ptr error; // the first exception, guarded by mutex
    std::atomic<bool> failed{false};

    auto stopped = [&] { return failed.load() || (control.cancel && control.cancel->load()); };
    auto worker = [&] {
        for (;;) {
            if (stopped()) {
                break;
            }
            const std::size_t i = next.fetch_add(1);
            if (i >= count) {
                break;
            }
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
                break;
            }
            std::lock_guard lock(mutex);
            ++done;
            changed.notify_one();
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    // Step: start the workers
    const int threads = ThreadsForPoints(control.threads, count);
    std::vector<std::jthread> pool;
    running = threads;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }

    // Step: tell the progress until every worker has finished
    std::size_t told = 0;
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return done != told || running == 0; });
            const std::size_t now = done;
            const bool finished = running == 0;
            if (control.progress && (now != told || finished)) {
                lock.unlock();
                control.progress(now, count);
                lock.lock();
            }
            told = now;
            if (finished) {
                break;
            }
        }
    }
    pool.clear(); // joins
    if (error) {
        std::rethrow_exception(error);
    }
    return done;
}
