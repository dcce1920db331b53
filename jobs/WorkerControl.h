#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vorlane {

// Pause and stop for one worker thread. The window thread sets them; the worker calls
// checkpoint() between files, between pairs and inside long loops. A paused worker
// waits inside checkpoint(); a stopped one gets false and returns.
class WorkerControl {
  public:
    void reset();
    void pause();
    void resume();
    void stop();
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }
    // False once stop() was called; waits while paused.
    bool checkpoint();

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace vorlane
