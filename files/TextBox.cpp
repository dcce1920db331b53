#include "TextBox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

#include "QtText.h"

namespace vorlane {

namespace {

// A piece is at most this many bytes or this many lines, whichever comes first: some
// tens of milliseconds of decoding and layout on the window thread (a line costs the view
// a few microseconds of its own, whatever its length).
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kPieceLines = 16 * 1024;

QString forDisplay(Encoding encoding, std::string_view bytes) {
    QString shown = textToQString(encoding, bytes);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Whether a piece may end right after bytes[i]: after an LF, or after a CR that starts
// no line break with the bytes after it (CR LF, and CR CR LF, which shows as one break once
// its CR LF has become an LF). What is shown then joins nothing across the cut, and the
// position after a CR or LF is a character boundary in every encoding, so the pieces show
// exactly what the whole text shows.
bool cutsAfter(std::string_view bytes, std::size_t i) {
    if (bytes[i] == '\n') {
        return true;
    }
    return bytes[i] == '\r' &&
           (i + 1 == bytes.size() || (bytes[i + 1] != '\r' && bytes[i + 1] != '\n'));
}

// Where the piece that starts at `at` ends: right after a line break, so that no line
// grows on screen piece by piece (the view lays out a line whole each time it changes: a
// long line shown in pieces would cost its length squared). A line longer than a piece
// goes in one piece.
std::size_t pieceEnd(std::string_view bytes, std::size_t at) {
    const std::size_t limit = std::min(bytes.size(), at + kPieceBytes);
    std::size_t end = 0;
    int lines = 0;
    for (std::size_t i = at; i < limit; ++i) {
        if (cutsAfter(bytes, i)) {
            end = i + 1;
            if (++lines == kPieceLines) {
                return end;
            }
        }
    }
    if (limit == bytes.size()) {
        return limit;
    }
    for (std::size_t i = limit; end == 0 && i < bytes.size(); ++i) {
        if (cutsAfter(bytes, i)) {
            end = i + 1;
        }
    }
    return end == 0 ? bytes.size() : end;
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), nextPiece_(new QTimer(this)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::checkChange);
    // A zero interval runs once the window's pending events are handled.
    nextPiece_->setInterval(0);
    connect(nextPiece_, &QTimer::timeout, this, &TextBox::showNextPiece);
}

Text TextBox::encodedText() const {
    if (!document()->isModified()) {
        return Text(exactBytes_);
    }
    QString shown = toPlainText();
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Text(std::move(qStringToText(encoding_, shown).bytes));
}

void TextBox::setEncodedText(std::string_view bytes) {
    if (loading()) {
        endLoading();
    }
    exactBytes_.assign(bytes.substr(0, bytes.find('\0')));
    shownEncoding_ = encoding_;
    shown_ = pieceEnd(exactBytes_, 0);
    checking_ = true;
    setPlainText(forDisplay(shownEncoding_, std::string_view(exactBytes_).substr(0, shown_)));
    checking_ = false;
    document()->setModified(false);
    if (!loading()) {
        emit loaded();
        return;
    }
    // No edits, and nothing to undo, until the whole text is shown.
    wasReadOnly_ = isReadOnly();
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    nextPiece_->start();
}

void TextBox::clearText() {
    setEncodedText({});
}

void TextBox::finishLoading() {
    while (loading()) {
        showNextPiece();
    }
}

void TextBox::showNextPiece() {
    if (!loading()) {
        nextPiece_->stop();
        return;
    }
    const std::size_t end = pieceEnd(exactBytes_, shown_);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    checking_ = true;
    cursor.insertText(
        forDisplay(shownEncoding_, std::string_view(exactBytes_).substr(shown_, end - shown_)));
    checking_ = false;
    document()->setModified(false);
    shown_ = end;
    if (!loading()) {
        endLoading();
        emit loaded();
    }
}

void TextBox::endLoading() {
    nextPiece_->stop();
    shown_ = exactBytes_.size();
    document()->setUndoRedoEnabled(true);
    setReadOnly(wasReadOnly_);
}

QMenu* TextBox::createContextMenu() {
    QMenu* menu = createStandardContextMenu();
    if (!actions().isEmpty()) {
        menu->addSeparator();
        menu->addActions(actions());
    }
    return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
}

void TextBox::checkChange(int position, int /*removed*/, int added) {
    if (checking_ || added <= 0) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(std::min(position + added, document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const EncodeResult encoded = qStringToText(encoding_, inserted);
    if (encoded.ok) {
        return;
    }
    // Take the refused characters out again, whole (a surrogate pair is one character);
    // keep everything that the encoding can hold.
    QString kept;
    kept.reserve(inserted.size());
    for (qsizetype i = 0; i < inserted.size();) {
        const qsizetype length = (inserted[i].isHighSurrogate() && i + 1 < inserted.size() &&
                                  inserted[i + 1].isLowSurrogate())
                                     ? 2
                                     : 1;
        const QString character = inserted.mid(i, length);
        if (qStringToText(encoding_, character).ok) {
            kept.append(character);
        }
        i += length;
    }
    checking_ = true;
    cursor.insertText(kept);
    checking_ = false;
    QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()),
                       refusalMessage(encoding_, encoded.badCharacter), this);
}

}  // namespace vorlane
