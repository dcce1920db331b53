/*
 * Tests decoding bytes to UTF-16 and encoding back, for GBK, GB18030 and UTF-8. Bytes that form no
 * character decode to one escape code unit each, U+F700 plus the byte, and must encode back to the
 * same bytes, so any byte string without a NUL round-trips. Encoding refuses characters that the
 * target cannot hold and reports their index and value. convertText chains the two steps, and it
 * is expected to pass undecodable bytes through unchanged. The helpers build the expected escapes,
 * surrogate pairs and GB18030 four-byte codes by hand.
 */
#include "text/CharacterWalk.h"
#include "text/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

using namespace vorlane;

namespace {

// Each round-trip test runs over all three encodings in this order.
const Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};

// A byte below 0x80 stands for itself, and any other byte becomes U+F700 plus the byte, so 0xD6
// escapes to U+F7D6. This matches the escapes the codec produces for bytes that form no character.
std::u16string escapes(std::string_view bytes) {
    std::u16string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(static_cast<char16_t>(b < 0x80 ? b : 0xF700 + b));
    }
    return out;
}

// For example, U+20000 gives 0x10000 after the offset: its top ten bits, 0x40, give 0xD840 and its
// low ten bits, 0, give 0xDC00.
std::u16string utf16(char32_t c) {
    if (c < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(c));
    }
    return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
            static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

// The four-byte gb18030 code of a character above U+FFFF, worked out by hand.
std::string gb18030Linear(char32_t c) {
    // Mixed-radix digits of 10, 126 and 10. U+10000 gives v = 0, which is bytes 90 30 81 30.
    // U+10FFFF gives v = 1048575, with digits 5, then 25, then 2, then 83, which is bytes E3 32 9A
    // 35; both match the table rows below.
    std::uint32_t v = c - 0x10000;
    const auto b4 = static_cast<char>(0x30 + v % 10);
    v /= 10;
    const auto b3 = static_cast<char>(0x81 + v % 126);
    v /= 126;
    const auto b2 = static_cast<char>(0x30 + v % 10);
    const auto b1 = static_cast<char>(0x90 + v / 10);
    return {b1, b2, b3, b4};
}

}  // namespace

