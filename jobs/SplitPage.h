#pragma once

#include <QObject>

#include "text/Text.h"

class QRadioButton;

namespace vorlane {

class GbkLineEdit;
class GbkTextBox;
class ProgressBar;

// The split page: one chosen file cut down to its one-byte characters, or to the part
// before a typed delimiter, shown in the output box.
class SplitPage : public QObject {
    Q_OBJECT
  public:
    explicit SplitPage(QWidget* window);

    void chooseSplitFile();
    void runSplit();
    void showSplitHelp();

    const Text& splitSourceText() const { return source_; }
    void releaseSplitSourceText() { source_ = Text(); }

  private:
    GbkLineEdit* pathBox_;
    GbkTextBox* output_;
    QRadioButton* nonChinese_;
    QRadioButton* front_;
    ProgressBar* bar_;
    Text source_;
};

}  // namespace vorlane
