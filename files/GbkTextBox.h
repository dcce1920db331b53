#pragma once

#include <QPlainTextEdit>

#include <string>

#include "text/Text.h"

namespace vorlane {

// A multi-line edit box that holds GBK bytes. Bytes given to it come back exactly as
// long as the user has not edited them (scrambled texts hold stray CR, LF and broken
// pairs that no text view keeps as they are); after an edit the content is encoded
// from what is shown, with CR LF line breaks. Characters without a GBK form are
// refused where they were typed or pasted.
class GbkTextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit GbkTextBox(QWidget* parent = nullptr);

    Text gbkText() const;
    void setGbkText(std::string_view gbk);
    void clearText();

  private:
    void checkChange(int position, int removed, int added);

    std::string exactBytes_;  // valid while the document is unmodified
    bool checking_ = false;
};

}  // namespace vorlane
