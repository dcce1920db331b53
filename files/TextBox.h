#pragma once

#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "text/Encoding.h"
#include "text/Text.h"

class QAction;
class QMenu;
class QMimeData;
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
//
// The view lays out each line whole, every time it changes: one line of megabytes would
// hold the window for seconds. A line longer than a few thousand characters is therefore
// shown cut into display lines (they read like wrapped lines); the cuts are no part of the
// text: encodedText() and copies leave them out. Such a text is shown read-only; the
// context menu's 编辑长行 shows its lines whole (the one long layout, at the user's
// asking) and then takes edits as usual.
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
    // True while long lines are shown cut into display lines (and the box takes no edits).
    bool showsLongLinesCut() const { return !cuts_.empty(); }
    // Shows every line whole, so that the text can be edited: a long line takes its whole
    // layout now.
    void showLinesWhole();

    // The context menu: the usual edit items, then the box's own actions. The caller
    // owns it.
    QMenu* createContextMenu();

  signals:
    // The whole text given to setEncodedText is on screen.
    void loaded();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

  private:
    void checkChange(int position, int removed, int added);
    void showNextPiece();
    void endLoading();
    // `bytes` as shown from document position `position` on: CR LF as one break, and a
    // display cut wherever a line would grow past its length (recorded in cuts_).
    QString forDisplay(std::string_view bytes, int position);
    // The box is read-only while the text is loading or shown cut, and when its owner says.
    void holdEdits();
    // `shown` (the document's text from `from` on) without the display cuts.
    QString withoutCuts(QString shown, int from) const;

    std::string exactBytes_;  // valid while the document is unmodified
    Encoding encoding_ = Encoding::Gbk;
    bool checking_ = false;
    // While loading: how many bytes of exactBytes_ are on screen, in which encoding.
    std::size_t shown_ = 0;
    Encoding shownEncoding_ = Encoding::Gbk;
    bool ownerReadOnly_ = false;
    QTimer* nextPiece_;
    // Document positions of the line breaks that are display cuts, ascending.
    std::vector<int> cuts_;
    // Characters since the last line break at the end of what is shown.
    int lineLength_ = 0;
    QAction* showWhole_;
};

}  // namespace vorlane
