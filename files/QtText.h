#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "text/GbkCodec.h"

// Crossings between the program's two byte worlds and Qt's strings: GBK text (file
// contents, pair texts, edit boxes) and path bytes (the file system's own encoding).
namespace vorlane {

QString gbkToQString(std::string_view gbk);
QString pathToQString(std::string_view path);
std::string qStringToPath(const QString& path);
inline QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
GbkEncodeResult qStringToGbk(const QString& text);
// The message shown where a typed character has no GBK form.
QString gbkRefusalMessage(char32_t character);

}  // namespace vorlane
