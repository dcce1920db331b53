#pragma once

#include <QObject>

#include <atomic>

#include "text/ReplacePlan.h"

namespace vorlane {

// What the 替换对 menu's 匹配方式 says: the pair list applied pair after pair (逐对替换),
// or in one pass with the longest find winning at each place (一遍替换). It lasts while
// the window is open; nothing is stored. Any thread may read it.
class MatchChoice : public QObject {
    Q_OBJECT
  public:
    explicit MatchChoice(QObject* parent = nullptr);

    MatchMode mode() const { return static_cast<MatchMode>(mode_.load()); }
    void setMode(MatchMode mode);

  signals:
    void changed();

  private:
    std::atomic<int> mode_{static_cast<int>(MatchMode::InTurn)};
};

// The window's choice, found from any of its widgets.
MatchChoice* matchChoiceOf(const QObject* window);

}  // namespace vorlane
