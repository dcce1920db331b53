#include <gtest/gtest.h>

#include <string>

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
