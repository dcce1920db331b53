#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "Encoding.h"

// What a character is in each of the encodings the program reads: every operation that
// steps by characters or searches (the progressive replace, extraction, the front cut,
// the display codecs) asks here and nowhere else.
//
// The character walk goes from the first byte of a text to its end, one character at a
// time; the positions it stops at are the text's boundaries.
// - gbk: a byte below 0x80 alone; any other byte with the byte after it.
// - gb18030: gbk, plus [81-FE][30-39][81-FE][30-39] as one four-byte character.
// - utf-8: one well-formed UTF-8 sequence is a character; any other byte is one alone.
// A character that the end of the text cuts short falls back to shorter ones: in gbk a
// lone last lead byte is one character; in gb18030 81 30 81 at the end is 81 30 and 81; in
// utf-8 the bytes of a cut sequence are characters of their own.
namespace vorlane {

// The longest character: 2 for gbk, 4 for the others.
std::size_t maxCharacterLength(Encoding encoding);

// The length of the character that starts at `at` (< text.size()).
inline std::size_t characterLength(Encoding encoding, std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    if (p[0] < 0x80) {
        return 1;
    }
    switch (encoding) {
        case Encoding::Gbk:
            return left >= 2 ? 2 : 1;
        case Encoding::Gb18030:
            if (left >= 4 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x30 && p[1] <= 0x39 &&
                p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39) {
                return 4;
            }
            return left >= 2 ? 2 : 1;
        case Encoding::Utf8:
            break;
    }
    // The ranges of the second byte that make a well-formed sequence; the rest are 80-BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        length = 2;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        length = 3;
        low = p[0] == 0xE0 ? 0xA0 : 0x80;
        high = p[0] == 0xED ? 0x9F : 0xBF;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        length = 4;
        low = p[0] == 0xF0 ? 0x90 : 0x80;
        high = p[0] == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    if (left < length || p[1] < low || p[1] > high) {
        return 1;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) {
            return 1;
        }
    }
    return length;
}

// The character a well-formed UTF-8 sequence of 2 to 4 bytes stands for (its length as
// characterLength gives it).
inline char32_t utf8Character(const unsigned char* p, std::size_t length) {
    switch (length) {
        case 2:
            return (p[0] & 0x1FU) << 6 | (p[1] & 0x3FU);
        case 3:
            return (p[0] & 0x0FU) << 12 | (p[1] & 0x3FU) << 6 | (p[2] & 0x3FU);
        default:
            return (p[0] & 0x07U) << 18 | (p[1] & 0x3FU) << 12 | (p[2] & 0x3FU) << 6 |
                   (p[3] & 0x3FU);
    }
}

// True when the position right after `byte` is a boundary in every text: a character
// never goes on past such a byte. Walks may start afresh there.
inline bool endsEveryCharacter(Encoding encoding, unsigned char byte) {
    if (encoding == Encoding::Gb18030) {
        return byte < 0x30 || (byte > 0x39 && byte < 0x80);
    }
    return byte < 0x80;
}

// The first boundary at or after `x` (the text's size when x is at or past it), given a
// boundary `known` <= x. Looks back from x only as far as it must.
std::size_t boundaryAtOrAfter(Encoding encoding, std::string_view text, std::size_t known,
                              std::size_t x);

// The first occurrence of `needle` that starts at or after `from` and no later than
// `lastStart`, and that starts and ends on boundaries of `text`; npos when there is none.
// `known` <= from is a boundary (npos: `from` itself is one). Bytes that match inside a
// character, or across the join of two, are no occurrence.
std::size_t findWhole(Encoding encoding, std::string_view text, std::string_view needle,
                      std::size_t from = 0, std::size_t lastStart = std::string_view::npos,
                      std::size_t known = std::string_view::npos);

// True when putting `replacement` in place of an occurrence of `find` that starts and
// ends on boundaries can never move a boundary outside the replacement, whatever
// surrounds it: its first character cannot join the one before it, and its last
// character is complete whatever follows. Whole characters in any encoding are; a
// stray lead byte, or a sequence cut short, may not be.
//
// `noHalves`: the text the replacement goes into has no half characters (below), so a
// gb18030 replacement that begins with a four-byte character cannot join the character
// before it.
bool keepsBoundaries(Encoding encoding, std::string_view find, std::string_view replacement,
                     bool noHalves = false);

// True when the gb18030 walk of `text` holds a half character: a lead byte and a digit
// standing as a two-byte character (the first half of a four-byte one, cut off), which a
// four-byte character's first half after it would complete. No text a GB18030 encoder
// wrote holds one. Always false in the other encodings.
bool hasHalfCharacters(Encoding encoding, std::string_view text);

// A character (1 to 4 bytes) as one number: its bytes, the first in the lowest byte. No
// byte of a Text is NUL, so characters of different lengths never share a number.
inline std::uint32_t characterKey(const char* bytes, std::size_t length) {
    std::uint32_t key = 0;
    std::memcpy(&key, bytes, length);
    return key;
}
// Each character of `text` as its characterKey.
std::vector<std::uint32_t> charactersOf(Encoding encoding, std::string_view text);

// True when the bytes are strictly valid UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace vorlane
