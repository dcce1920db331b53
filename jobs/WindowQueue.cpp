#include "WindowQueue.h"

namespace vorlane {

// Runs calls posted from any thread on this object's thread, in the order they were posted.
void WindowQueue::post(std::function<void()> call) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // Only a post that finds the queue empty schedules a drain; later posts wait for that
        // pending drain.
        wake = calls_.empty();
        calls_.push_back(std::move(call));
    }
    if (wake) {
        QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
    }
}

void WindowQueue::drain() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty()) {
                return;
            }
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // The call runs outside the lock, so it may post again without deadlocking.
        call();
    }
}

}  // namespace vorlane
