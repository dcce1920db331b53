#pragma once

#include <string_view>
#include <vector>

#include "Encoding.h"
#include "Text.h"

// The two ways the split page cuts a text down, by the characters of the text's encoding.
// Arguments are taken as the Texts they make: bytes after a NUL are not part of them.
namespace vorlane {

// Every character below 0x80 as its own Text, in order; every other character drops
// whole. In gbk a byte of 0x80 or more drops together with the byte after it, whatever
// that byte is, and a lead byte in the last position drops alone.
std::vector<Text> extractNonChinese(std::string_view source, Encoding encoding = Encoding::Gbk);
// The same characters back to back, without building one Text per byte.
Text extractNonChineseJoined(std::string_view source, Encoding encoding = Encoding::Gbk);

// The bytes before the first occurrence of `delimiter` that starts and ends on character
// boundaries; the whole source when there is none. An empty delimiter never cuts, so it
// gives the whole source.
Text frontOfDelimiter(std::string_view source, std::string_view delimiter,
                      Encoding encoding = Encoding::Gbk);

}  // namespace vorlane
