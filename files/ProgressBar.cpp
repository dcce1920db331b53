/*
 * Keeps the maximum and position exactly as set and maps them onto the toolkit's range again after
 * every change.
 */
#include "ProgressBar.h"

#include <algorithm>

namespace vorlane {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    refresh();
}

void ProgressBar::setMaximumValue(int maximum) {
    maximum_ = maximum;
    refresh();
}

void ProgressBar::setPosition(int position) {
    position_ = position;
    refresh();
}

void ProgressBar::refresh() {
    // A range of 0 to 0 makes the toolkit animate as busy, so a maximum of 0 or below shows value
    // 0 of 1, an empty bar.
    const int shownMaximum = std::max(1, maximum_);
    setRange(0, shownMaximum);
    setValue(maximum_ <= 0 ? 0 : std::clamp(position_, 0, shownMaximum));
}

}  // namespace vorlane
