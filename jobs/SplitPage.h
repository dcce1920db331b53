#pragma once

#include <QObject>

#include <string>

#include "text/Encoding.h"
#include "text/Text.h"

class QRadioButton;

namespace vorlane {

class EncodingChoice;
class TextLineEdit;
class TextBox;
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
    // 另存为 of the output box's context menu: the result, in its encoding, under a name
    // chosen in the save dialog.
    void saveSplitResult();

    const Text& splitSourceText() const { return source_; }
    void releaseSplitSourceText() { source_ = Text(); }

  private:
    void split();

    TextLineEdit* pathBox_;
    TextBox* output_;
    QRadioButton* nonChinese_;
    QRadioButton* front_;
    ProgressBar* bar_;
    EncodingChoice* choice_;
    Text source_;  // without a byte-order mark
    Encoding sourceEncoding_ = Encoding::Gbk;
    std::string sourceMark_;  // the source's byte-order mark, if any
    std::string resultMark_;  // the mark of the source the output box was made from
};

}  // namespace vorlane
