/*
 * Keeps the last text that encoded to GBK; each user edit is encoded, and one that fails is rolled
 * back to that text, with a tooltip naming the refused character.
 */
#include "GbkLineEdit.h"

#include <QToolTip>

#include <limits>

#include "QtText.h"

namespace vorlane {

GbkLineEdit::GbkLineEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textEdited, this, &GbkLineEdit::checkEdit);
}

Text GbkLineEdit::gbkText() const {
    return Text(std::move(qStringToGbk(text()).bytes));
}

void GbkLineEdit::setGbkText(std::string_view gbk) {
    lastAccepted_ = gbkToQString(gbk);
    setText(lastAccepted_);
}

void GbkLineEdit::checkEdit(const QString& edited) {
    const GbkEncodeResult encoded = qStringToGbk(edited);
    if (encoded.ok) {
        lastAccepted_ = edited;
        return;
    }
    // Moves the cursor back by as much as the edit lengthened the text: typing two refused
    // characters at position 5 leaves the cursor at 7, which becomes 5.
    const int cursor = cursorPosition() - static_cast<int>(edited.size() - lastAccepted_.size());
    setText(lastAccepted_);
    setCursorPosition(std::max(0, std::min(cursor, static_cast<int>(lastAccepted_.size()))));
    QToolTip::showText(mapToGlobal(QPoint(0, height())), gbkRefusalMessage(encoded.badCharacter),
                       this);
}

}  // namespace vorlane
