#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vorlane {

// One worker thread with its pause and stop. The window thread starts, pauses, resumes,
// stops and joins it; the worker calls checkpoint() between files, between pairs and
// inside long loops. A paused worker waits inside checkpoint(); a stopped one gets false
// and returns. Never more than one thread at a time.
class WorkerControl {
  public:
    ~WorkerControl() { stopAndJoin(); }

    // Starts `body` on a new thread named `name`, not paused, unless one is running.
    bool start(const char* name, std::function<void()> body);
    bool running() const { return thread_.joinable(); }
    // Waits for a thread that has finished (or is about to) to end.
    void join();
    void stopAndJoin();
    // Stops the worker and waits for it until `deadline`: true when it ended (and was
    // joined), false when it is still inside a call that never returns to a checkpoint
    // (a read from a hung network mount); the thread is then left running.
    bool stopAndJoinBy(std::chrono::steady_clock::time_point deadline);

    void pause();
    void resume();
    void stop();
    // False once stop() was called; waits while paused.
    bool checkpoint();

  private:
    void reset();

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    bool finished_ = true;  // the body has returned (under mutex_)
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace vorlane