TEST(TextCodecTest, CharactersOfEachEncodingDecodeAndEncode) {
    struct Row {
        Encoding encoding;
        std::string bytes;
        std::u16string characters;
    };
    const Row rows[] = {
        {Encoding::Gbk, "\xD6\xD0", u"中"},
        {Encoding::Gb18030, "\xD6\xD0", u"中"},
        {Encoding::Utf8, "\xE4\xB8\xAD", u"中"},
        {Encoding::Gbk, "a\xB5\xC4\xB5\xD8 b", u"a的地 b"},
        {Encoding::Gb18030, "\x95\x32\x82\x36", u"𠀀"},
        {Encoding::Utf8, "\xF0\xA0\x80\x80", u"𠀀"},
        {Encoding::Gb18030, "\x94\x39\xFC\x36", u"😀"},
        {Encoding::Utf8, "\xF0\x9F\x98\x80", u"😀"},
        // gb18030 has two-byte codes glibc's GBK lacks
        {Encoding::Gb18030, "\xA2\xE3", u"€"},
        {Encoding::Gb18030, "\xA8\xBC", u"ḿ"},
        {Encoding::Utf8, "\xE2\x82\xAC", u"€"},
        // the two ends of gb18030's four-byte codes for the rest of the BMP
        {Encoding::Gb18030, "\x81\x30\x81\x30", utf16(0x80)},
        {Encoding::Gb18030, "\x84\x31\xA4\x39", utf16(0xFFFF)},
        // and of its codes above U+FFFF
        {Encoding::Gb18030, "\x90\x30\x81\x30", u"\U00010000"},
        {Encoding::Gb18030, "\xE3\x32\x9A\x35", u"\U0010FFFF"},
        // glibc gives this two-byte code a character above U+FFFF
        {Encoding::Gb18030, "\xFE\x51", u"\U00020087"},
        {Encoding::Utf8, "\xC2\x80\xDF\xBF\xEF\xBF\xBF", u"\u0080\u07FF\uFFFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(encodingName(row.encoding)) + " " + row.bytes);
        // Each row must decode to its characters and encode back to the very same bytes.
        EXPECT_EQ(decodeText(row.encoding, row.bytes), row.characters);
        const EncodeResult back = encodeText(row.encoding, row.characters);
        EXPECT_TRUE(back.ok);
        EXPECT_EQ(back.bytes, row.bytes);
    }
}

// In every row below, encoding must rebuild the original bytes from the escapes, so no information
// is lost.
TEST(TextCodecTest, BytesThatAreNoCharacterShowAsEscapes) {
    struct Row {
        Encoding encoding;
        std::string bytes;
        std::u16string characters;
    };
    const Row rows[] = {
        // a pair that is no character escapes both its bytes; a trail below 0x80 is itself
        {Encoding::Gbk, "\x81\x30", std::u16string{char16_t(0xF781), u'0'}},
        {Encoding::Gbk, "\xA2\xE3", escapes("\xA2\xE3")},  // € only in gb18030
        {Encoding::Gbk, "\x80\x80\xD6", escapes("\x80\x80\xD6")},
        // a byte that leads no character still takes the next one with it
        {Encoding::Gbk, "\xFF\xD6\xD0", escapes("\xFF\xD6\xD0")},
        {Encoding::Gb18030, "\x81\x30\x81", escapes("\x81\x30\x81")},
        // between the BMP codes and those above U+FFFF, and past U+10FFFF
        {Encoding::Gb18030, "\x84\x31\xA5\x30", escapes("\x84\x31\xA5\x30")},
        {Encoding::Gb18030, "\x8F\x39\xFE\x39", escapes("\x8F\x39\xFE\x39")},
        {Encoding::Gb18030, "\xE3\x32\x9A\x36", escapes("\xE3\x32\x9A\x36")},
        {Encoding::Gb18030, "\xFE\x39\xFE\x39", escapes("\xFE\x39\xFE\x39")},
        // U+20087 is FE 51; its four-byte code is not a second way to write it
        {Encoding::Gb18030, gb18030Linear(0x20087), escapes(gb18030Linear(0x20087))},
        // a BMP code glibc gives no character
        {Encoding::Gb18030, "\x84\x31\x82\x36", escapes("\x84\x31\x82\x36")},
        // real characters among the escapes are shown by their bytes
        {Encoding::Utf8, "\xEF\x9E\x80", escapes("\xEF\x9E\x80")},
        {Encoding::Utf8, "\xEF\x9F\xBF", escapes("\xEF\x9F\xBF")},
        {Encoding::Utf8, "\xEF\x9C\x80", escapes("\xEF\x9C\x80")},
        {Encoding::Utf8, "\xE4\xB8", escapes("\xE4\xB8")},
        {Encoding::Utf8, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80",
         escapes("\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80")},
        {Encoding::Utf8, "\xB8\xE4\xB8\xAD", escapes("\xB8") + u"中"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(encodingName(row.encoding)) + " " + row.bytes);
        EXPECT_EQ(decodeText(row.encoding, row.bytes), row.characters);
        const EncodeResult back = encodeText(row.encoding, row.characters);
        EXPECT_TRUE(back.ok);
        EXPECT_EQ(back.bytes, row.bytes);
    }
}

TEST(TextCodecTest, EveryNonNulByteStringSurvivesTheRoundTrip) {
    std::mt19937 random(20260311);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<int> high(0x80, 0xFF);
    std::uniform_int_distribution<int> digit(0x30, 0x39);
    std::uniform_int_distribution<int> pick(0, 3);
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(std::string(encodingName(encoding)));
        for (int round = 0; round < 20000; ++round) {
            std::string bytes(length(random), ' ');
            for (char& b : bytes) {
                // The round number picks the byte mix: any non-NUL byte, only high bytes, or high
                // bytes with a quarter of digits, so GB18030 four-byte shapes appear often.
                switch (round % 3) {
                    case 0:
                        b = static_cast<char>(anyByte(random));
                        break;
                    case 1:
                        b = static_cast<char>(high(random));
                        break;
                    default:  // lead bytes and digits: gb18030's four-byte codes
                        b = static_cast<char>(pick(random) == 0 ? digit(random) : high(random));
                        break;
                }
            }
            const std::u16string characters = decodeText(encoding, bytes);
            // Each character or escape uses at least one byte, so the UTF-16 text is never longer
            // than its bytes.
            ASSERT_LE(characters.size(), bytes.size());
            const EncodeResult back = encodeText(encoding, characters);
            ASSERT_TRUE(back.ok);
            ASSERT_EQ(back.bytes, bytes);
        }
    }
}

