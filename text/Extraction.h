#pragma once

#include <string_view>
#include <vector>

#include "Text.h"

// The two ways the split page cuts a text down. Arguments are taken as the Texts they make:
// bytes after a NUL are not part of them.
namespace vorlane {

// Every one-byte character (a byte below 0x80) as its own Text, in order. A byte of 0x80 or
// more drops together with the byte after it, whatever that byte is; a lead byte in the last
// position drops alone.
std::vector<Text> extractNonChinese(std::string_view source);
// The same characters back to back, without building one Text per byte.
Text extractNonChineseJoined(std::string_view source);

// The bytes before the first occurrence of `delimiter` (found byte by byte, so it may start
// inside a two-byte character); the whole source when it does not occur. An empty delimiter
// never cuts, so it gives the whole source.
Text frontOfDelimiter(std::string_view source, std::string_view delimiter);

}  // namespace vorlane
