// The display codecs: any bytes without a NUL come back unchanged from a trip through
// characters, in every encoding; any characters either encode (and then survive a second
// trip) or are refused at the right index.
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "text/Encoding.h"
#include "text/Text.h"
#include "text/TextCodec.h"

using namespace vorlane;

using fuzz::check;

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// No NUL, and every surrogate in a proper pair.
bool wellFormed(const std::u16string& characters) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char16_t unit = characters[i];
        if (unit == 0 || isLowSurrogate(unit)) {
            return false;
        }
        if (isHighSurrogate(unit)) {
            if (i + 1 == characters.size() || !isLowSurrogate(characters[i + 1])) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

}  // namespace

// Input: options, then bytes. Options bit 0 clear: the bytes are text; set: they are
// UTF-16 units (little-endian pairs) typed into an edit box. Bits 1-2 pick the encoding:
// gbk, gb18030, utf-8 (and gbk again).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8,
                                       Encoding::Gbk};
    const Encoding encoding = kEncodings[(data[0] >> 1) & 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const Text text(bytes);
        const std::u16string characters = decodeText(encoding, text);
        check(characters.size() <= text.size());
        check(wellFormed(characters));
        const EncodeResult back = encodeText(encoding, characters);
        check(back.ok && back.bytes == text.bytes());
        check(canEncode(encoding, characters));
        return 0;
    }
    std::u16string characters;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        characters.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    const EncodeResult encoded = encodeText(encoding, characters);
    check(encoded.ok == canEncode(encoding, characters));
    if (!encoded.ok) {
        check(encoded.bytes.empty() && encoded.badIndex < characters.size());
        const char16_t unit = characters[encoded.badIndex];
        check(encoded.badCharacter == unit ||
              (isHighSurrogate(unit) && encoded.badCharacter >= 0x10000));
        // Everything before the refused character has a form.
        check(canEncode(encoding, std::u16string_view(characters).substr(0, encoded.badIndex)));
        return 0;
    }
    check(encoded.bytes.find('\0') == std::string::npos);
    const std::u16string again = decodeText(encoding, encoded.bytes);
    const EncodeResult twice = encodeText(encoding, again);
    check(twice.ok && twice.bytes == encoded.bytes);
    return 0;
}