TEST(TextCodecTest, EveryTwoAndFourByteCodeSurvivesTheRoundTrip) {
    std::string everyPair;
    // Trail byte 0 is left out, so every pair from a lead of 0x80 or more with a non-NUL trail is
    // tried in one string.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            everyPair += static_cast<char>(lead);
            everyPair += static_cast<char>(trail);
        }
    }
    for (const Encoding encoding : kEncodings) {
        EXPECT_EQ(encodeText(encoding, decodeText(encoding, everyPair)).bytes, everyPair)
            << encodingName(encoding);
    }
    // Each four-byte code is one character or four escapes, and the characters differ.
    std::string everyCode;
    // The ranges 81–FE, 30–39, 81–FE and 30–39 cover every four-byte GB18030 code shape, 1,587,600
    // codes in all.
    for (int b1 = 0x81; b1 <= 0xFE; ++b1) {
        for (int b2 = 0x30; b2 <= 0x39; ++b2) {
            for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
                for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                    const char code[] = {static_cast<char>(b1), static_cast<char>(b2),
                                         static_cast<char>(b3), static_cast<char>(b4)};
                    const std::u16string shown = decodeText(Encoding::Gb18030, {code, 4});
                    const bool escaped = shown == escapes({code, 4});
                    // One code unit, or a high surrogate followed by a low one, counts as a single
                    // decoded character.
                    const bool oneCharacter =
                        shown.size() == 1 || (shown.size() == 2 && shown[0] >= 0xD800 &&
                                              shown[0] <= 0xDBFF && shown[1] >= 0xDC00);
                    // A single character in the escape range would be confused with an escaped
                    // byte, so a code that is not escaped must decode to something else.
                    ASSERT_TRUE(escaped ||
                                (oneCharacter && (shown[0] < 0xF700 || shown[0] > 0xF7FF)))
                        << std::hex << b1 << b2 << b3 << b4;
                    everyCode.append(code, 4);
                }
            }
        }
    }
    EXPECT_EQ(encodeText(Encoding::Gb18030, decodeText(Encoding::Gb18030, everyCode)).bytes,
              everyCode);
}

TEST(TextCodecTest, Gb18030AndUtf8HoldEveryCharacter) {
    // Surrogates are not characters, and U+F700–U+F7FF decode as escapes, so neither can
    // round-trip as a character.
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF700 && c <= 0xF7FF)) {
            continue;
        }
        const std::u16string one = utf16(c);
        for (const Encoding encoding : {Encoding::Gb18030, Encoding::Utf8}) {
            const EncodeResult encoded = encodeText(encoding, one);
            // glibc's gb18030 has no code for a few private-use characters
            if (!encoded.ok && encoding == Encoding::Gb18030 && c >= 0xE000 && c <= 0xF8FF) {
                continue;
            }
            ASSERT_TRUE(encoded.ok)
                << encodingName(encoding) << std::hex << " U+" << static_cast<unsigned>(c);
            // characterLength from position 0 must span the whole encoding, so the walker agrees
            // with the codec on character boundaries.
            ASSERT_EQ(characterLength(encoding, encoded.bytes, 0), encoded.bytes.size());
            ASSERT_EQ(decodeText(encoding, encoded.bytes), one)
                << encodingName(encoding) << std::hex << " U+" << static_cast<unsigned>(c);
        }
    }
}

