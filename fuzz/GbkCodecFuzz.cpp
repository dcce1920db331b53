// The display codec: any bytes without a NUL come back unchanged from a trip through
// characters; any characters either encode (and then survive a second trip) or are
// refused at the right index.
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "text/GbkCodec.h"
#include "text/Text.h"

using namespace vorlane;

using fuzz::check;

// Input: options, then bytes. Options bit 0 clear: the bytes are GBK text; set: they are
// UTF-16 units (little-endian pairs) typed into an edit box.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const Text text(bytes);
        const std::u16string characters = decodeGbk(text);
        check(characters.size() <= text.size());
        for (const char16_t unit : characters) {
            check(unit != 0 && (unit < 0xD800 || unit > 0xDFFF));
        }
        const GbkEncodeResult back = encodeGbk(characters);
        check(back.ok && back.bytes == text.bytes());
        check(gbkCanEncode(characters));
        return 0;
    }
    std::u16string characters;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        characters.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    const GbkEncodeResult encoded = encodeGbk(characters);
    check(encoded.ok == gbkCanEncode(characters));
    if (!encoded.ok) {
        check(encoded.bytes.empty() && encoded.badIndex < characters.size());
        const char16_t unit = characters[encoded.badIndex];
        check(encoded.badCharacter == unit ||
              (unit >= 0xD800 && unit <= 0xDBFF && encoded.badCharacter >= 0x10000));
        return 0;
    }
    check(encoded.bytes.find('\0') == std::string::npos);
    const std::u16string again = decodeGbk(encoded.bytes);
    const GbkEncodeResult twice = encodeGbk(again);
    check(twice.ok && twice.bytes == encoded.bytes);
    return 0;
}
