#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

enum class Encoding : unsigned char { Gbk, Gb18030, Utf8 };

// "gbk", "gb18030", "utf-8".
std::string_view encodingName(Encoding encoding);
// "GBK", "GB18030", "UTF-8", for messages.
std::string_view encodingLabel(Encoding encoding);
// Accepts those names in any letter case, and "utf8".
std::optional<Encoding> encodingFromName(std::string_view name);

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

// How a file is taken when its encoding is not given.
struct Detection {
    Encoding encoding = Encoding::Gbk;
    std::size_t bomLength = 0;  // a UTF-8 byte-order mark: kept in the output, never searched
    bool refused = false;       // a UTF-16 or UTF-32 file: no encoding of ours
    std::string problem;        // why it was refused (Chinese, for messages)
    // detectEncodingQuickly only: gbk stands for gbk or gb18030, whether a four-byte
    // character occurs not looked at.
    bool fourByteUnknown = false;
};

// A UTF-8 BOM gives utf-8; otherwise strictly valid UTF-8 holding at least one
// multi-byte sequence is utf-8 — unless it is short (under 4 KiB), also well-formed GBK,
// and its UTF-8 reading is implausible (a code point such text never holds, or bare
// accented Latin, Greek or Cyrillic letters where the GBK reading is all common Chinese):
// then gbk; otherwise gb18030 when a four-byte character occurs; otherwise gbk. A text
// given in pieces (EncodingSniffer) is not judged so. `rawStart` is the file's first bytes before
// any cut at a NUL (a UTF-32 big-endian mark starts with NULs); empty means `bytes` is the whole
// file.
Detection detectEncoding(std::string_view bytes, std::string_view rawStart = {});
// The same without the walk that tells gb18030 from gbk: a text that is not UTF-8 is gbk
// with fourByteUnknown set, for a caller that walks the text itself anyway.
Detection detectEncodingQuickly(std::string_view bytes, std::string_view rawStart = {});

// The same detection over a text given in pieces, for files read a piece at a time.
// Every piece but the last must end right after a byte that ends every character in all
// three encodings (endsEveryCharacter for gb18030: below 0x30, or 0x3A to 0x7F), so that
// each piece can be looked at alone.
class EncodingSniffer {
  public:
    // `fourByte`: false leaves out the walk for GB18030's four-byte characters.
    explicit EncodingSniffer(std::string_view rawStart, bool fourByte = true);
    // `last`: no piece follows (saves a walk that can no longer change the answer).
    void feed(std::string_view piece, bool last = false);
    // True when no later piece can change the answer.
    bool settled() const;
    Detection result() const;

  private:
    std::string rawStart_;
    bool first_ = true;
    bool bom_ = false;
    bool multiByte_ = false;
    bool validUtf8_ = true;
    bool fourByte_ = false;
    bool lookForFourByte_ = true;
};

// The detection when `forced` is empty, otherwise the forced encoding (a UTF-8 BOM is
// still kept out of the search when the forced encoding is utf-8; a UTF-16 or UTF-32
// mark is still refused).
Detection takeEncoding(std::string_view bytes, std::string_view rawStart,
                       std::optional<Encoding> forced);
// The same from a detection already made.
Detection takeEncoding(Detection detected, std::optional<Encoding> forced);

}  // namespace vorlane
