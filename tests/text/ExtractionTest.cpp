#include "text/Extraction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vorlane;
using namespace std::string_literals;

namespace {

// The rule, stepped literally: a byte of 0x80 or more takes the next byte with it.
std::string referenceExtract(const std::string& source) {
    std::string kept;
    std::size_t i = 0;
    while (i < source.size()) {
        if (static_cast<unsigned char>(source[i]) >= 0x80) {
            i += 2;
        } else {
            kept += source[i];
            i += 1;
        }
    }
    return kept;
}

std::string joined(const std::vector<Text>& pieces) {
    std::string all;
    for (const Text& piece : pieces) {
        EXPECT_EQ(piece.size(), 1u);
        all += piece.bytes();
    }
    return all;
}

}  // namespace

TEST(ExtractionTest, OneByteCharactersAreKeptInOrder) {
    struct Row {
        std::string source, expected;
    };
    const Row rows[] = {
        {"ab\xD6\xD0"
         "c",
         "abc"},  // ab中c
        {"\xB5\xDA"
         "1\xD5\xC2\r\n",
         "1\r\n"},  // 第1章 CR LF: line breaks survive
        {"", ""},
        {"\xD6\xD0\xCE\xC4", ""},                  // only Chinese
        {"\xA3\xAC\xA3\xA1\xA3\xC1\xA3\xB1", ""},  // full-width ，！Ａ１ drop too
        {"\x81\x41\x42", "B"},                     // the lead byte takes 0x41 along
        {"\x41\x81", "A"},                         // a lead byte at the end drops alone
        {"\t x=1;\x7F", "\t x=1;\x7F"},
        {"\x80\x80\x80", ""},  // 80 80 is a pair, the last 80 drops alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const std::vector<Text> pieces = extractNonChinese(row.source);
        EXPECT_EQ(joined(pieces), row.expected);
        EXPECT_EQ(extractNonChineseJoined(row.source), Text(row.expected));
    }
}

TEST(ExtractionTest, AgreesWithTheRuleOnRandomBytes) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string source(length(random), ' ');
        for (char& b : source) {
            b = static_cast<char>(byte(random));
        }
        const std::string expected = referenceExtract(source);
        ASSERT_EQ(joined(extractNonChinese(source)), expected) << "round " << round;
        ASSERT_EQ(extractNonChineseJoined(source), Text(expected)) << "round " << round;
    }
}

TEST(ExtractionTest, SourceEndsAtItsFirstNul) {
    EXPECT_EQ(joined(extractNonChinese("ab\0cd"s)), "ab");
    EXPECT_EQ(extractNonChineseJoined("ab\0cd"s), Text("ab"));
    EXPECT_EQ(frontOfDelimiter("ab\0-cd"s, "-"), Text("ab"));
}

TEST(ExtractionTest, FrontOfDelimiter) {
    struct Row {
        std::string source, delimiter, expected;
    };
    const Row rows[] = {
        {"abc--def--g", "--", "abc"},
        {"abc--def--g", "xyz", "abc--def--g"},
        {"--abc", "--", ""},
        {"", "-", ""},
        {"abc", "", "abc"},    // an empty delimiter never cuts
        {"abCc", "c", "abC"},  // letter case counts
        // found byte by byte: 中文 holds D0 CE across its two characters
        {"\xD6\xD0\xCE\xC4", "\xD0\xCE", "\xD6"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(frontOfDelimiter(row.source, row.delimiter), Text(row.expected))
            << row.source << " / " << row.delimiter;
    }
}
