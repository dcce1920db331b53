/*
 * Tests the text scrambler. The scrambled output keeps the data bytes at even indices with filler
 * bytes between them, marks the plain text with a "*" and the pass phrase, and restores the plain
 * text only under that same pass phrase. Helpers split the output into data and filler bytes and
 * predict its length. makeUpOf counts the kinds of characters in the fixed constants. The fixture
 * captures every user notification in messages, so each test can check that restoring showed no
 * message, or showed the mismatch message exactly once.
 */
#include "text/Scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "text/GbkCodec.h"
#include "text/Notifier.h"

using namespace vorlane;
using namespace std::string_literals;

namespace {

// Data bytes stand at the odd 1-based positions (even indices), fillers in between.
std::string dataBytes(std::string_view scrambled) {
    std::string data;
    for (std::size_t i = 0; i < scrambled.size(); i += 2) {
        data.push_back(scrambled[i]);
    }
    return data;
}

// Odd indices hold the fillers. A one-byte or three-byte output yields one filler or none,
// matching the short layouts that get no fillers at all.
std::string fillerBytes(std::string_view scrambled) {
    std::string fillers;
    for (std::size_t i = 1; i < scrambled.size(); i += 2) {
        fillers.push_back(scrambled[i]);
    }
    return fillers;
}

// The marked length n counts the plain text, then "*", the pass phrase, and a pad byte when the
// pass phrase length is even; an empty pass phrase adds nothing. For example, "ab" under "PQRS"
// gives n = 2+1+4+1 = 8, and "abc" under "PQR" gives n = 3+1+3 = 7.
std::size_t expectedScrambledSize(std::size_t plainSize, std::string_view pass) {
    const std::size_t n =
        plainSize + (pass.empty() ? 0 : 1 + pass.size() + (pass.size() % 2 == 0 ? 1 : 0));
    // Up to three bytes the text is only reversed, so the output is exactly n bytes with no
    // fillers.
    if (n <= 3) {
        return n;
    }
    // Each data byte except the last is followed by a filler. An even n doubles, so 8 becomes 16.
    // An odd n ends on a data byte, so 7 becomes 13.
    return n % 2 == 0 ? 2 * n : 2 * n - 1;
}

// Tallies of one constant. Bytes, characters and distinct bytes are counted separately, because a
// two-byte character counts as two bytes but one character.
struct MakeUp {
    std::size_t bytes = 0, characters = 0, distinctBytes = 0;
    int ideographs = 0, wideMarks = 0, otherWide = 0;
    int lower = 0, digits = 0, spaces = 0, asciiMarks = 0, otherAscii = 0;
    std::set<char> digitValues, asciiMarkValues;
};

// Returns true for U+00B7 and for seven closed ranges of code units; makeUpOf uses it to sort
// decoded two-byte characters into wideMarks.
bool isWidePunctuationOrCurrency(char16_t c) {
    return c == u'\u00B7' || (c >= u'\u2010' && c <= u'\u2027') ||
           (c >= u'\u3001' && c <= u'\u303F') || (c >= u'\uFF01' && c <= u'\uFF0F') ||
           (c >= u'\uFF1A' && c <= u'\uFF20') || (c >= u'\uFF3B' && c <= u'\uFF40') ||
           (c >= u'\uFF5B' && c <= u'\uFF65') || (c >= u'\uFFE0' && c <= u'\uFFE6');
}

// Walks the text as GBK: a byte of 0x80 or more starts a two-byte character, anything lower is one
// ASCII character sorted by its class.
MakeUp makeUpOf(std::string_view text) {
    MakeUp m;
    m.bytes = text.size();
    m.distinctBytes = std::set<char>(text.begin(), text.end()).size();
    // characters grows once per iteration, whatever the width of that character, because the
    // increment sits in the loop header.
    for (std::size_t i = 0; i < text.size(); ++m.characters) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            // substr clamps at the end, so a trailing lead byte is decoded alone.
            const std::u16string decoded = decodeGbk(text.substr(i, 2));
            // A single code unit outside U+F700–U+F7FF counts as a real character; results in that
            // range, or of another length, fall into otherWide.
            const bool one = decoded.size() == 1 && (decoded[0] < 0xF700 || decoded[0] > 0xF7FF);
            if (one && decoded[0] >= 0x4E00 && decoded[0] <= 0x9FFF) {
                ++m.ideographs;
            } else if (one && isWidePunctuationOrCurrency(decoded[0])) {
                ++m.wideMarks;
            } else {
                ++m.otherWide;
            }
            i += 2;
            continue;
        }
        if (b >= 'a' && b <= 'z') {
            ++m.lower;
        } else if (b >= '0' && b <= '9') {
            ++m.digits;
            m.digitValues.insert(static_cast<char>(b));
        } else if (b == ' ') {
            ++m.spaces;
        } else if (b > 0x20 && b < 0x7F) {
            ++m.asciiMarks;
            m.asciiMarkValues.insert(static_cast<char>(b));
        } else {
            ++m.otherAscii;
        }
        ++i;
    }
    return m;
}

