// Stopping a worker against a deadline: one that reaches its checkpoint ends and is
// joined; one stuck in a call that never comes back is left, so closing never hangs.
#include <unistd.h>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "WindowFixture.h"
#include "jobs/ReplaceJob.h"
#include "jobs/WorkerControl.h"
#include "tests/faults/Child.h"
#include "text/FileOpObserver.h"

namespace {
std::atomic<bool> readerHeld{false};
// Stands for a read from a hung network mount: the worker never comes back.
void holdEveryRead(const char* op, const std::string&) {
    if (std::string_view(op) == "read") {
        readerHeld = true;
        for (;;) {
            ::pause();
        }
    }
}
}  // namespace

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

    // The real window, closed with 是 while its batch replace is stuck in a read: the
    // program ends by itself (in a child process, which a hang would leave to be killed at
    // the limit), without reaching the end of the window's clean-up.
    void closingEndsTheProgramWhileAReadIsStuck() {
        QTemporaryDir dir;
        const std::string input = dir.path().toStdString() + "/in.txt";
        writeBytes(input, "ba ba");
        const faults::ChildOutcome child = faults::runInChild(
            [&] {
                WindowFixture fixture;
                fixture.find<ListBox>("列表框2")->addEntry(Text("ba"));
                fixture.find<ListBox>("列表框6")->addEntry(Text("ab"));
                fixture.find<ListBox>("列表框1")->addEntry(Text(input));
                detail::observeFileOps(holdEveryRead);
                fixture.click("按钮1");
                if (!QTest::qWaitFor([] { return readerHeld.load(); }, 20000)) {
                    return std::string("the read was never reached");
                }
                fixture.dialogs.answers.push_back(QuestionAnswer::Yes);
                if (!fixture.window->close()) {
                    return std::string("the window did not close");
                }
                fixture.window.reset();
                return std::string("the clean-up came back with a worker stuck");
            },
            std::chrono::seconds(60));
        QVERIFY2(child.finished, "closing hung");
        QCOMPARE(QString::fromStdString(child.said), QString());
        QVERIFY(WIFEXITED(child.status));
        QCOMPARE(WEXITSTATUS(child.status), 0);
        QVERIFY(!QFile::exists(QString::fromStdString(input + ".bak.txt")));
    }
};

QTEST_MAIN(WorkerControlTest)
#include "WorkerControlTest.moc"
