/*
 * Drives the greeting label. The caption is held as Text and shown through a GBK-to-QString
 * conversion with CRLF made LF. It is replaced by its unscrambled form once restoreGreetingCaption
 * runs. On each tick of 时钟1, the label moves up a pixel.
 */
#include "GreetingPage.h"

#include <QLabel>
#include <QTimer>

#include "GreetingCaption.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/QtText.h"
#include "text/Scrambler.h"

namespace vorlane {

namespace {

QString shown(const Text& caption) {
    QString text = gbkToQString(caption);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

GreetingPage::GreetingPage(QWidget* window)
    : QObject(window), label_(control<QLabel>(window, "标签2")) {
    setStoredCaption(kStoredGreetingCaption);
    connect(control<QTimer>(window, "时钟1"), &QTimer::timeout, this,
            &GreetingPage::scrollGreeting);
}

void GreetingPage::setStoredCaption(std::string_view scrambled) {
    caption_ = Text(scrambled);
    showCaption();
}

void GreetingPage::showCaption() {
    label_->setText(shown(caption_));
}

void GreetingPage::restoreGreetingCaption() {
    caption_ = unscrambleText(caption_, captionPass);
    showCaption();
}

void GreetingPage::scrollGreeting() {
    const int top = label_->y();
    // At exactly kWrapTop (-377) the label jumps to kRestartTop (151); from any other top it rises
    // by one, so a label starting at 151 wraps after 528 ticks.
    label_->move(label_->x(), top == kWrapTop ? kRestartTop : top - 1);
}

void GreetingPage::showGreetingText() {
    dialogs().message(shown(caption_));
}

}  // namespace vorlane
