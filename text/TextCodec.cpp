#include "TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "CharacterWalk.h"

namespace vorlane {

namespace {

constexpr char32_t kEscapeBase = 0xF700;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool isEscape(char32_t c) {
    return c >= kEscapeBase && c <= kEscapeBase + 0xFF;
}

// A character that may stand for a multi-byte sequence: escapes and ASCII already have a
// meaning of their own, and anything else would not survive the way back.
bool mayStandForSequence(char32_t c) {
    return c >= 0x80 && c <= 0x10FFFF && !isSurrogate(c) && !isEscape(c);
}

void appendCharacter(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

void appendEscaped(std::u16string& out, const unsigned char* p, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        out.push_back(static_cast<char16_t>(p[k] < 0x80 ? p[k] : kEscapeBase + p[k]));
    }
}

// The C library's converter between one encoding and code points, asked only while a
// table is built.
class Converter {
  public:
    explicit Converter(const char* encoding)
        : toUnicode_(iconv_open("UTF-32LE", encoding)),
          fromUnicode_(iconv_open(encoding, "UTF-32LE")) {}
    ~Converter() {
        if (toUnicode_ != kFailed) {
            iconv_close(toUnicode_);
        }
        if (fromUnicode_ != kFailed) {
            iconv_close(fromUnicode_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    [[nodiscard]] bool usable() const { return toUnicode_ != kFailed && fromUnicode_ != kFailed; }

    // The character `bytes` are when they decode to exactly one character whose form is
    // `bytes` again; 0 otherwise.
    char32_t roundTrip(const unsigned char* bytes, std::size_t length) {
        std::array<char, 4> in{};
        std::copy(bytes, bytes + length, in.begin());
        std::array<char, 16> out{};
        if (!convert(toUnicode_, in.data(), length, out.data(), out.size(), 4)) {
            return 0;
        }
        const char32_t c = static_cast<unsigned char>(out[0]) |
                           static_cast<char32_t>(static_cast<unsigned char>(out[1])) << 8 |
                           static_cast<char32_t>(static_cast<unsigned char>(out[2])) << 16 |
                           static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
        std::array<char, 16> back{};
        if (!convert(fromUnicode_, out.data(), 4, back.data(), back.size(), length) ||
            !std::equal(in.begin(), in.begin() + length, back.begin())) {
            return 0;
        }
        return c;
    }

  private:
    // iconv_open's failure value
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    static inline const auto kFailed = reinterpret_cast<iconv_t>(-1);

    // True when all `inLength` bytes convert to exactly `expected` bytes.
    static bool convert(iconv_t cd, char* in, std::size_t inLength, char* out, std::size_t outSize,
                        std::size_t expected) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = inLength;
        std::size_t outLeft = outSize;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return false;
        }
        return inLeft == 0 && outSize - outLeft == expected;
    }

    iconv_t toUnicode_;
    iconv_t fromUnicode_;
};

std::uint16_t pairIndex(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Two-byte characters, lead 81-FE and trail 40-FE.
struct TwoByteTable {
    // lead << 8 | trail -> character, 0 where the pair is no character
    std::array<char32_t, 65536> decode{};
    // character -> pair, 0 where there is no two-byte form
    std::array<std::uint16_t, 65536> encodeBmp{};
    // the same above U+FFFF (a handful in gb18030), sorted by character
    std::vector<std::pair<char32_t, std::uint16_t>> encodeAbove;

    [[nodiscard]] std::uint16_t pairOf(char32_t c) const {
        if (c < 0x10000) {
            return encodeBmp[c];
        }
        const auto found = std::lower_bound(encodeAbove.begin(), encodeAbove.end(),
                                            std::pair<char32_t, std::uint16_t>(c, 0));
        return found != encodeAbove.end() && found->first == c ? found->second : 0;
    }
};

// Asks the converter about every lead/trail pair once; a pair counts only when it is
// one character whose form is the same two bytes again. Without the converter every
// high byte is escaped, which is still lossless.
std::unique_ptr<TwoByteTable> buildTwoByteTable(const char* encoding) {
    auto table = std::make_unique<TwoByteTable>();
    Converter converter(encoding);
    if (!converter.usable()) {
        return table;
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::array<unsigned char, 2> bytes = {static_cast<unsigned char>(lead),
                                                        static_cast<unsigned char>(trail)};
            const char32_t c = converter.roundTrip(bytes.data(), 2);
            if (!mayStandForSequence(c)) {
                continue;
            }
            const std::uint16_t pair = pairIndex(bytes.data());
            table->decode[pair] = c;
            if (c < 0x10000) {
                table->encodeBmp[c] = pair;
            } else {
                table->encodeAbove.emplace_back(c, pair);
            }
        }
    }
    std::sort(table->encodeAbove.begin(), table->encodeAbove.end());
    return table;
}

const TwoByteTable& gbkTable() {
    static const std::unique_ptr<TwoByteTable> built = buildTwoByteTable("GBK");
    return *built;
}

const TwoByteTable& gb18030TwoByteTable() {
    static const std::unique_ptr<TwoByteTable> built = buildTwoByteTable("GB18030");
    return *built;
}

// gb18030's four-byte codes 81 30 81 30 .. 84 31 A4 39 hold the rest of the BMP in an
// order only the converter knows. Most texts never use them, so this table is built the
// first time one is met.
constexpr std::size_t kFourByteBmpCount = 39420;

struct FourByteTable {
    // code index -> character, 0 where the code is no character
    std::array<char16_t, kFourByteBmpCount> decode{};
    // character -> code index + 1, 0 where there is no such code
    std::array<std::uint16_t, 65536> encode{};
};

// The place of a four-byte code [81-FE][30-39][81-FE][30-39] counted from 81 30 81 30.
std::uint32_t fourByteIndex(const unsigned char* p) {
    return ((p[0] - 0x81U) * 10 + (p[1] - 0x30U)) * 1260 + (p[2] - 0x81U) * 10 + (p[3] - 0x30U);
}

void appendFourByteCode(std::string& out, std::uint32_t index) {
    const auto b4 = static_cast<char>(0x30 + index % 10);
    index /= 10;
    const auto b3 = static_cast<char>(0x81 + index % 126);
    index /= 126;
    const auto b2 = static_cast<char>(0x30 + index % 10);
    const auto b1 = static_cast<char>(0x81 + index / 10);
    out.push_back(b1);
    out.push_back(b2);
    out.push_back(b3);
    out.push_back(b4);
}

std::unique_ptr<FourByteTable> buildFourByteTable() {
    auto table = std::make_unique<FourByteTable>();
    Converter converter("GB18030");
    if (!converter.usable()) {
        return table;
    }
    for (std::uint32_t index = 0; index < kFourByteBmpCount; ++index) {
        std::string code;
        appendFourByteCode(code, index);
        const char32_t c =
            converter.roundTrip(reinterpret_cast<const unsigned char*>(code.data()), 4);
        if (!mayStandForSequence(c) || c >= 0x10000) {
            continue;
        }
        table->decode[index] = static_cast<char16_t>(c);
        table->encode[c] = static_cast<std::uint16_t>(index + 1);
    }
    return table;
}

const FourByteTable& gb18030FourByteTable() {
    static const std::unique_ptr<FourByteTable> built = buildFourByteTable();
    return *built;
}

// Codes 90 30 81 30 .. E3 32 9A 35 are U+10000..U+10FFFF in order.
constexpr std::uint32_t kSupplementaryStart = (0x90 - 0x81) * 10 * 1260;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

void appendPair(std::string& out, std::uint16_t pair) {
    out.push_back(static_cast<char>(pair >> 8));
    out.push_back(static_cast<char>(pair & 0xFF));
}

// Walks the bytes by the encoding's characters; `characterOf(p, length)` names the
// character a multi-byte one is, or 0 when it is none; `sink.character(c)` takes each
// character, `sink.other(p, length)` the bytes of everything else.
template <typename CharacterOf, typename Sink>
void decodeWith(Encoding encoding, std::string_view bytes, CharacterOf characterOf, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(encoding, bytes, at);
        if (length == 1) {
            if (p[at] < 0x80) {
                sink.character(p[at]);
            } else {
                sink.other(p + at, 1);
            }
        } else if (const char32_t c = characterOf(p + at, length); c != 0) {
            sink.character(c);
        } else {
            sink.other(p + at, length);
        }
        at += length;
    }
}

// `formOf(c, out)` appends the form of a character above U+007F outside the escapes, or
// returns false when the encoding has none.
template <typename FormOf>
EncodeResult encodeWith(std::u16string_view characters, FormOf formOf) {
    EncodeResult result;
    result.bytes.reserve(characters.size() * 2);
    for (std::size_t i = 0; i < characters.size();) {
        const char16_t unit = characters[i];
        if (unit != 0 && unit < 0x80) {
            result.bytes.push_back(static_cast<char>(unit));
            ++i;
            continue;
        }
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            result.bytes.push_back(static_cast<char>(unit - kEscapeBase));
            ++i;
            continue;
        }
        char32_t c = unit;
        std::size_t width = 1;
        // A high surrogate names a character only together with a low one after it.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < characters.size() &&
            characters[i + 1] >= 0xDC00 && characters[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((unit - 0xD800U) << 10) + (characters[i + 1] - 0xDC00U);
            width = 2;
        }
        if (c == 0 || isSurrogate(c) || isEscape(c) || !formOf(c, result.bytes)) {
            result.ok = false;
            result.badIndex = i;
            result.badCharacter = c;
            result.bytes.clear();
            return result;
        }
        i += width;
    }
    return result;
}

// Calls decodeWith with the character table of `encoding`. `escapesAreBytes`: a real
// character in the escape range counts as none (so that the screen shows it by its bytes).
template <typename Sink>
void decodeIn(Encoding encoding, std::string_view bytes, bool escapesAreBytes, Sink& sink) {
    switch (encoding) {
        case Encoding::Gbk: {
            const TwoByteTable& table = gbkTable();
            decodeWith(
                encoding, bytes,
                [&table](const unsigned char* p, std::size_t) {
                    return table.decode[pairIndex(p)];
                },
                sink);
            return;
        }
        case Encoding::Gb18030: {
            const TwoByteTable& twoByte = gb18030TwoByteTable();
            const FourByteTable* fourByte = nullptr;
            decodeWith(
                encoding, bytes,
                [&twoByte, &fourByte](const unsigned char* p, std::size_t length) -> char32_t {
                    if (length == 2) {
                        return twoByte.decode[pairIndex(p)];
                    }
                    const std::uint32_t index = fourByteIndex(p);
                    if (index < kFourByteBmpCount) {
                        if (fourByte == nullptr) {
                            fourByte = &gb18030FourByteTable();
                        }
                        return fourByte->decode[index];
                    }
                    if (index < kSupplementaryStart) {
                        return 0;
                    }
                    const char32_t c = 0x10000 + (index - kSupplementaryStart);
                    // A few characters above U+FFFF have a two-byte code, which is
                    // their form; their four-byte code is then not theirs to show.
                    return c <= 0x10FFFF && twoByte.pairOf(c) == 0 ? c : 0;
                },
                sink);
            return;
        }
        case Encoding::Utf8:
            decodeWith(
                encoding, bytes,
                [escapesAreBytes](const unsigned char* p, std::size_t length) -> char32_t {
                    const char32_t c = utf8Character(p, length);
                    return escapesAreBytes && isEscape(c) ? 0 : c;
                },
                sink);
            return;
    }
}

}  // namespace