TEST(TextCodecTest, AUtf8FileHoldingTheEscapeCharactersKeepsItsBytes) {
    // U+F780, U+F7FF and U+F700 written by another program are shown by their bytes.
    const std::string file = "a\xEF\x9E\x80\xEF\x9F\xBF\xEF\x9C\x80z";
    const std::u16string shown = decodeText(Encoding::Utf8, file);
    // The three UTF-8 characters decode to nine byte escapes rather than to themselves, so
    // encoding writes the original bytes back.
    EXPECT_EQ(shown, u"a" + escapes("\xEF\x9E\x80\xEF\x9F\xBF\xEF\x9C\x80") + u"z");
    const EncodeResult back = encodeText(Encoding::Utf8, shown);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, file);
}

TEST(TextCodecTest, CharactersWithoutAFormAreRefused) {
    struct Row {
        Encoding encoding;
        std::u16string input;
        std::size_t index;
        char32_t character;
    };
    // U+F741 is the escape form of byte 0x41, which a real decode never produces. Any encoding
    // refuses it, as it refuses NUL.
    const std::u16string escapeOfA(1, char16_t(0xF741));  // escape of a byte below 0x80
    const std::u16string nul(1, char16_t(0));
    const Row rows[] = {
        {Encoding::Gbk, u"ab😀", 2, U'😀'},
        {Encoding::Gbk, u"x€", 1, U'€'},
        {Encoding::Gbk, u"中𠀀", 1, U'𠀀'},
        {Encoding::Gbk, u"한", 0, U'한'},
        {Encoding::Gbk, escapeOfA, 0, 0xF741},
        {Encoding::Gb18030, u"中𠀀" + escapeOfA, 3, 0xF741},
        {Encoding::Utf8, u"😀" + std::u16string(1, char16_t(0xF700)), 2, 0xF700},
        {Encoding::Gb18030, u"a" + nul, 1, 0},
        {Encoding::Utf8, nul, 0, 0},
        // unpaired surrogates name themselves, not mixed with their neighbour
        {Encoding::Utf8, u"a" + std::u16string{char16_t(0xD800), u'\xCD96'}, 1, 0xD800},
        {Encoding::Gb18030, std::u16string{char16_t(0xD83D), u'x'}, 0, 0xD83D},
        {Encoding::Gb18030, u"😀" + std::u16string(1, char16_t(0xDE00)), 2, 0xDE00},
        {Encoding::Utf8, std::u16string(1, char16_t(0xDE00)) + u"😀", 0, 0xDE00},
    };
    for (const Row& row : rows) {
        // The row's position within the array identifies a failing row.
        SCOPED_TRACE(std::string(encodingName(row.encoding)) + " row " +
                     std::to_string(&row - rows));
        const EncodeResult result = encodeText(row.encoding, row.input);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.badIndex, row.index);
        EXPECT_EQ(result.badCharacter, row.character);
        EXPECT_TRUE(result.bytes.empty());
        // canEncode must agree with encodeText, refusing exactly the inputs that encoding refuses.
        EXPECT_FALSE(canEncode(row.encoding, row.input));
    }
    EXPECT_TRUE(canEncode(Encoding::Gbk, u"简体中文 ＡＢＣ ￥"));
    EXPECT_TRUE(canEncode(Encoding::Utf8, u"😀한€"));
    EXPECT_TRUE(canEncode(Encoding::Gb18030, u"😀한€"));
}

