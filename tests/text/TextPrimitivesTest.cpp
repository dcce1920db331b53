/*
 * Pins down the text primitives' behaviour: a Text stops at its first NUL byte and compares by
 * bytes, positions are 1-based with -1 for no match, and numbers print in a short decimal form.
 */
#include "text/TextPrimitives.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorlane;
using namespace std::string_literals;

TEST(TextTest, MakingATextCutsAtTheFirstNul) {
    EXPECT_EQ(Text("a\0b"s).bytes(), "a");
    EXPECT_EQ(Text(std::string("\0abc", 4)).size(), 0u);
    EXPECT_EQ(Text("abc"s).bytes(), "abc");
    EXPECT_EQ(Text(), Text(""s));
    EXPECT_LT(Text("A"), Text("a"));  // byte order, case counts
}

// Each row gives the 1-based position of the first match, or -1. Matching is by bytes, so case
// counts and a match may start inside a two-byte character.
TEST(TextPrimitivesTest, FindText) {
    struct Row {
        std::string text, sought;
        long long expected;
    };
    const Row rows[] = {
        {"abc", "bc", 2},
        {"abc", "x", -1},
        {"ab", "abc", -1},
        {"abc", "a", 1},
        {"aXbX", "X", 2},
        {"", "a", -1},
        {"\xD6\xD0\xCE\xC4", "\xD0\xCE", 2},  // matches across a character boundary
        {"a.TXT", ".txt", -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(findText(row.text, row.sought), row.expected) << row.text << " / " << row.sought;
    }
}

TEST(TextPrimitivesTest, MidAndRight) {
    EXPECT_EQ(textRight("abc", 1), Text("c"));
    EXPECT_EQ(textRight("abc", 5), Text("abc"));
    EXPECT_EQ(textRight("abc", 0), Text());
    EXPECT_EQ(textRight("abc", -2), Text());
    EXPECT_EQ(textMid("abcdef", 2, 3), Text("bcd"));
    // textMid's start is 1-based: start 3 of "abc" is "c", a length running past the end is cut
    // there, and a start past the end gives an empty Text.
    EXPECT_EQ(textMid("abc", 3, 5), Text("c"));
    EXPECT_EQ(textMid("abc", 4, 1), Text());
    EXPECT_EQ(textMid("abc", 1, 0), Text());
    EXPECT_EQ(textMid("", 1, 1), Text());
}

TEST(TextPrimitivesTest, JoinSplitTrim) {
    EXPECT_EQ(joinTexts({"ab", "", "c", "d"}), Text("abcd"));
    EXPECT_EQ(joinTexts({}), Text());
    EXPECT_EQ(trimSpaces("  ab "), Text("ab"));
    EXPECT_EQ(trimSpaces("   "), Text());
    // Only the space character is trimmed; tabs stay.
    EXPECT_EQ(trimSpaces("\ta b\t"), Text("\ta b\t"));

    const auto pieces = splitText("abc--def--g", "--");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], Text("abc"));
    EXPECT_EQ(pieces[2], Text("g"));
    // A leading separator yields an empty first piece. An empty separator, or one that is not
    // found, leaves the whole text as the single piece.
    EXPECT_EQ(splitText("--x", "--").front(), Text());
    EXPECT_EQ(splitText("abc", "xyz").front(), Text("abc"));
    EXPECT_EQ(splitText("abc", "").front(), Text("abc"));
    EXPECT_EQ(splitText("", "-").front(), Text());
    EXPECT_TRUE(isLeadByte(0x80));
    EXPECT_FALSE(isLeadByte(0x7F));
}

TEST(TextPrimitivesTest, NumberToText) {
    struct Row {
        double value;
        const char* expected;
    };
    // The rows show the rounding: 100/3 keeps four decimals, 0.001234567 becomes 0.001235,
    // 99.999999 rounds up to 100 and 1e-20 becomes 0.
    const Row rows[] = {
        {100.0, "100"},
        {25.0, "25"},
        {0.0, "0"},
        {50.0, "50"},
        {100.0 / 3, "33.3333"},
        {200.0 / 3, "66.6667"},
        {12.5, "12.5"},
        {1.0 / 8, "0.125"},
        {100.0 / 7, "14.2857"},
        {0.001234567, "0.001235"},
        {99.999999, "100"},
        {-2.5, "-2.5"},
        {1e-20, "0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(numberToText(row.value), row.expected) << row.value;
    }
    EXPECT_EQ(percentText(1, 3), "33.3333%");
    EXPECT_EQ(percentText(2, 2), "100%");
}
