/*
 * Keeps the bytes given to setGbkText and returns them unchanged while the document is unmodified;
 * once it has been edited, the shown text is encoded again with CR LF breaks. Each insertion is
 * checked as it happens, and characters without a GBK form are taken out at once.
 */
#include "GbkTextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "QtText.h"

namespace vorlane {

namespace {

QString forDisplay(std::string_view gbk) {
    QString shown = gbkToQString(gbk);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

GbkTextBox::GbkTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, &GbkTextBox::checkChange);
}

Text GbkTextBox::gbkText() const {
    if (!document()->isModified()) {
        return Text(exactBytes_);
    }
    QString shown = toPlainText();
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Text(std::move(qStringToGbk(shown).bytes));
}

void GbkTextBox::setGbkText(std::string_view gbk) {
    // Bytes from the first NUL onwards are dropped, so a text that holds a NUL comes back
    // shortened.
    exactBytes_.assign(gbk.substr(0, gbk.find('\0')));
    // checking_ keeps checkChange from judging text this box puts in itself.
    checking_ = true;
    setPlainText(forDisplay(exactBytes_));
    checking_ = false;
    document()->setModified(false);
}

void GbkTextBox::clearText() {
    setGbkText({});
}

void GbkTextBox::checkChange(int position, int /*removed*/, int added) {
    if (checking_ || added <= 0) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // characterCount includes the document's closing paragraph separator, so the selection's end
    // is kept below it.
    cursor.setPosition(std::min(position + added, document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    QString inserted = cursor.selectedText();
    inserted.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const GbkEncodeResult encoded = qStringToGbk(inserted);
    if (encoded.ok) {
        return;
    }
    // Take the refused characters out again; keep everything that GBK can hold.
    QString kept;
    kept.reserve(inserted.size());
    for (QChar c : inserted) {
        if (qStringToGbk(QString(c)).ok) {
            kept.append(c);
        }
    }
    checking_ = true;
    // Replacing the inserted span with only the characters that pass, each tested alone, keeps the
    // rest of a paste that held one refused character.
    cursor.insertText(kept);
    checking_ = false;
    QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()),
                       gbkRefusalMessage(encoded.badCharacter), this);
}

}  // namespace vorlane
