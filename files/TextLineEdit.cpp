/*
 * Converts text to and from bytes in encoding_ and checks each user edit against accepting_. When
 * the edit is refused, it rebuilds the line without the characters that accepting_ cannot hold,
 * keeps the cursor beside the same kept text, and shows a tooltip naming the first refused
 * character.
 */
#include "TextLineEdit.h"

#include <QToolTip>

#include <limits>

#include "QtText.h"

namespace vorlane {

TextLineEdit::TextLineEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    // textEdited fires for user edits and not for setText, so neither setEncodedText nor the
    // rebuild inside checkEdit is checked again.
    connect(this, &QLineEdit::textEdited, this, &TextLineEdit::checkEdit);
}

void TextLineEdit::setEncoding(Encoding encoding, std::optional<Encoding> accepting) {
    encoding_ = encoding;
    accepting_ = accepting.value_or(encoding);
}

Text TextLineEdit::encodedText() const {
    return Text(std::move(qStringToText(encoding_, text()).bytes));
}

void TextLineEdit::setEncodedText(std::string_view bytes) {
    setText(textToQString(encoding_, bytes));
}

void TextLineEdit::checkEdit(const QString& edited) {
    const EncodeResult encoded = qStringToText(accepting_, edited);
    if (encoded.ok) {
        return;
    }
    // Take the refused characters out again, whole (a surrogate pair is one character);
    // the rest and the cursor stay where they were.
    const qsizetype cursor = cursorPosition();
    qsizetype removedBeforeCursor = 0;
    QString kept;
    kept.reserve(edited.size());
    for (qsizetype i = 0; i < edited.size();) {
        const qsizetype length =
            (edited[i].isHighSurrogate() && i + 1 < edited.size() && edited[i + 1].isLowSurrogate())
                ? 2
                : 1;
        const QString character = edited.mid(i, length);
        if (qStringToText(accepting_, character).ok) {
            kept += character;
        } else if (i < cursor) {
            // Only refused units before the cursor move it back: with the cursor at 5 and one
            // refused surrogate pair at 2, the cursor lands at 3.
            removedBeforeCursor += length;
        }
        i += length;
    }
    setText(kept);
    setCursorPosition(static_cast<int>(cursor - removedBeforeCursor));
    QToolTip::showText(mapToGlobal(QPoint(0, height())),
                       refusalMessage(accepting_, encoded.badCharacter), this);
}

}  // namespace vorlane
