#pragma once

#include <QPlainTextEdit>

#include <string>

#include "text/Encoding.h"
#include "text/Text.h"

namespace vorlane {

// A multi-line edit box that holds text as bytes of one encoding (GBK unless set). Bytes
// given to it come back exactly as long as the user has not edited them (scrambled texts
// hold stray CR, LF and broken pairs that no text view keeps as they are); after an edit
// the content is encoded from what is shown, with CR LF line breaks. Characters the
// encoding cannot hold are refused where they were typed or pasted.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);

    Encoding encoding() const { return encoding_; }
    // Takes effect for what is given or typed from now on.
    void setEncoding(Encoding encoding) { encoding_ = encoding; }
    Text encodedText() const;
    void setEncodedText(std::string_view bytes);
    void clearText();

  private:
    void checkChange(int position, int removed, int added);

    std::string exactBytes_;  // valid while the document is unmodified
    Encoding encoding_ = Encoding::Gbk;
    bool checking_ = false;
};

}  // namespace vorlane
