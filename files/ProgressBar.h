#pragma once

#include <QProgressBar>

namespace vorlane {

// A progress bar with a plain integer maximum and position. A maximum of 0 shows an
// empty bar (not the toolkit's busy animation), and a position past the maximum shows
// a full one; both values read back as they were set.
class ProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit ProgressBar(QWidget* parent = nullptr);

    int maximumValue() const { return maximum_; }
    int position() const { return position_; }
    void setMaximumValue(int maximum);
    void setPosition(int position);

  private:
    void refresh();

    int maximum_ = 100;
    int position_ = 0;
};

}  // namespace vorlane
