#include "text/Extraction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ProgressiveReference.h"
#include "text/CharacterWalk.h"

using namespace vorlane;
using namespace std::string_literals;

namespace {

// The rule, stepped literally: the characters of the walk that are one byte below 0x80.
std::string referenceExtract(const std::string& source, Encoding encoding) {
    std::string kept;
    std::size_t i = 0;
    while (i < source.size()) {
        const std::size_t length = characterLength(encoding, source, i);
        if (length == 1 && static_cast<unsigned char>(source[i]) < 0x80) {
            kept += source[i];
        }
        i += length;
    }
    return kept;
}

// The front cut, literally: the first byte-wise occurrence whose ends are both boundaries.
std::string referenceFront(const std::string& source, const std::string& delimiter,
                           Encoding encoding) {
    const std::vector<bool> boundary = reference::boundariesOf(source, encoding);
    for (std::size_t at = source.find(delimiter); !delimiter.empty() && at != std::string::npos;
         at = source.find(delimiter, at + 1)) {
        if (boundary[at] && boundary[at + delimiter.size()]) {
            return source.substr(0, at);
        }
    }
    return source;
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
        Encoding encoding = Encoding::Gbk;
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
        // utf-8: 中 E4 B8 AD; a stray byte is a character of its own and drops alone
        {"a\xE4\xB8\xAD"
         "b\xE4"
         "c\r\n",
         "abc\r\n", Encoding::Utf8},
        // gb18030: 𠀀 95 32 82 36 drops whole, digits and all; 81 30 41 is 81 30 and A
        {"1\x95\x32\x82\x36"
         "2\x81\x30\x41",
         "12A", Encoding::Gb18030},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const std::vector<Text> pieces = extractNonChinese(row.source, row.encoding);
        EXPECT_EQ(joined(pieces), row.expected);
        EXPECT_EQ(extractNonChineseJoined(row.source, row.encoding), Text(row.expected));
    }
}

TEST(ExtractionTest, AgreesWithTheRuleOnRandomBytes) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> byte(1, 255);
    // Digits and 81-FE make gb18030's four-byte characters; E4 B8 AD utf-8 sequences.
    const std::string alphabet = "ab0912\x81\x95\xB8\xAD\xE4\xFE\x80";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    const Encoding encodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    for (int round = 0; round < 6000; ++round) {
        const Encoding encoding = encodings[round % 3];
        std::string source(length(random), ' ');
        for (char& b : source) {
            b = round % 2 ? static_cast<char>(byte(random)) : alphabet[pick(random)];
        }
        const std::string expected = referenceExtract(source, encoding);
        ASSERT_EQ(joined(extractNonChinese(source, encoding)), expected) << "round " << round;
        ASSERT_EQ(extractNonChineseJoined(source, encoding), Text(expected)) << "round " << round;
        const std::string delimiter = source.substr(source.size() / 3, round % 4 + 1);
        ASSERT_EQ(frontOfDelimiter(source, delimiter, encoding),
                  Text(referenceFront(source, delimiter, encoding)))
            << "round " << round;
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
        // on boundaries only: 中文 holds D0 CE across its two characters
        {"\xD6\xD0\xCE\xC4", "\xD0\xCE", "\xD6\xD0\xCE\xC4"},
        {"\xD6\xD0\xCE\xC4\xD0\xCE!", "\xD0\xCE", "\xD6\xD0\xCE\xC4"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(frontOfDelimiter(row.source, row.delimiter), Text(row.expected))
            << row.source << " / " << row.delimiter;
    }
}
