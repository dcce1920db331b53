/*
 * Runs AtomicFileWriter commits on one background thread, fed by a bounded queue under one mutex
 * and condition variable. commit() blocks while depth_ writers wait, then queues the writer with a
 * promise. run() takes them in order, commits each outside the lock and sets its promise. drain()
 * waits for an empty queue with no commit in flight. The destructor lets run() finish the queue,
 * then joins.
 */
#include "WriteBehind.h"

#include <algorithm>

namespace vorlane {

// A depth of 0 is raised to 1 so that commit() can ever find room. thread_ is declared last, so
// every other member is ready before run() starts.
WriteBehind::WriteBehind(std::size_t depth)
    : depth_(std::max<std::size_t>(depth, 1)), thread_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::shared_future<WriteResult> WriteBehind::commit(std::unique_ptr<AtomicFileWriter> writer) {
    std::promise<WriteResult> promise;
    std::shared_future<WriteResult> result = promise.get_future().share();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < depth_; });
        waiting_.emplace_back(std::move(writer), std::move(promise));
    }
    changed_.notify_all();
    return result;
}

void WriteBehind::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) {
            return;  // ending, and nothing left to commit
        }
        auto [writer, promise] = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        changed_.notify_all();  // room for one more
        promise.set_value(writer->commit());
        writer.reset();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace vorlane
