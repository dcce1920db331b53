/*
 * Keeps one process-wide observer for tests in a relaxed atomic, so reports from any thread read
 * it without taking a lock.
 */
#include "FileOpObserver.h"

#include <atomic>

namespace vorlane::detail {

namespace {

std::atomic<FileOpObserver> fileOpObserver{nullptr};

}  // namespace

void observeFileOps(FileOpObserver observer) {
    fileOpObserver.store(observer, std::memory_order_relaxed);
}

void reportFileOp(const char* op, const std::string& path) {
    if (const FileOpObserver observer = fileOpObserver.load(std::memory_order_relaxed)) {
        observer(op, path);
    }
}

}  // namespace vorlane::detail
