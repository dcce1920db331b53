#pragma once

#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <string>

#include "text/FileOpObserver.h"

namespace vorlane {

// Holds a worker at a known point of its run: the first time a file at `path` is opened
// for reading (the file-operation seam), the reading thread waits there until the test
// lets it go. The window thread is never held, so the test changes lists meanwhile and
// the worker takes up its run again from exactly that file. One hold at a time.
class ReadHold {
  public:
    explicit ReadHold(std::string path) {
        std::lock_guard lock(state().mutex);
        state().path = std::move(path);
        state().held = false;
        state().released = false;
        detail::observeFileOps(&observe);
    }
    ~ReadHold() {
        release();
        detail::observeFileOps(nullptr);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

    // Window thread: waits (handling events) until a worker is held at the file.
    bool waitUntilHeld(int milliseconds = 20000) const {
        return QTest::qWaitFor(
            [] {
                std::lock_guard lock(state().mutex);
                return state().held;
            },
            milliseconds);
    }
    // Lets the held worker go on; later reads of the file are not held.
    void release() {
        {
            std::lock_guard lock(state().mutex);
            state().released = true;
        }
        state().wake.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::string path;
        bool held = false;
        bool released = false;
    };
    static State& state() {
        static State shared;
        return shared;
    }
    static void observe(const char* op, const std::string& path) {
        if (std::string_view(op) != "read") {
            return;
        }
        std::unique_lock lock(state().mutex);
        if (state().held || state().released || path != state().path) {
            return;
        }
        state().held = true;
        state().wake.wait(lock, [] { return state().released; });
    }
};

}  // namespace vorlane
