/*
 * Keeps a window's match mode in an atomic that any thread may read; setMode emits changed only
 * when the value differs.
 */
#include "MatchChoice.h"

#include "files/Controls.h"

namespace vorlane {

MatchChoice::MatchChoice(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("匹配选择"));
}

void MatchChoice::setMode(MatchMode mode) {
    if (mode_.exchange(static_cast<int>(mode)) != static_cast<int>(mode)) {
        emit changed();
    }
}

MatchChoice* matchChoiceOf(const QObject* window) {
    return control<MatchChoice>(window, "匹配选择");
}

}  // namespace vorlane