TEST(TextCodecTest, ConvertCarriesTextBetweenEncodings) {
    const std::string gbk = "\xB5\xC4\xB5\xD8\xD6\xD0\xCE\xC4\xA3\xAC";  // 的地中文，
    const std::string gb18030 = gbk + "\x95\x32\x82\x36";                // ...𠀀
    const std::string utf8 = "\xE7\x9A\x84\xE5\x9C\xB0\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x8C";
    const std::string utf8Wide = utf8 + "\xF0\xA0\x80\x80";
    struct Row {
        Encoding from;
        Encoding to;
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {Encoding::Gbk, Encoding::Gb18030, gbk, gbk},
        {Encoding::Gbk, Encoding::Utf8, gbk, utf8},
        {Encoding::Gb18030, Encoding::Gbk, gbk, gbk},
        {Encoding::Gb18030, Encoding::Utf8, gb18030, utf8Wide},
        {Encoding::Utf8, Encoding::Gbk, utf8, gbk},
        {Encoding::Utf8, Encoding::Gb18030, utf8Wide, gb18030},
        // bytes that are no character travel as they are
        {Encoding::Gbk, Encoding::Utf8, "a\xFF\xFE\xD6\xD0", "a\xFF\xFE\xE4\xB8\xAD"},
        {Encoding::Utf8, Encoding::Gb18030, "\xE4\xB8\xE4\xB8\xAD", "\xE4\xB8\xD6\xD0"},
        // the same encoding: nothing is touched, not even what it could not hold
        {Encoding::Gbk, Encoding::Gbk, "\x80\x95\x32\x82\x36", "\x80\x95\x32\x82\x36"},
        {Encoding::Utf8, Encoding::Utf8, utf8Wide + "\xC0", utf8Wide + "\xC0"},
        // GBK is GB18030's two-byte part byte for byte, codes the tables differ on too:
        // € (A2 E3), a user-defined code (D7 FA)
        {Encoding::Gb18030, Encoding::Gbk, "\xA2\xE3\xD7\xFA", "\xA2\xE3\xD7\xFA"},
        {Encoding::Gbk, Encoding::Gb18030, "\xA2\xE3\xD7\xFA", "\xA2\xE3\xD7\xFA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(encodingName(row.from)) + " -> " +
                     std::string(encodingName(row.to)) + " " + row.in);
        // convertText returns its result as an EncodeResult, so success and the bytes are checked
        // as for encodeText.
        const EncodeResult converted = convertText(row.in, row.from, row.to);
        EXPECT_TRUE(converted.ok);
        EXPECT_EQ(converted.bytes, row.out);
    }
}

TEST(TextCodecTest, ConvertNamesTheCharacterTheTargetCannotHold) {
    struct Row {
        Encoding from;
        Encoding to;
        std::string in;
        std::size_t index;  // in characters of the text
        char32_t character;
    };
    // In the last row, each four-byte UTF-8 character takes one index, as does the escaped byte
    // FF. The NUL therefore sits at index 3 and is refused, with character 0.
    const Row rows[] = {
        {Encoding::Utf8, Encoding::Gbk, "ab\xE4\xB8\xAD\xF0\x9F\x98\x80", 3, U'😀'},
        {Encoding::Gb18030, Encoding::Gbk, "\xFF\x41\xD6\xD0\x95\x32\x82\x36", 3, U'𠀀'},
        // characters above U+FFFF and escaped bytes count one each
        {Encoding::Utf8, Encoding::Gb18030,
         std::string("\xF0\xA0\x80\x80\xF0\x9F\x98\x80\xFF\0", 10), 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(encodingName(row.from)) + " -> " +
                     std::string(encodingName(row.to)) + " " + row.in);
        const EncodeResult converted = convertText(row.in, row.from, row.to);
        EXPECT_FALSE(converted.ok);
        // A failed conversion returns no partial bytes.
        EXPECT_TRUE(converted.bytes.empty());
        EXPECT_EQ(converted.badIndex, row.index);
        EXPECT_EQ(converted.badCharacter, row.character);
    }
}
