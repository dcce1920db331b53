#pragma once

#include <QObject>

#include <string_view>

#include "text/Text.h"

class QLabel;

namespace vorlane {

// The greeting page: a caption stored scrambled and restored once at start, scrolled
// upwards one pixel per tick of 时钟1 without end; "关于" › "信息" shows it.
class GreetingPage : public QObject {
    Q_OBJECT
  public:
    explicit GreetingPage(QWidget* window);

    void restoreGreetingCaption();
    void scrollGreeting();
    void showGreetingText();

    // Replaces the stored (scrambled) caption, as the layout would hold it.
    void setStoredCaption(std::string_view scrambled);
    const Text& caption() const { return caption_; }

    static constexpr int kWrapTop = -377;
    static constexpr int kRestartTop = 151;

  private:
    void showCaption();

    QLabel* label_;
    Text caption_;
};

}  // namespace vorlane
