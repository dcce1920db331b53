/*
 * Holds one process-wide notifier behind a mutex; notifyUser copies it under the lock and calls
 * the copy after releasing it, so a notifier may install another.
 */
#include "Notifier.h"

#include <mutex>
#include <utility>

namespace vorlane {

namespace {
std::mutex notifierMutex;
UserNotifier installed;
}  // namespace

void installUserNotifier(UserNotifier notifier) {
    std::lock_guard lock(notifierMutex);
    installed = std::move(notifier);
}

void notifyUser(std::string_view message) {
    UserNotifier notifier;
    {
        std::lock_guard lock(notifierMutex);
        notifier = installed;
    }
    if (notifier) {
        notifier(message);
    }
}

}  // namespace vorlane
