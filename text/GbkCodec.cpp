#include "GbkCodec.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>

namespace vorlane {

namespace {

constexpr char16_t kEscapeBase = 0xF700;

struct Tables {
    // pair (lead << 8 | trail) -> UTF-16 unit, 0 where the pair is not one character
    std::array<char16_t, 65536> decode{};
    // UTF-16 unit -> pair, 0 where GBK has no two-byte form
    std::array<std::uint16_t, 65536> encode{};
};

// Asks the C library's GBK converter about every lead/trail pair once; a pair counts
// only when it decodes to a single character that encodes back to the same two bytes.
std::unique_ptr<Tables> buildTables() {
    auto tables = std::make_unique<Tables>();
    iconv_t toUnicode = iconv_open("UTF-16LE", "GBK");
    iconv_t toGbk = iconv_open("GBK", "UTF-16LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) || toGbk == reinterpret_cast<iconv_t>(-1)) {
        return tables;  // no converter: every high byte is escaped, still lossless
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            std::size_t inLeft = 2;
            std::size_t outLeft = sizeof out;
            iconv(toUnicode, nullptr, nullptr, nullptr, nullptr);
            if (iconv(toUnicode, &inPtr, &inLeft, &outPtr, &outLeft) ==
                    static_cast<std::size_t>(-1) ||
                inLeft != 0 || sizeof out - outLeft != 2) {
                continue;
            }
            const auto unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    (static_cast<unsigned char>(out[1]) << 8));
            if (unit < 0x80 || (unit >= kEscapeBase && unit <= kEscapeBase + 0xFF) ||
                (unit >= 0xD800 && unit <= 0xDFFF)) {
                continue;
            }
            char back[8];
            char* backIn = out;
            char* backOut = back;
            std::size_t backInLeft = 2;
            std::size_t backOutLeft = sizeof back;
            iconv(toGbk, nullptr, nullptr, nullptr, nullptr);
            if (iconv(toGbk, &backIn, &backInLeft, &backOut, &backOutLeft) ==
                    static_cast<std::size_t>(-1) ||
                sizeof back - backOutLeft != 2 || back[0] != in[0] || back[1] != in[1]) {
                continue;
            }
            const auto pair = static_cast<std::uint16_t>(lead << 8 | trail);
            tables->decode[pair] = unit;
            tables->encode[unit] = pair;
        }
    }
    iconv_close(toUnicode);
    iconv_close(toGbk);
    return tables;
}

const Tables& tables() {
    static const std::unique_ptr<Tables> built = buildTables();
    return *built;
}

}  // namespace

std::u16string decodeGbk(std::string_view bytes) {
    const Tables& t = tables();
    std::u16string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            continue;
        }
        if (i + 1 < n) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t unit = t.decode[byte << 8 | trail];
            if (unit != 0) {
                out.push_back(unit);
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char16_t>(kEscapeBase + byte));
    }
    return out;
}

GbkEncodeResult encodeGbk(std::u16string_view characters) {
    const Tables& t = tables();
    GbkEncodeResult result;
    result.bytes.reserve(characters.size() * 2);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char16_t unit = characters[i];
        if (unit != 0 && unit < 0x80) {
            result.bytes.push_back(static_cast<char>(unit));
            continue;
        }
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            result.bytes.push_back(static_cast<char>(unit - kEscapeBase));
            continue;
        }
        const std::uint16_t pair = t.encode[unit];
        if (pair != 0) {
            result.bytes.push_back(static_cast<char>(pair >> 8));
            result.bytes.push_back(static_cast<char>(pair & 0xFF));
            continue;
        }
        result.ok = false;
        result.badIndex = i;
        result.badCharacter = unit;
        // A high surrogate names a character only together with a low one after it.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < characters.size() &&
            characters[i + 1] >= 0xDC00 && characters[i + 1] <= 0xDFFF) {
            const char16_t low = characters[i + 1];
            result.badCharacter = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        result.bytes.clear();
        return result;
    }
    return result;
}

bool gbkCanEncode(std::u16string_view characters) {
    return encodeGbk(characters).ok;
}

}  // namespace vorlane
