#pragma once

#include <QPlainTextEdit>

#include <string>

#include "text/Encoding.h"
#include "text/Text.h"

class QMenu;
class QTimer;

namespace vorlane {

// A multi-line edit box that holds text as bytes of one encoding (GBK unless set). Bytes
// given to it come back exactly as long as the user has not edited them (scrambled texts
// hold stray CR, LF and broken pairs that no text view keeps as they are); after an edit
// the content is encoded from what is shown, with CR LF line breaks. Characters the
// encoding cannot hold are refused where they were typed or pasted.
//
// A long text goes on screen a piece at a time, between the window's other events, so
// that tens of megabytes never hold the window; encodedText() gives the whole text from
// the start, and the box takes no edits until the rest is shown. Actions added to the
// box (QWidget::addAction) follow the usual edit items in its context menu.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);

    Encoding encoding() const { return encoding_; }
    // Takes effect for what is given or typed from now on.
    void setEncoding(Encoding encoding) { encoding_ = encoding; }
    Text encodedText() const;
    // Replaces the content, and any text still going on screen.
    void setEncodedText(std::string_view bytes);
    void clearText();
    // True while part of the given text is not on screen yet.
    bool loading() const { return shown_ < exactBytes_.size(); }
    // Puts the rest on screen now.
    void finishLoading();

    // The context menu: the usual edit items, then the box's own actions. The caller
    // owns it.
    QMenu* createContextMenu();

  signals:
    // The whole text given to setEncodedText is on screen.
    void loaded();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void checkChange(int position, int removed, int added);
    void showNextPiece();
    void endLoading();

    std::string exactBytes_;  // valid while the document is unmodified
    Encoding encoding_ = Encoding::Gbk;
    bool checking_ = false;
    // While loading: how many bytes of exactBytes_ are on screen, in which encoding.
    std::size_t shown_ = 0;
    Encoding shownEncoding_ = Encoding::Gbk;
    bool wasReadOnly_ = false;
    QTimer* nextPiece_;
};

}  // namespace vorlane
