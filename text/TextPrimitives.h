#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "Text.h"

// The small byte-wise operations every tool shares. Positions are 1-based and count
// bytes; nothing here respects character boundaries unless it says so.
namespace vorlane {

std::size_t textLength(std::string_view text);
Text joinTexts(std::initializer_list<std::string_view> parts);
// 1-based position of the first occurrence of `sought`, or -1. An empty `sought`
// occurs at position 1.
long long findText(std::string_view text, std::string_view sought);
// `count` bytes from the 1-based `start`; fewer when the text ends first; empty when
// `start` lies past the end (or `count` is not positive). A start below 1 counts from 1.
Text textMid(std::string_view text, long long start, long long count);
// The last n bytes; the whole text when it is shorter; empty for n <= 0.
Text textRight(std::string_view text, long long n);
// The pieces between occurrences of `delimiter`. An empty delimiter never splits: the
// whole text is the only piece.
std::vector<Text> splitText(std::string_view text, std::string_view delimiter);
// Without leading and trailing half-width spaces (0x20); other blanks stay.
Text trimSpaces(std::string_view text);
inline bool isLeadByte(unsigned char byte) {
    return byte >= 0x80;
}
// A whole number without a decimal point ("25", "100"); otherwise the fraction with
// trailing zeros dropped, keeping at least four significant fractional digits.
std::string numberToText(double value);
// numberToText(position / maximum * 100) followed by "%".
std::string percentText(long long position, long long maximum);

}  // namespace vorlane
