#include "TextBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

#include "QtText.h"
#include "text/CharacterWalk.h"

namespace vorlane {

namespace {

// A piece is at most this many bytes or this many lines, whichever comes first: some
// tens of milliseconds of decoding and layout on the window thread (a line costs the view
// a few microseconds of its own, whatever its length).
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kPieceLines = 16 * 1024;
// The longest line shown as it is, in UTF-16 units; a longer one is shown cut into
// display lines of this length. The view lays out a line of this length in about a
// millisecond, and a box this wide wraps it anyway.
constexpr int kDisplayLine = 4096;

// The characters the document takes as a line break (CR LF is one).
bool breaksLine(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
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

// Where the piece that starts at `at` ends: right after a line break when there is one
// within a piece's length. A line longer than a piece is cut at the first character
// boundary past the piece's length (the pieces decode to what the whole decodes to: each
// character is decoded by itself), moved on past a CR that begins a line break.
std::size_t pieceEnd(Encoding encoding, std::string_view bytes, std::size_t at) {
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
    if (end != 0) {
        return end;
    }
    end = boundaryAtOrAfter(encoding, bytes, at, limit);
    while (end < bytes.size() && bytes[end - 1] == '\r' && !cutsAfter(bytes, end - 1)) {
        ++end;  // CR CR ... LF: bytes below 0x80, each a character
    }
    return end;
}

}  // namespace

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent),
      nextPiece_(new QTimer(this)),
      showWhole_(new QAction(QStringLiteral("编辑长行"), this)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::checkChange);
    // A zero interval runs once the window's pending events are handled.
    nextPiece_->setInterval(0);
    connect(nextPiece_, &QTimer::timeout, this, &TextBox::showNextPiece);
    showWhole_->setToolTip(QStringLiteral("整行显示长行，以便编辑（很长的行要等几秒）"));
    connect(showWhole_, &QAction::triggered, this, &TextBox::showLinesWhole);
}

Text TextBox::encodedText() const {
    if (!document()->isModified()) {
        return Text(exactBytes_);
    }
    // The raw text: the plain-text form would turn a no-break space into a space and a
    // line separator (U+2028) into a line break.
    QString shown = withoutCuts(document()->toRawText(), 0);
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Text(std::move(qStringToText(encoding_, shown).bytes));
}

QString TextBox::withoutCuts(QString shown, int from) const {
    const int to = from + static_cast<int>(shown.size());
    auto cut = std::upper_bound(cuts_.begin(), cuts_.end(), to);
    while (cut != cuts_.begin() && *(cut - 1) >= from) {
        --cut;
        const qsizetype at = *cut - from;
        if (at < shown.size() &&
            (shown[at] == QLatin1Char('\n') || shown[at] == QChar::ParagraphSeparator)) {
            shown.remove(at, 1);
        }
    }
    return shown;
}

QString TextBox::forDisplay(std::string_view bytes, int position) {
    QString shown = textToQString(shownEncoding_, bytes);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Count where the cuts land: a CR LF left over (from CR CR LF) is one break, and a
    // surrogate pair stays whole.
    QString cut;
    bool cutAny = false;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (breaksLine(c)) {
            lineLength_ = 0;
            if (!(c == QLatin1Char('\n') && i > 0 && shown[i - 1] == QLatin1Char('\r'))) {
                ++position;
            }
            continue;
        }
        if (lineLength_ >= kDisplayLine && !c.isLowSurrogate()) {
            if (!cutAny) {
                cut.reserve(shown.size() + shown.size() / kDisplayLine + 1);
                cutAny = true;
            }
            cut.append(QStringView(shown).mid(copied, i - copied));
            cut.append(QLatin1Char('\n'));
            copied = i;
            cuts_.push_back(position);
            ++position;
            lineLength_ = 0;
        }
        ++lineLength_;
        ++position;
    }
    if (!cutAny) {
        return shown;
    }
    cut.append(QStringView(shown).mid(copied));
    return cut;
}