std::u16string decodeText(Encoding encoding, std::string_view bytes) {
    struct Sink {
        std::u16string out;
        void character(char32_t c) { appendCharacter(out, c); }
        void other(const unsigned char* p, std::size_t length) { appendEscaped(out, p, length); }
    } sink;
    sink.out.reserve(bytes.size());
    decodeIn(encoding, bytes, true, sink);
    return std::move(sink.out);
}

std::string characterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::u16string units;
    if (character >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(character));
    }
    const EncodeResult shown = encodeText(Encoding::Utf8, units);
    return (shown.ok ? "“" + shown.bytes + "”" : std::string()) + "（" + code + "）";
}

std::size_t firstNonCharacter(Encoding encoding, std::string_view bytes) {
    struct Sink {
        const char* start;
        std::size_t found = std::string_view::npos;
        void character(char32_t) {}
        void other(const unsigned char* p, std::size_t) {
            if (found == std::string_view::npos) {
                found = static_cast<std::size_t>(reinterpret_cast<const char*>(p) - start);
            }
        }
    } sink{bytes.data()};
    decodeIn(encoding, bytes, false, sink);
    return sink.found;
}

std::string utf8ForMatching(Encoding encoding, std::string_view bytes) {
    // No character grows by more than half: two bytes become at most three.
    std::string out(bytes.size() + bytes.size() / 2 + 4, '\0');
    struct Sink {
        char* at;
        void character(char32_t c) {
            if (c < 0x80) {
                *at++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *at++ = static_cast<char>(0xC0 | c >> 6);
                *at++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                *at++ = static_cast<char>(0xE0 | c >> 12);
                *at++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                *at++ = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                *at++ = static_cast<char>(0xF0 | c >> 18);
                *at++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
                *at++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                *at++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        void other(const unsigned char*, std::size_t length) {
            for (std::size_t k = 0; k < length; ++k) {
                *at++ = '\xFF';
            }
        }
    } sink{out.data()};
    decodeIn(encoding, bytes, false, sink);
    out.resize(static_cast<std::size_t>(sink.at - out.data()));
    return out;
}

EncodeResult encodeText(Encoding encoding, std::u16string_view characters) {
    switch (encoding) {
        case Encoding::Gbk: {
            const TwoByteTable& table = gbkTable();
            return encodeWith(characters, [&table](char32_t c, std::string& out) {
                const std::uint16_t pair = c < 0x10000 ? table.encodeBmp[c] : 0;
                if (pair == 0) {
                    return false;
                }
                appendPair(out, pair);
                return true;
            });
        }
        case Encoding::Gb18030: {
            const TwoByteTable& twoByte = gb18030TwoByteTable();
            return encodeWith(characters, [&twoByte](char32_t c, std::string& out) {
                if (const std::uint16_t pair = twoByte.pairOf(c); pair != 0) {
                    appendPair(out, pair);
                    return true;
                }
                if (c >= 0x10000) {
                    appendFourByteCode(out, kSupplementaryStart + (c - 0x10000));
                    return true;
                }
                const std::uint16_t place = gb18030FourByteTable().encode[c];
                if (place == 0) {
                    return false;
                }
                appendFourByteCode(out, place - 1U);
                return true;
            });
        }
        case Encoding::Utf8:
            return encodeWith(characters, [](char32_t c, std::string& out) {
                appendUtf8(out, c);
                return true;
            });
    }
    return {};
}

bool canEncode(Encoding encoding, std::u16string_view characters) {
    return encodeText(encoding, characters).ok;
}

EncodeResult convertText(std::string_view bytes, Encoding from, Encoding to) {
    if (from == to) {
        return EncodeResult{std::string(bytes)};
    }
    if (from != Encoding::Utf8 && to != Encoding::Utf8) {
        // GBK is GB18030's one- and two-byte part, byte for byte, whatever the tables say
        // of a code (a user-defined one, or one the two tables map differently): only a
        // four-byte character has to find a GBK form.
        EncodeResult result;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = characterLength(from, bytes, at);
            const std::string_view character = bytes.substr(at, length);
            at += length;
            if (length <= 2) {
                result.bytes += character;
                continue;
            }
            const std::u16string units = decodeText(from, character);
            const EncodeResult converted = encodeText(to, units);
            if (!converted.ok) {
                // Counted as the text's characters: code points, each escaped byte one.
                const std::u16string before = decodeText(from, bytes.substr(0, at - length));
                const auto lows = std::count_if(before.begin(), before.end(), [](char16_t unit) {
                    return unit >= 0xDC00 && unit <= 0xDFFF;
                });
                return EncodeResult{{},
                                    false,
                                    converted.badCharacter,
                                    before.size() - static_cast<std::size_t>(lows)};
            }
            result.bytes += converted.bytes;
        }
        return result;
    }
    const std::u16string characters = decodeText(from, bytes);
    EncodeResult result = encodeText(to, characters);
    if (!result.ok) {
        // Decoding pairs every surrogate, so each low one before the index is the second
        // half of a character already counted.
        result.badIndex -= static_cast<std::size_t>(std::count_if(
            characters.begin(), characters.begin() + static_cast<std::ptrdiff_t>(result.badIndex),
            [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }));
    }
    return result;
}

}  // namespace vorlane
