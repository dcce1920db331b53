#pragma once

#include <QStringList>
#include <QWidget>

class QTabBar;

namespace vorlane {

// The tab control 选择夹1. Unlike a stock tab widget, the controls of every page are
// placed relative to the tab control's own top-left corner, below a short row of
// headers, the way the window layout gives their positions.
class TabControl : public QWidget {
    Q_OBJECT
  public:
    TabControl(const QStringList& headers, QWidget* parent);

    QTabBar* tabBar() const { return bar_; }
    int count() const;
    QWidget* page(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);

    static constexpr int kHeaderHeight = 17;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showPage(int index);

    QTabBar* bar_;
    QList<QWidget*> pages_;
};

}  // namespace vorlane
