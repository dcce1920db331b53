// Stopping a worker against a deadline: one that reaches its checkpoint ends and is
// joined; one stuck in a call that never comes back is left, so closing never hangs.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "jobs/WorkerControl.h"

using namespace vorlane;
using namespace std::chrono_literals;

class WorkerControlTest : public QObject {
    Q_OBJECT

  private slots:
    void aStuckWorkerIsLeftAtTheDeadlineAndOneAtItsCheckpointEnds() {
        WorkerControl worker;
        std::atomic<bool> release{false};
        // Stands for a read from a hung network mount: no checkpoint until released.
        QVERIFY(worker.start("stuck", [&release] {
            while (!release) {
                std::this_thread::sleep_for(5ms);
            }
        }));
        QVERIFY(!worker.stopAndJoinBy(std::chrono::steady_clock::now() + 200ms));
        QVERIFY(worker.running());
        release = true;
        QVERIFY(worker.stopAndJoinBy(std::chrono::steady_clock::now() + 60s));
        QVERIFY(!worker.running());

        QVERIFY(worker.start("checking", [&worker] {
            while (worker.checkpoint()) {
                std::this_thread::sleep_for(1ms);
            }
        }));
        worker.pause();  // a paused worker waits inside its checkpoint, and stop wakes it
        QVERIFY(worker.stopAndJoinBy(std::chrono::steady_clock::now() + 60s));
        QVERIFY(!worker.running());
        QVERIFY(worker.stopAndJoinBy(std::chrono::steady_clock::now()));  // none running
    }
};

QTEST_MAIN(WorkerControlTest)
#include "WorkerControlTest.moc"
