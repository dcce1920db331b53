#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Encoding.h"

// The one way text bytes become characters on screen and back, for every encoding the
// program reads. Bytes below 0x80 are themselves; a character of the encoding (as its
// character walk cuts it) is that character; every byte of anything else shows as the
// private-use character U+F700 + byte when it is 0x80 or above, and as itself below.
// A real character in U+F700..U+F7FF is shown by its bytes too, so that the escapes
// stay unambiguous. Encoding reverses all of this exactly: any byte string without a
// NUL survives a trip through an edit box, in any encoding.
namespace vorlane {

std::u16string decodeText(Encoding encoding, std::string_view bytes);

// The text as UTF-8 for a matcher that works on characters: each character of the
// encoding becomes its UTF-8 form (U+F700..U+F7FF too: no escapes here), and every byte of
// anything that is no character becomes 0xFF, which is never part of UTF-8, so that a
// matcher that skips invalid UTF-8 never takes it into a match. Walking both texts side
// by side maps a boundary of one to a boundary of the other: a 0xFF is one byte of the
// input, a UTF-8 sequence one character of the encoding.
std::string utf8ForMatching(Encoding encoding, std::string_view bytes);

// A character for messages: “😀”（U+1F600）; the code alone for one UTF-8 cannot show.
std::string characterName(char32_t character);

// The offset of the first bytes that are no character of the encoding (a byte the walk
// takes alone, or a sequence the encoding's table does not hold), or npos.
std::size_t firstNonCharacter(Encoding encoding, std::string_view bytes);

struct EncodeResult {
    std::string bytes;
    bool ok = true;
    // When !ok (and `bytes` is empty): the first character that has no form and the index
    // of its first UTF-16 unit. A surrogate pair is named by its code point, a surrogate
    // without its partner by itself.
    char32_t badCharacter = 0;
    std::size_t badIndex = 0;
};

// U+0001..U+007F become their byte, U+F780..U+F7FF the raw byte 0x80..0xFF, any other
// character its form in the encoding. Refused: U+0000, unpaired surrogates,
// U+F700..U+F77F (no byte below 0x80 is ever escaped) and characters the encoding has
// no form for (gbk holds only its table; gb18030 and utf-8 hold every other character).
EncodeResult encodeText(Encoding encoding, std::u16string_view characters);
// True when encodeText would accept the characters.
bool canEncode(Encoding encoding, std::u16string_view characters);

// The same text in another encoding: the bytes unchanged when the encodings are the same,
// and between GBK and GB18030 for every character of one or two bytes (GBK is GB18030's
// two-byte part, byte for byte);
// otherwise every character of `from` becomes its form in `to`, and bytes that are no
// character of `from` are carried over as they are. When a character has no form in
// `to`, badIndex counts characters (code points, each escaped byte one) of the text.
EncodeResult convertText(std::string_view bytes, Encoding from, Encoding to);

}  // namespace vorlane