// Each test swaps in a notifier that appends to messages, so any message shown during unscrambling
// can be checked afterwards.
class ScramblerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installUserNotifier([this](std::string_view message) { messages.emplace_back(message); });
    }
    // The notifier is removed before messages is destroyed, so a later test cannot reach this
    // fixture's vector.
    void TearDown() override { installUserNotifier(nullptr); }

    std::vector<std::string> messages;
};

}  // namespace

// Texts scrambled under one value unscramble only under that value, so an edit of these
// constants must be deliberate.
TEST(ScramblerConstantsTest, EachConstantKeepsItsMakeUp) {
    // Any change in the makeup of fillerAlphabet, filePass or captionPass shows up here as a
    // changed count.
    const MakeUp filler = makeUpOf(fillerAlphabet);
    EXPECT_EQ(filler.bytes, 112u);
    EXPECT_EQ(filler.characters, 82u);
    EXPECT_EQ(filler.distinctBytes, 46u);
    EXPECT_EQ(fillerAlphabet.find('\0'), std::string_view::npos);
    EXPECT_EQ(filler.ideographs, 12);
    EXPECT_EQ(filler.wideMarks, 18);
    EXPECT_EQ(filler.otherWide, 0);
    EXPECT_EQ(filler.lower, 29);
    EXPECT_EQ(filler.digits, 12);
    EXPECT_EQ(filler.digitValues.size(), 10u);
    EXPECT_EQ(filler.asciiMarks, 11);
    EXPECT_TRUE(filler.asciiMarkValues.count('*'));
    EXPECT_EQ(filler.spaces + filler.otherAscii, 0);

    const MakeUp file = makeUpOf(filePass);
    EXPECT_EQ(file.bytes, 58u);
    EXPECT_EQ(file.characters, 40u);
    EXPECT_EQ(file.ideographs + file.wideMarks, 18);
    EXPECT_EQ(file.lower, 22);
    EXPECT_EQ(file.otherWide + file.digits + file.spaces + file.asciiMarks + file.otherAscii, 0);

    const MakeUp caption = makeUpOf(captionPass);
    EXPECT_EQ(caption.bytes, 49u);
    EXPECT_EQ(caption.lower, 35);
    EXPECT_EQ(caption.digits, 9);
    EXPECT_EQ(caption.spaces, 5);
    EXPECT_EQ(caption.characters, 49u);
    EXPECT_NE(captionPass.front(), ' ');
    EXPECT_NE(captionPass.back(), ' ');
}

