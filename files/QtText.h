#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "text/TextCodec.h"

// Crossings between the program's byte worlds and Qt's strings: text in one of the
// encodings of text/Encoding.h (file contents, pair texts, edit boxes) and path bytes
// (the file system's own encoding).
namespace vorlane {

QString textToQString(Encoding encoding, std::string_view bytes);
inline QString gbkToQString(std::string_view gbk) {
    return textToQString(Encoding::Gbk, gbk);
}
EncodeResult qStringToText(Encoding encoding, const QString& text);
QString pathToQString(std::string_view path);
std::string qStringToPath(const QString& path);
inline QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
// The message shown where a typed character has no form in `encoding`.
QString refusalMessage(Encoding encoding, char32_t character);
// A character by itself and its code, for messages: “😀”（U+1F600）.
QString describeCharacter(char32_t character);

}  // namespace vorlane
