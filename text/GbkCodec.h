#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one way GBK bytes become characters on screen and back. Bytes below 0x80 are
// themselves; a lead/trail pair that is a real GBK character is that character; every
// other byte b shows as the private-use character U+F700 + b. Encoding reverses this
// exactly, so any byte string survives a trip through an edit box.
namespace vorlane {

std::u16string decodeGbk(std::string_view bytes);

struct GbkEncodeResult {
    std::string bytes;
    bool ok = true;
    // When !ok: the first character GBK cannot hold and its index in the input.
    char32_t badCharacter = 0;
    std::size_t badIndex = 0;
};

GbkEncodeResult encodeGbk(std::u16string_view characters);
// True when every character of the input has a GBK form.
bool gbkCanEncode(std::u16string_view characters);

}  // namespace vorlane
