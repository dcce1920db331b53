#include "QtText.h"

#include <QFile>

namespace vorlane {

QString gbkToQString(std::string_view gbk) {
    const std::u16string units = decodeGbk(gbk);
    return QString(reinterpret_cast<const QChar*>(units.data()),
                   static_cast<qsizetype>(units.size()));
}

QString pathToQString(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string qStringToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

GbkEncodeResult qStringToGbk(const QString& text) {
    return encodeGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size())));
}

QString gbkRefusalMessage(char32_t character) {
    const QString shown =
        character == 0 ? QStringLiteral("空字符") : QString::fromUcs4(&character, 1);
    const QString code =
        QStringLiteral("%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("无法输入“%1”（U+%2）：GBK 编码中没有这个字符，这里只能输入 GBK 字符。")
        .arg(shown, code);
}

}  // namespace vorlane
