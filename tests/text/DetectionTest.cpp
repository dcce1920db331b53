#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/ByteSearch.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/Encoding.h"
#include "text/TextCodec.h"

namespace {

using vorlane::Encoding;

// Short texts valid both as UTF-8 and as GBK are read by what they say.
TEST(DetectionTest, ShortTextsValidInBothAreReadByWhatTheySay) {
    struct Row {
        const char* text;  // UTF-8
        Encoding written;
        Encoding read;
    };
    const Row rows[] = {
        // GBK whose bytes are valid UTF-8: 詩 is U+050A, 夜 U+04B9, 山水 U+027D U+02EE.
        {"詩", Encoding::Gbk, Encoding::Gbk},
        {"夜", Encoding::Gbk, Encoding::Gbk},
        {"山\t水", Encoding::Gbk, Encoding::Gbk},
        {"顧況", Encoding::Gbk, Encoding::Gbk},
        // Read as UTF-8 these are Сд and СС: Cyrillic, but not as people write it.
        {"小写", Encoding::Gbk, Encoding::Gbk},
        {"小小", Encoding::Gbk, Encoding::Gbk},
        // 鸩毒 reads as a code point past the assigned CJK planes.
        {"鸩毒", Encoding::Gbk, Encoding::Gbk},
        // Real UTF-8 of several scripts stays UTF-8.
        {"中文", Encoding::Utf8, Encoding::Utf8},
        {"数据", Encoding::Utf8, Encoding::Utf8},
        {"Привет, мир", Encoding::Utf8, Encoding::Utf8},
        // Cyrillic words whose letters are all in а–п, which GBK reads as common Chinese.
        {"один", Encoding::Utf8, Encoding::Utf8},
        {"папа мама", Encoding::Utf8, Encoding::Utf8},
        {"Нина", Encoding::Utf8, Encoding::Utf8},
        {"café au lait", Encoding::Utf8, Encoding::Utf8},
        {"naïve résumé", Encoding::Utf8, Encoding::Utf8},
        {"Ελληνικά", Encoding::Utf8, Encoding::Utf8},
        {"日本語のテキスト", Encoding::Utf8, Encoding::Utf8},
        {"한국어", Encoding::Utf8, Encoding::Utf8},
        {"😀 emoji", Encoding::Utf8, Encoding::Utf8},
    };
    for (const Row& row : rows) {
        const std::string bytes =
            vorlane::convertText(row.text, Encoding::Utf8, row.written).bytes + "\n";
        ASSERT_TRUE(vorlane::isValidUtf8(bytes)) << row.text;  // the cases worth judging
        EXPECT_EQ(vorlane::detectEncoding(bytes).encoding, row.read) << row.text;
    }
    // Long texts keep the old answer: valid UTF-8 is UTF-8.
    std::string longText;
    while (longText.size() < 5000) {
        longText += vorlane::convertText("山水", Encoding::Utf8, Encoding::Gbk).bytes;
    }
    EXPECT_EQ(vorlane::detectEncoding(longText).encoding, Encoding::Utf8);
}

}  // namespace

namespace {

// The run-at-a-time walk gives the boundaries of the character-at-a-time one, and sees
// four-byte and half characters exactly where it does: random bytes heavy in leads,
// digits and bytes below 0x40, with runs longer than 16 bytes.
TEST(DoubleByteWalkTest, AgreesWithTheCharacterWalk) {
    std::mt19937 random(20261213);
    const unsigned char kinds[] = {0x81, 0x95, 0xD6, 0xFE, 0x80, 0xFF, 0x30, 0x35,
                                   0x39, 0x61, 0x0A, 0x40, 0x7E, 0xA1, 0x20};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0) {
                text.append(random() % 40, static_cast<char>(0xB0 + random() % 0x40));
            }
            text.push_back(static_cast<char>(kinds[random() % sizeof kinds]));
        }
        for (const Encoding encoding : {Encoding::Gbk, Encoding::Gb18030}) {
            std::vector<bool> boundary(text.size() + 1, false);
            bool fourByte = false;
            bool half = false;
            for (std::size_t at = 0; at < text.size();) {
                boundary[at] = true;
                const std::size_t step = vorlane::characterLength(encoding, text, at);
                fourByte = fourByte || step == 4;
                half = half || (step == 2 && static_cast<unsigned char>(text[at]) >= 0x81 &&
                                static_cast<unsigned char>(text[at]) <= 0xFE &&
                                text[at + 1] >= 0x30 && text[at + 1] <= 0x39);
                at += step;
            }
            boundary[text.size()] = true;
            vorlane::DoubleByteWalk walk(text, encoding == Encoding::Gb18030);
            for (std::size_t target = 0; target <= text.size(); target += 1 + random() % 3) {
                std::size_t expected = target;
                while (!boundary[expected]) {
                    ++expected;
                }
                ASSERT_EQ(walk.boundaryAtOrAfter(target), expected)
                    << round << " " << static_cast<int>(encoding) << " at " << target;
            }
            vorlane::DoubleByteWalk whole(text, encoding == Encoding::Gb18030);
            whole.walkToEnd();
            EXPECT_EQ(whole.sawFourByte(), fourByte && encoding == Encoding::Gb18030) << round;
            EXPECT_EQ(whole.sawHalfCharacter(), half && encoding == Encoding::Gb18030) << round;
        }
    }
}

}  // namespace
