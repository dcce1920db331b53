/*
 * Lays a QTabBar over a plain widget that holds one child page per header. Every page covers the
 * whole control, so positions on a page count from the control's top-left corner, and the bar is
 * kept on top across the header strip. Tab changes reach showPage, which shows only the chosen
 * page; paintEvent draws the style's tab-widget frame below the strip.
 */
#include "TabControl.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace vorlane {

TabControl::TabControl(const QStringList& headers, QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setObjectName(QStringLiteral("选择夹1:页签"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(false);
    for (const QString& header : headers) {
        bar_->addTab(header);
        // Pages are plain children of the control and stay hidden until showPage picks one.
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("选择夹1:") + header);
        page->hide();
        pages_.append(page);
    }
    // The pages are created after the bar and would otherwise cover it.
    bar_->raise();
    connect(bar_, &QTabBar::currentChanged, this, &TabControl::showPage);
    // The first addTab already made tab 0 current before this connection existed, so the first
    // page is shown here by hand.
    showPage(0);
}

int TabControl::count() const {
    return static_cast<int>(pages_.size());
}

QWidget* TabControl::page(int index) const {
    // An index out of range gives nullptr.
    return pages_.value(index);
}

int TabControl::currentIndex() const {
    return bar_->currentIndex();
}

// The page changes only through the bar's currentChanged signal, which the bar does not emit when
// the index is already current.
void TabControl::setCurrentIndex(int index) {
    bar_->setCurrentIndex(index);
}

void TabControl::showPage(int index) {
    for (int i = 0; i < pages_.size(); ++i) {
        pages_[i]->setVisible(i == index);
    }
    // Raised again so a newly shown page does not cover the headers.
    bar_->raise();
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* page : pages_) {
        page->setGeometry(rect());
    }
    // The bar is inset 2 pixels on each side and is 19 pixels tall, reaching 2 pixels into the
    // frame that starts at 17.
    bar_->setGeometry(2, 0, width() - 4, kHeaderHeight + 2);
}

void TabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(0, kHeaderHeight, 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = bar_->sizeHint();
    frame.tabBarRect = bar_->geometry();
    // tabRect is in bar coordinates; shifting it by the bar's position puts it in the control's
    // coordinates.
    frame.selectedTabRect = bar_->tabRect(bar_->currentIndex()).translated(bar_->pos());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace vorlane
