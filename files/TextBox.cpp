#include "TextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "QtText.h"

namespace vorlane {

namespace {

QString forDisplay(Encoding encoding, std::string_view bytes) {
    QString shown = textToQString(encoding, bytes);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::checkChange);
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
    exactBytes_.assign(bytes.substr(0, bytes.find('\0')));
    checking_ = true;
    setPlainText(forDisplay(encoding_, exactBytes_));
    checking_ = false;
    document()->setModified(false);
}

void TextBox::clearText() {
    setEncodedText({});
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
