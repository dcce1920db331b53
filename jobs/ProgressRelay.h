#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>

namespace vorlane {

// Numbers a worker reports for the window to show (bar positions, maxima): the worker
// only writes the latest values, and a timer on the window thread hands them on at most
// about 30 times a second, and once more when the run ends. However fast the worker
// goes, the window thread never queues up behind it.
class ProgressRelay : public QObject {
    Q_OBJECT
  public:
    static constexpr int kSlots = 8;
    static constexpr int kIntervalMs = 33;

    explicit ProgressRelay(QObject* parent = nullptr);

    // Any thread.
    void set(int slot, int value);
    int value(int slot) const { return values_[static_cast<std::size_t>(slot)].load(); }

    // Window thread: begin handing on; end, handing on the last values.
    void start();
    void finish();

  signals:
    // Window thread, when something changed since the last time.
    void updated();

  private:
    void tick();

    std::array<std::atomic<int>, kSlots> values_{};
    std::atomic<bool> changed_{false};
    QTimer timer_;
};

}  // namespace vorlane
