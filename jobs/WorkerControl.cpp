/*
 * Runs a single worker thread whose pause, stop and end are signalled through a mutex, a condition
 * variable and atomic flags. The thread sets finished_ under the lock after its body returns,
 * which lets stopAndJoinBy wait with a deadline instead of blocking in join.
 */
#include "WorkerControl.h"

#include <pthread.h>

namespace vorlane {

bool WorkerControl::start(const char* name, std::function<void()> body) {
    if (running()) {
        return false;
    }
    // Flags left over from the last run are cleared before the new thread exists, so it never
    // starts with an old stop.
    reset();
    thread_ = std::thread([this, name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name);
        body();
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
    });
    return true;
}

void WorkerControl::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerControl::stopAndJoin() {
    stop();
    join();
}

bool WorkerControl::stopAndJoinBy(std::chrono::steady_clock::time_point deadline) {
    stop();
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        // Resume and stop also notify; the predicate keeps waiting until finished_ is set or the
        // deadline passes.
        ended = wake_.wait_until(lock, deadline, [this] { return finished_; });
    }
    // If the thread has not ended it is not joined, so this call never blocks on a hung thread.
    if (ended) {
        join();
    }
    return ended;
}

void WorkerControl::reset() {
    std::lock_guard lock(mutex_);
    stop_ = false;
    paused_ = false;
    finished_ = false;
}

void WorkerControl::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void WorkerControl::resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
}

void WorkerControl::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool WorkerControl::checkpoint() {
    // An unpaused worker takes no lock here. The wait ends on resume or on stop, so a paused
    // worker can still be stopped.
    if (paused_.load(std::memory_order_relaxed)) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !paused_ || stop_; });
    }
    return !stop_.load(std::memory_order_relaxed);
}

}  // namespace vorlane