TEST_F(ScramblerTest, WorkedLayouts) {
    struct Row {
        std::string plain, pass;
        std::string expectedData;  // the bytes at odd positions; for short texts the whole output
        std::size_t length;
    };
    // The expected data is a reordering of the marked text. For example, "abc" under "PQR" is
    // marked as "abc*PQR"; its 7 bytes gain 6 fillers, giving 13.
    const Row rows[] = {
        {"abc", "PQR", "acPb*QR", 13},   // odd marked length: the last byte has no filler
        {"ab", "PQRS", "a*QSbPR ", 16},  // even pass phrase: the pad space closes the text
        {"abc", "", "cba", 3},           // short: only reversed, no filler
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plain + " / " + row.pass);
        const Text scrambled = scrambleText(row.plain, row.pass);
        ASSERT_EQ(scrambled.size(), row.length);
        // Short outputs have no filler positions, so the whole output is compared.
        if (row.length <= 3) {
            EXPECT_EQ(scrambled.bytes(), row.expectedData);
        } else {
            EXPECT_EQ(dataBytes(scrambled), row.expectedData);
            for (char filler : fillerBytes(scrambled)) {
                EXPECT_NE(fillerAlphabet.find(filler), std::string_view::npos);
            }
        }
        EXPECT_EQ(unscrambleText(scrambled, row.pass), Text(row.plain));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScramblerTest, LengthUnderTheFixedPassPhrases) {
    struct Row {
        std::size_t plainSize;
        std::string_view pass;
        std::size_t length;
    };
    // Under filePass, which is 58 bytes long, an empty plain text marks to 0+1+58+1 = 60 bytes,
    // doubled to 120. Under captionPass, which is 49 bytes long, it marks to 50 bytes, giving 100.
    const Row rows[] = {
        {0, filePass, 120},        {1, filePass, 121},     {2, filePass, 124},
        {3, filePass, 125},        {1000, filePass, 2120}, {1001, filePass, 2121},
        {0, captionPass, 100},     {1, captionPass, 101},  {2, captionPass, 104},
        {1001, captionPass, 2101},
    };
    for (const Row& row : rows) {
        std::string plain;
        for (std::size_t i = 0; i < row.plainSize; ++i) {
            // The plain text cycles through five bytes, one pair of them a two-byte character, so
            // some lengths cut that character in half.
            plain.push_back("a\xD6\xD0 b"[i % 5]);
        }
        SCOPED_TRACE(row.plainSize);
        const Text scrambled = scrambleText(plain, row.pass);
        EXPECT_EQ(scrambled.size(), row.length);
        EXPECT_EQ(unscrambleText(scrambled, row.pass), Text(plain));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScramblerTest, UnscrambleOfHandMadeTexts) {
    struct Row {
        std::string scrambled, expected;
    };
    // Without a "*" among the restored bytes the pass phrase is not compared, so any of these
    // restore without a message.
    const Row rows[] = {
        {"", ""},       {"a", "a"},       {"ab", "ba"},
        {"abc", "cba"}, {"c*a", "a*c"},    // short texts are never checked, "*" or not
        {"abcd", "ac"}, {"abcde", "ace"},  // no "*" among the kept bytes: no check either
    };
    for (const Row& row : rows) {
        EXPECT_EQ(unscrambleText(row.scrambled, "PQR"), Text(row.expected)) << row.scrambled;
    }
    EXPECT_TRUE(messages.empty());
}

// A text whose restored bytes hold no "*" was never marked with a pass phrase: the result
// says so, gives those bytes as unscrambleText does, and shows no message. Anything that
// holds the separator is not flagged, whichever pass phrase it carries.
TEST_F(ScramblerTest, TextsWithoutSeparatorAreFlaggedNotScrambled) {
    struct Row {
        std::string scrambled;
        bool notScrambled;
        std::string text;
    };
    const Row rows[] = {
        {"", true, ""},
        {"ab", true, "ba"},
        {"c*a", false, "a*c"},  // short texts are only reversed
        {"abcde", true, "ace"},
        {"plain text without a separator", true,
         std::string(unscrambleText("plain text without a separator", filePass).view())},
        {"ax*y", false, ""},  // restored "a*": a separator, another pass phrase
        {scrambleText("hello", filePass).bytes(), false, "hello"},
        {scrambleText("", filePass).bytes(), false, ""},          // scrambled empty text
        {scrambleText("hello", captionPass).bytes(), false, ""},  // a mismatch instead
        {scrambleText("x", "PQ").bytes(), false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scrambled);
        // The check uses filePass throughout, so the rows that hold the separator but carry
        // another pass phrase come back empty as mismatches.
        const UnscrambleResult checked = unscrambleChecked(row.scrambled, filePass);
        EXPECT_EQ(checked.notScrambled, row.notScrambled);
        EXPECT_FALSE(checked.notScrambled && checked.mismatch);
        EXPECT_EQ(checked.text, Text(row.text));
    }
    EXPECT_TRUE(messages.empty());
    // A text that went through scrambleText always holds the separator, even an empty plain text
    // under any of these pass phrases.
    for (const char* plain : {"", "a", "\xD6\xD0 *", "no star"}) {
        for (std::string_view pass : {filePass, captionPass, std::string_view("PQRS")}) {
            EXPECT_FALSE(unscrambleChecked(scrambleText(plain, pass), pass).notScrambled)
                << plain << " / " << pass;
        }
    }
}

// A one-byte pass phrase can leave the marked text short enough to be only reversed; it then
// comes back marked, separator and pass phrase included.
TEST_F(ScramblerTest, ShortMarkedTextsAreOnlyReversed) {
    EXPECT_EQ(scrambleText("", ""), Text());
    EXPECT_EQ(scrambleText("ab", ""), Text("ba"));
    // An empty plain text under "x" marks to "*x", only two bytes, so the output is just that text
    // reversed.
    EXPECT_EQ(scrambleText("", "x"), Text("x*"));
    EXPECT_EQ(scrambleText("a", "x"), Text("x*a"));
    // A three-byte text is only reversed, so its pass phrase is never checked and "other" gives
    // the same result.
    EXPECT_EQ(unscrambleText("x*a", "x"), Text("a*x"));
    EXPECT_EQ(unscrambleText("x*a", "other"), Text("a*x"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScramblerTest, BytesAtEvenPositionsAreIgnored) {
    for (const std::string& plain : {"odd!!"s, "even"s, "\xD6\xD0\xCE\xC4 text"s}) {
        for (std::string_view pass : {filePass, captionPass, std::string_view("PQR")}) {
            std::string scrambled = scrambleText(plain, pass).bytes();
            for (char replacement : {'*', '\xFF', '\x80', ' ', '\x01'}) {
                // Overwriting every filler, even with "*" or with bytes of 0x80 or more, must
                // leave the restored text unchanged.
                for (std::size_t i = 1; i < scrambled.size(); i += 2) {
                    scrambled[i] = replacement;
                }
                EXPECT_EQ(unscrambleText(scrambled, pass), Text(plain))
                    << plain << " / " << pass << " / " << int(replacement);
            }
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScramblerTest, WrongPassPhraseShowsTheMessageOnceAndGivesEmpty) {
    struct Row {
        std::string plain;
        std::string_view scrambledUnder, unscrambledUnder;
    };
    const Row rows[] = {
        {"hello", filePass, captionPass}, {"hello", "PQRS", "pqrs"},  // letter case counts
        {"hello", "PQRS", "PQR"},         {"a*b", filePass, captionPass}, {"", filePass, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plain + " / " + std::string(row.unscrambledUnder));
        const Text scrambled = scrambleText(row.plain, row.scrambledUnder);

        // messages is cleared before each call, so the check counts only the messages from that
        // call.
        messages.clear();
        EXPECT_EQ(unscrambleText(scrambled, row.unscrambledUnder), Text());
        // unscrambleText reports a wrong pass phrase through the notifier exactly once and returns
        // an empty text.
        EXPECT_EQ(messages, std::vector<std::string>{std::string(kPassMismatchMessage)});

        messages.clear();
        const UnscrambleResult checked = unscrambleChecked(scrambled, row.unscrambledUnder);
        EXPECT_TRUE(checked.mismatch);
        EXPECT_EQ(checked.text, Text());
        // unscrambleChecked reports the mismatch in its result instead of showing a message.
        EXPECT_TRUE(messages.empty());
    }
    // The message text is fixed byte for byte, so any change to it has to be made here as well.
    EXPECT_EQ(kPassMismatchMessage,
              "\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF\xEF\xBC\x8C"
              "\xE8\xAF\xB7\xE6\xA0\xB8\xE5\xAF\xB9\xEF\xBC\x81");
}

// "*" in the plain part comes before the separator; a check of the first "*" alone would
// call the right pass phrase wrong and the text would be lost.
TEST_F(ScramblerTest, StarsAndSpacesOfThePlainTextComeBack) {
    // These plain texts put "*", the pass phrase or spaces where a marker could be expected,
    // including at both ends.
    const std::string plains[] = {
        "a*b",
        "*",
        "**",
        "x*" + std::string(filePass),        // looks like a marked text itself
        "x*" + std::string(filePass) + " ",  // ... with its pad space
        "ab  ",
        "  ",
        " lead and trail ",
        "\xD6\xD0*\xCE\xC4 ",
    };
    for (const std::string& plain : plains) {
        for (std::string_view pass : {filePass, captionPass, std::string_view("PQRS")}) {
            const UnscrambleResult back = unscrambleChecked(scrambleText(plain, pass), pass);
            EXPECT_FALSE(back.mismatch) << plain << " / " << pass;
            EXPECT_EQ(back.text, Text(plain)) << plain << " / " << pass;
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScramblerTest, RandomTextsComeBackUnderRandomPassPhrases) {
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> plainLength(0, 200);
    // With at least 2 pass phrase bytes the marked text is at least 4 bytes long, so every output
    // here takes the layout with fillers.
    std::uniform_int_distribution<int> passLength(2, 64);  // both parities; marked length >= 4
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string plain(plainLength(random), ' ');
        for (char& b : plain) {
            b = static_cast<char>(byte(random));
        }
        std::string pass(passLength(random), ' ');
        for (std::size_t i = 0; i < pass.size(); ++i) {
            // Pass phrases exclude "*", as well as a space at either end, so the separator is
            // found unambiguously and no edge space is confused with the pad.
            do {
                pass[i] = static_cast<char>(byte(random));
            } while (pass[i] == '*' || (pass[i] == ' ' && (i == 0 || i + 1 == pass.size())));
        }
        const Text scrambled = scrambleText(plain, pass);
        // Byte 0 is never drawn, so no input is cut short at a NUL and the size formula holds
        // exactly.
        ASSERT_EQ(scrambled.size(), expectedScrambledSize(plain.size(), pass));
        ASSERT_EQ(unscrambleText(scrambled, pass), Text(plain)) << "round " << round;
    }
    EXPECT_TRUE(messages.empty());
}

// Every filler is drawn after a fresh reseed from the clock; a clock too coarse for that
// would repeat one filler over long stretches.
TEST_F(ScramblerTest, FillersVaryWithinAndBetweenCalls) {
    // Twenty thousand data bytes give 19,999 fillers, enough for repeated fillers to show up as a
    // low count of distinct bytes.
    const std::string plain(20000, 'x');
    const Text first = scrambleText(plain, filePass);
    const Text second = scrambleText(plain, filePass);
    EXPECT_NE(first, second);
    const std::string fillers = fillerBytes(first);
    // At least 40 of the 46 distinct filler bytes must appear in a single output.
    EXPECT_GE(std::set<char>(fillers.begin(), fillers.end()).size(), 40u);
    EXPECT_EQ(unscrambleText(second, filePass), Text(plain));
}

TEST_F(ScramblerTest, ArgumentsEndAtTheirFirstNul) {
    const Text scrambled = scrambleText("ab\0cd"s, "PQR\0xy"s);
    // Both arguments stop at their NUL, so the marked text is "ab*PQR"; its 6 bytes are even,
    // giving 12.
    EXPECT_EQ(scrambled.size(), 12u);  // marked "ab*PQR"
    EXPECT_EQ(unscrambleText(scrambled, "PQR"), Text("ab"));
    // "abcd" remains after the NUL. Its data bytes "ac" hold no "*", so no pass phrase is checked.
    EXPECT_EQ(unscrambleText("abcd\0ef"s, "PQR"), Text("ac"));
    EXPECT_TRUE(messages.empty());
}
