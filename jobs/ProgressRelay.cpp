/*
 * set() may run on any thread and raises the changed flag only when a slot really gets a new
 * value. tick(), run by the timer or once more by finish() after it stops the timer, emits
 * updated() once for however many changes came in.
 */
#include "ProgressRelay.h"

namespace vorlane {

ProgressRelay::ProgressRelay(QObject* parent) : QObject(parent) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &ProgressRelay::tick);
}

void ProgressRelay::set(int slot, int value) {
    if (values_[static_cast<std::size_t>(slot)].exchange(value) != value) {
        changed_.store(true);
    }
}

void ProgressRelay::start() {
    timer_.start();
}

void ProgressRelay::finish() {
    timer_.stop();
    tick();
}

void ProgressRelay::tick() {
    if (changed_.exchange(false)) {
        emit updated();
    }
}

}  // namespace vorlane
