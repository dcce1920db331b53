/*
 * Converts between encoded bytes and QString through decodeText and encodeText, and between path
 * bytes and QString through QFile's name codec; it also builds the texts that the edit boxes show
 * when they refuse a character.
 */
#include "QtText.h"

#include <QFile>

namespace vorlane {

QString textToQString(Encoding encoding, std::string_view bytes) {
    const std::u16string units = decodeText(encoding, bytes);
    // QChar and char16_t are both 16-bit code units, so the decoded UTF-16 is handed over as
    // QChars unit for unit.
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

EncodeResult qStringToText(Encoding encoding, const QString& text) {
    return encodeText(encoding, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                    static_cast<std::size_t>(text.size())));
}

QString pathToQString(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string qStringToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString describeCharacter(char32_t character) {
    // A NUL has no visible form, so it is named instead of shown.
    const QString shown =
        character == 0 ? QStringLiteral("空字符") : QString::fromUcs4(&character, 1);
    // The hex code is padded to at least four digits and upper-cased: 0x41 gives 0041, and 0x1F600
    // gives 1F600.
    const QString code =
        QStringLiteral("%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("“%1”（U+%2）").arg(shown, code);
}

QString refusalMessage(Encoding encoding, char32_t character) {
    const QString name = utf8(encodingLabel(encoding));
    return QStringLiteral("无法输入%1：%2 编码中没有这个字符，这里只能输入 %2 字符。")
        .arg(describeCharacter(character), name);
}

}  // namespace vorlane
