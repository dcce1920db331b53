#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "text/AtomicWrite.h"

namespace vorlane {

// Finishes whole-file writes on a thread of its own. Making a write durable is mostly
// waiting for the disk (the sync of the data, then of the folder); a caller that writes
// many files one after another hands each finished writer over here and goes on with the
// next file while the disk catches up. Writes are committed in the order they are handed
// over, so a later write of the same name lands last. At most `depth` wait at a time
// (each holds its file open); commit() waits for room.
class WriteBehind {
  public:
    explicit WriteBehind(std::size_t depth = 16);
    // Commits everything still waiting.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The writer's commit(), done in the background; the future gives its result.
    std::shared_future<WriteResult> commit(std::unique_ptr<AtomicFileWriter> writer);
    // Waits until every write handed over is committed.
    void drain();

  private:
    void run();

    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::unique_ptr<AtomicFileWriter>, std::promise<WriteResult>>> waiting_;
    bool busy_ = false;  // the thread is committing one it took off the queue
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace vorlane