void TextBox::setEncodedText(std::string_view bytes) {
    if (loading()) {
        nextPiece_->stop();
    }
    if (!loading() && !showsLongLinesCut()) {
        ownerReadOnly_ = isReadOnly();
    }
    exactBytes_.assign(bytes.substr(0, bytes.find('\0')));
    shownEncoding_ = encoding_;
    cuts_.clear();
    lineLength_ = 0;
    shown_ = pieceEnd(shownEncoding_, exactBytes_, 0);
    checking_ = true;
    setPlainText(forDisplay(std::string_view(exactBytes_).substr(0, shown_), 0));
    checking_ = false;
    document()->setModified(false);
    // Nothing to undo until the whole text is shown.
    document()->setUndoRedoEnabled(!loading());
    holdEdits();
    if (!loading()) {
        emit loaded();
        return;
    }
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
    const std::size_t end = pieceEnd(shownEncoding_, exactBytes_, shown_);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    checking_ = true;
    cursor.insertText(
        forDisplay(std::string_view(exactBytes_).substr(shown_, end - shown_), cursor.position()));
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
    holdEdits();
}

void TextBox::holdEdits() {
    setReadOnly(ownerReadOnly_ || loading() || showsLongLinesCut());
}

void TextBox::showLinesWhole() {
    if (!showsLongLinesCut()) {
        return;
    }
    // An edit made meanwhile (by the program: the box takes none from the user) is kept.
    if (document()->isModified()) {
        exactBytes_ = std::string(encodedText().view());
    }
    const bool wasLoading = loading();
    nextPiece_->stop();
    shown_ = exactBytes_.size();
    cuts_.clear();
    checking_ = true;
    QString shown = textToQString(shownEncoding_, exactBytes_);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    checking_ = false;
    document()->setModified(false);
    document()->setUndoRedoEnabled(true);
    holdEdits();
    if (wasLoading) {
        emit loaded();
    }
}

QMenu* TextBox::createContextMenu() {
    QMenu* menu = createStandardContextMenu();
    if (showsLongLinesCut()) {
        menu->addSeparator();
        menu->addAction(showWhole_);
    }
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

void TextBox::keyPressEvent(QKeyEvent* event) {
    const bool edits = event == QKeySequence::Paste || event == QKeySequence::Cut ||
                       event == QKeySequence::Undo || event == QKeySequence::Redo ||
                       event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                       event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       (!event->text().isEmpty() && event->text()[0].isPrint());
    if (edits && showsLongLinesCut() && !ownerReadOnly_) {
        QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()),
                           QStringLiteral("这段文字有很长的行，分段显示，不能直接编辑。"
                                          "要编辑，请在右键菜单中选“编辑长行”。"),
                           this);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* TextBox::createMimeDataFromSelection() const {
    if (!showsLongLinesCut()) {
        return QPlainTextEdit::createMimeDataFromSelection();
    }
    const QTextCursor cursor = textCursor();
    QString selected = cursor.selectedText();
    selected = withoutCuts(std::move(selected), cursor.selectionStart());
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    auto* data = new QMimeData;
    data->setText(selected);
    return data;
}

void TextBox::checkChange(int position, int removed, int added) {
    // The box shows its own text with checking_ set; a change made any other way moves
    // the display cuts after it, and takes those it removed.
    if (!checking_ && !cuts_.empty() && removed + added > 0) {
        const auto first = std::lower_bound(cuts_.begin(), cuts_.end(), position);
        const auto after = std::lower_bound(first, cuts_.end(), position + removed);
        for (auto cut = after; cut != cuts_.end(); ++cut) {
            *cut += added - removed;
        }
        cuts_.erase(first, after);
    }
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
    // Taking the refused characters out moves the display cuts after them.
    const int moved = static_cast<int>(kept.size() - inserted.size());
    for (int& cut : cuts_) {
        if (cut >= position + added) {
            cut += moved;
        }
    }
    checking_ = true;
    cursor.insertText(kept);
    checking_ = false;
    QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()),
                       refusalMessage(encoding_, encoded.badCharacter), this);
}

}  // namespace vorlane
