#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace vorlane {

// Hands work from a worker thread to the window thread. The calls wait in a queue under
// a standard mutex (so the hand-over is ordered in a way every checking tool can see)
// and the window thread is woken to run them in the order they were posted.
class WindowQueue : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Any thread.
    void post(std::function<void()> call);

    // Window thread: runs everything posted so far.
    Q_INVOKABLE void drain();

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace vorlane
