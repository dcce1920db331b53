/*
 * Checks the GBK codec in three ways: known characters are decoded and encoded, random and
 * exhaustive byte strings survive decodeGbk followed by encodeGbk, and characters GBK cannot hold
 * are refused with their index and value. The round trips work because bytes that decode to no
 * character come back as private-use characters, which encodeGbk turns back into the same bytes.
 */
#include "text/GbkCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace vorlane;

TEST(GbkCodecTest, KnownCharactersDecodeAndEncode) {
    const std::string zhong = "\xD6\xD0";  // 中
    EXPECT_EQ(decodeGbk(zhong), u"中");
    EXPECT_EQ(decodeGbk("a\xBC\xD7"
                        "b"),
              u"a甲b");
    EXPECT_EQ(encodeGbk(u"中文，OK").bytes,
              "\xD6\xD0\xCE\xC4\xA3\xAC"
              "OK");
    // stray high bytes and broken pairs show as private-use characters
    EXPECT_EQ(decodeGbk("\x80"), std::u16string(1, char16_t(0xF780)));
    // A lead byte followed by a byte that cannot trail it escapes only the lead: 0x81 becomes
    // 0xF781, and the 0x30 is decoded alone as '0'. In these three cases the escape is 0xF700 plus
    // the byte.
    EXPECT_EQ(decodeGbk("\x81\x30"), (std::u16string{char16_t(0xF781), u'0'}));
    EXPECT_EQ(decodeGbk("\xD6"), std::u16string(1, char16_t(0xF7D6)));
}

TEST(GbkCodecTest, EveryNonNulByteStringSurvivesTheRoundTrip) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> high(0x80, 0xFF);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(length(random), ' ');
        for (char& b : bytes) {
            // Odd rounds draw any nonzero byte and even rounds only high bytes, so lead bytes and
            // broken pairs are frequent.
            b = static_cast<char>(round % 2 ? byte(random) : high(random));
        }
        const GbkEncodeResult back = encodeGbk(decodeGbk(bytes));
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.bytes, bytes);
    }
    std::string everyPair;
    // Every lead from 0x81 to 0xFE is paired with every nonzero trail, so both valid pairs and
    // pairs that need escaping are covered.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            everyPair += static_cast<char>(lead);
            everyPair += static_cast<char>(trail);
        }
    }
    EXPECT_EQ(encodeGbk(decodeGbk(everyPair)).bytes, everyPair);
}

TEST(GbkCodecTest, CharactersOutsideGbkAreRefused) {
    struct Row {
        std::u16string input;
        std::size_t index;
        char32_t character;
    };
    const Row rows[] = {
        {u"ab😀", 2, U'😀'},
        {u"x€", 1, U'€'},
        {u"한", 0, U'한'},
        {std::u16string(1, char16_t(0xF741)), 0, 0xF741},  // escape of a byte below 0x80
        {std::u16string(1, char16_t(0)), 0, 0},
        // Unpaired surrogates are named as themselves, not mixed with their neighbour.
        {u"a" + std::u16string{char16_t(0xD800), u'\xCD96'}, 1, 0xD800},
        {std::u16string{char16_t(0xD83D), u'x'}, 0, 0xD83D},
        {std::u16string(1, char16_t(0xDE00)), 0, 0xDE00},
    };
    for (const Row& row : rows) {
        const GbkEncodeResult result = encodeGbk(row.input);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.badIndex, row.index);
        EXPECT_EQ(result.badCharacter, row.character);
        // On each refusal here the output bytes are empty; nothing is partly encoded.
        EXPECT_TRUE(result.bytes.empty());
    }
    EXPECT_TRUE(gbkCanEncode(u"简体中文 ＡＢＣ ￥"));
}
