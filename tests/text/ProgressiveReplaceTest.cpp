#include "text/ProgressiveReplace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ProgressiveReference.h"
#include "text/CharacterWalk.h"

using namespace vorlane;
using namespace std::string_literals;

namespace {

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

// Ways to run the replacement that must all agree with the rule.
struct Engine {
    const char* name;
    StepResult (*run)(std::string_view, std::string_view, std::string_view, const ReplaceOptions&);
};

// Blocks of a few bytes and chunks of one to three bytes make short texts cross every
// boundary the cascade path has.
const detail::CascadeTuning kTinyTuning{4, 3, 2};
const detail::CascadeTuning kOddTuning{7, 1, 5};

const Engine kAllEngines[] = {
    {"progressiveReplace", [](std::string_view t, std::string_view f, std::string_view r,
                              const ReplaceOptions& o) { return progressiveReplace(t, f, r, o); }},
    {"general",
     [](std::string_view t, std::string_view f, std::string_view r, const ReplaceOptions& o) {
         return detail::progressiveReplaceGeneral(t, f, r, o);
     }},
    {"general, tiny blocks",
     [](std::string_view t, std::string_view f, std::string_view r, const ReplaceOptions& o) {
         return detail::progressiveReplaceGeneral(t, f, r, o, kTinyTuning);
     }},
    {"general, odd blocks",
     [](std::string_view t, std::string_view f, std::string_view r, const ReplaceOptions& o) {
         return detail::progressiveReplaceGeneral(t, f, r, o, kOddTuning);
     }},
};

// For texts of thousands of bytes: blocks of a few bytes would make every split re-chunk
// thousands of blocks.
const detail::CascadeTuning kSmallTuning{64, 17, 13};
const Engine kLongTextEngines[] = {
    kAllEngines[0],
    kAllEngines[1],
    {"general, small blocks",
     [](std::string_view t, std::string_view f, std::string_view r, const ReplaceOptions& o) {
         return detail::progressiveReplaceGeneral(t, f, r, o, kSmallTuning);
     }},
};

std::string describe(const StepResult& got) {
    switch (got.status) {
        case ReplaceStatus::TooLarge:
            return "TooLarge";
        case ReplaceStatus::Stopped:
            return "Stopped";
        case ReplaceStatus::Failed:
            return "Failed";
        case ReplaceStatus::Done:
            break;
    }
    std::ostringstream quoted;
    quoted << '"' << hex(got.text.bytes()) << '"';
    return quoted.str();
}

// Empty when every engine agrees with the literal rule; otherwise what differed.
template <std::size_t N>
std::string disagreement(const Engine (&engines)[N], std::string_view text, std::string_view find,
                         std::string_view replacement, std::size_t bound,
                         Encoding encoding = Encoding::Gbk, bool noHalves = false) {
    const reference::LiteralResult expected =
        reference::literalProgressiveReplace(text, find, replacement, bound, encoding);
    for (const Engine& engine : engines) {
        const StepResult got = engine.run(
            text, find, replacement, {.encoding = encoding, .bound = bound, .noHalves = noHalves});
        const bool gotTooLarge = got.status == ReplaceStatus::TooLarge;
        if (got.status == ReplaceStatus::Stopped || gotTooLarge != expected.tooLarge ||
            got.text.bytes() != expected.text ||
            (!gotTooLarge && got.replacements != expected.replacements)) {
            std::ostringstream message;
            message << engine.name << " (" << encodingName(encoding) << "): text \"" << hex(text)
                    << "\" find \"" << hex(find) << "\" replacement \"" << hex(replacement)
                    << "\" bound " << bound << ": expected ";
            if (expected.tooLarge) {
                message << "TooLarge";
            } else {
                message << '"' << hex(expected.text) << '"';
            }
            message << " (" << expected.replacements << " replacements), got " << describe(got)
                    << " (" << got.replacements << ")";
            return message.str();
        }
    }
    return {};
}

struct Row {
    std::string find, replacement, text, expected;
    Encoding encoding = Encoding::Gbk;
};

}  // namespace

// The rule's own examples, the result of one replace-all shown beside them for contrast.
TEST(ProgressiveReplaceTest, WorkedExamplesAndCharacterGrouping) {
    const Row rows[] = {
        {"aa", "a", "aaaa", "a"},                  // one replace-all: aa
        {"ab", "b", "aabb", "bb"},                 // abb
        {"bc", "b", "bcc", "b"},                   // bc
        {"ba", "ab", "bbac", "abbc"},              // babc: the front ba waits for c's pass
        {"ba", "ab", "bba", "bab"},                // no pass after the last character
        {"a", "aa", "aaa", std::string(14, 'a')},  // 2, 6, 14
        {"ab", "c", "abab", "cc"},                 //
        {"a", "b",
         "\xD6\xD0"
         "a",
         "\xD6\xD0"
         "b"},  // 中a: both bytes before the first pass
        // 81 81 | 82 41: 81 82 straddles two characters and is no occurrence.
        {"\x81\x82", "\x82\x81", "\x81\x81\x82\x41", "\x81\x81\x82\x41"},
        // A trail byte is no character; the lone last lead byte is one, with its own pass.
        {"\x82", "z", "a\x81\x82\x82", "a\x81\x82z"},
        // Never across the join of two characters: 中文 holds the bytes of 形 (D0 CE), and
        // 晻常 those of 暢 (95 B3).
        {"\xD0\xCE", "x", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
        {"\x95\xB3", "\xB3\xA9", "\x95\x95\xB3\xA3\x95\xB3",
         "\x95\x95\xB3\xA3\xB3\xA9"},  // 晻常暢 -> 晻常畅
        // gb18030: a four-byte character (𠀀 95 32 82 36) is never split or matched into.
        {"\x95\x32", "x", "a\x95\x32\x82\x36", "a\x95\x32\x82\x36", Encoding::Gb18030},
        {"\x82\x36", "x", "\x95\x32\x82\x36", "\x95\x32\x82\x36", Encoding::Gb18030},
        {"\x95\x32\x82\x36", "\xB5\xD8",
         "a\x95\x32\x82\x36"
         "b",
         "a\xB5\xD8"
         "b",
         Encoding::Gb18030},
        {"\x95\x32", "x", "a\x95\x32\x82\x36", "ax\x82\x36"},  // in gbk: two characters
        // utf-8: 中文 is E4 B8 AD E6 96 87; a byte that starts no sequence is a character.
        {"\xAD\xE6", "x", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87", Encoding::Utf8},
        {"\xE4\xB8\xAD", "\xE5\x9C\xB0", "\xE4\xB8\xAD\xE6\x96\x87", "\xE5\x9C\xB0\xE6\x96\x87",
         Encoding::Utf8},  // 中文 -> 地文
        {"a", "b",
         "\xE4"
         "a\xB8",
         "\xE4"
         "b\xB8",
         Encoding::Utf8},
        {"x", "y", "", ""},  // empty input: nothing, no pass
        {"zz", "y",
         "\xD6\xD0"
         "abc",
         "\xD6\xD0"
         "abc"},                               // no occurrence: unchanged
        {"ab", "ab", "aabbabab", "aabbabab"},  // replacement equal to find
        {"", "x", "abc", "abc"},               // empty find: the text as appended
    };
    for (const Row& row : rows) {
        const auto literal = reference::literalProgressiveReplace(
            row.text, row.find, row.replacement, SIZE_MAX, row.encoding);
        EXPECT_EQ(literal.text, row.expected) << "reference: " << hex(row.text);
        for (const Engine& engine : kAllEngines) {
            const StepResult got =
                engine.run(row.text, row.find, row.replacement, {.encoding = row.encoding});
            EXPECT_EQ(got.status, ReplaceStatus::Done) << engine.name << ": " << hex(row.text);
            EXPECT_EQ(hex(got.text.bytes()), hex(row.expected))
                << engine.name << ": find " << hex(row.find) << " in " << hex(row.text);
            EXPECT_EQ(got.replacements, literal.replacements)
                << engine.name << ": find " << hex(row.find) << " in " << hex(row.text);
        }
    }
}

TEST(ProgressiveReplaceTest, WhichPairsCanCascade) {
    struct CascadeRow {
        std::string find, replacement;
        bool cascades;
    };
    const CascadeRow rows[] = {
        {"a", "b", false},     {"\xB5\xC4", "\xB5\xD8", false},  // 的 -> 地
        {"abc", "xyz", false}, {"a", "", false},   // a one-byte find cannot straddle the join
        {"", "x", false},      {"a", "aa", true},  // find inside the replacement
        {"abc", "b", true},                        // the replacement inside find: a + b + c
        {"ba", "ab", true},                        // b + ab, and ab + a
        {"abc", "xa", true},                       // xa + bc
        {"abc", "cx", true},                       // ab + cx
        {"ab", "", true},                          // a + (removed) + b
    };
    for (const CascadeRow& row : rows) {
        EXPECT_EQ(replacementCanCascade(row.find, row.replacement), row.cascades)
            << hex(row.find) << " -> " << hex(row.replacement);
    }
    // By characters: 啊 (B0 A1) and 。 (A1 A3) share a byte, never a character; 中 and
    // 中文 share one.
    EXPECT_TRUE(replacementCanCascade("\xB0\xA1", "\xA1\xA3"));
    EXPECT_FALSE(replacementCanCascade("\xB0\xA1", "\xA1\xA3", Encoding::Gbk));
    EXPECT_TRUE(replacementCanCascade("\xD6\xD0", "\xD6\xD0\xCE\xC4", Encoding::Gbk));
    EXPECT_TRUE(replacementCanCascade("\xD6\xD0\xCE\xC4", "", Encoding::Gbk));
    EXPECT_FALSE(replacementCanCascade("\xD6\xD0", "", Encoding::Gbk));
}

// A seeded sweep over small alphabets, one encoding per case, that mix ASCII, whole
// characters and pieces that pair up with their neighbours (stray lead bytes, halves of
// four-byte characters, cut UTF-8 sequences), cut at random byte counts so that texts
// often end in a cut character; texts of 0-24 bytes, then a fiftieth as many of up to 300. A longer
// sweep by hand (the seed is optional):
//   VORLANE_PROGRESSIVE_SWEEP=5000000 VORLANE_PROGRESSIVE_SEED=7 text_tests
//     --gtest_filter=ProgressiveReplaceTest.AgreesWithTheLiteralRuleOnRandomCases
TEST(ProgressiveReplaceTest, AgreesWithTheLiteralRuleOnRandomCases) {
    std::uint64_t cases = 100000;
    std::uint64_t seed = 20240611;
    if (const char* env = std::getenv("VORLANE_PROGRESSIVE_SWEEP")) {
        cases = std::strtoull(env, nullptr, 10);
    }
    if (const char* env = std::getenv("VORLANE_PROGRESSIVE_SEED")) {
        seed = std::strtoull(env, nullptr, 10);
    }
    std::uint64_t state = seed;
    auto next = [&state](std::uint64_t below) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % below;
    };
    // Per encoding: whole characters, and pieces that pair up with their neighbours.
    // clang-format off
    const std::vector<std::string> tokensOf[3] = {
        {   // gbk
            "a", "b", "c", "A",                  // letters; A is the case partner of a
            "\xD6\xD0", "\xB0\xA1", "\xB0\xB0",  // 中, 啊, and a character of two equal bytes
            "\x81\x40", "\xB0\x61",              // GBK pairs whose trail byte is below 0x80
            "\x81", "\xB0", "\xFE",              // stray lead bytes
        },
        {   // gb18030
            "a", "0", "9",                       // digits are the second and fourth bytes
            "\x95\x32\x82\x36", "\x81\x30\x81\x30",  // 𠀀 and another four-byte character
            "\xD6\xD0", "\x81\x30", "\x95\x32",    // 中, and halves of four-byte ones
            "\x81", "\x82",                      // stray lead bytes
        },
        {   // utf-8
            "a", "b",
            "\xE4\xB8\xAD", "\xE6\x96\x87",          // 中 文
            "\xF0\xA0\x80\x80", "\xC3\xA9",          // 𠀀 é
            "\xE4\xB8", "\xE4", "\xB8", "\xAD", "\xF0\xA0",  // cut sequences, stray bytes
        },
    };
    const Encoding encodings[3] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    // clang-format on
    // Bytes drawn from a few tokens, cut to exactly `length` bytes.
    auto draw = [&](const std::vector<std::string>& alphabet, std::size_t length) {
        std::string out;
        while (out.size() < length) {
            out += alphabet[next(alphabet.size())];
        }
        out.resize(length);
        return out;
    };
    std::size_t failures = 0;
    // Every 50th case has a text of up to 300 bytes, long enough for the searches'
    // 16-byte steps and for many passes.
    for (std::uint64_t c = 0; c < cases + cases / 50 && failures < 10; ++c) {
        const std::size_t longest = c < cases ? 24 : 300;
        const Encoding encoding = encodings[c % 3];
        const std::vector<std::string>& tokens = tokensOf[c % 3];
        std::vector<std::string> alphabet;
        const std::size_t kinds = 1 + next(4);
        for (std::size_t k = 0; k < kinds; ++k) {
            alphabet.push_back(tokens[next(tokens.size())]);
        }
        const std::string find = draw(alphabet, 1 + next(4));
        std::string replacement = draw(alphabet, 1 + next(4));
        if (next(6) == 0) {
            // A replacement that holds its own find text grows the buffer with every pass.
            replacement = draw(alphabet, next(2)) + find + draw(alphabet, next(2));
        } else if (next(10) == 0) {
            replacement.clear();
        }
        std::string text = draw(alphabet, next(longest + 1));
        if (next(8) == 0 && !text.empty()) {
            text.back() = static_cast<char>(0x80 + next(0x80));  // a last byte of 0x80 or more
        }
        std::size_t bound = 600;
        if (next(4) == 0) {
            // Exactly at the result's length and one byte short of it.
            const auto exact =
                reference::literalProgressiveReplace(text, find, replacement, bound, encoding);
            if (!exact.tooLarge && exact.text.size() >= 2) {
                bound = exact.text.size() - next(2);
            }
        }
        // A text without half characters lets the fast paths take more gb18030 pairs.
        const bool noHalves = !hasHalfCharacters(encoding, text) && next(2) == 0;
        const std::string problem =
            disagreement(kAllEngines, text, find, replacement, bound, encoding, noHalves);
        if (!problem.empty()) {
            ++failures;
            ADD_FAILURE() << "case " << c << " (seed " << seed << "): " << problem;
        }
    }
}

// Texts of several blocks with the real sizes: edits that straddle blocks, a front that
// travels back through thousands of characters while input keeps arriving, growth that
// splits blocks, shrinking that empties them.
TEST(ProgressiveReplaceTest, AgreesWithTheLiteralRuleOnLongCascades) {
    std::string wave;
    for (int i = 0; i < 3000; ++i) {
        wave += (i % 7 == 3) ? "a" : (i % 5 == 0 ? "\xD6\xD0" : "b");
    }
    struct Long {
        std::string text, find, replacement;
        Encoding encoding = Encoding::Gbk;
    };
    const Long cases[] = {
        {std::string(9000, 'b') + "a" + std::string(9000, 'c'), "ba", "ab"},
        {std::string(9000, 'b') + "a" + std::string(9000, 'c'), "ba", "abx"},
        {std::string(20000, 'a'), "aa", "a"},
        {std::string(6000, 'a') + std::string(6000, 'b'), "ab", ""},
        {wave + wave + wave, "ba", "ab"},
        {wave + wave + wave, "b\xD6", "\xD6\xD0"},
        {std::string(12000, 'x') + "a", "a", "aa"},
        // Replacements that pair up with their neighbours, over long lines without a byte
        // that ends every character: the boundaries move over whole stretches.
        {wave + wave, "b", "\xD6"},
        {wave + wave, "\xD6\xD0", "\xD0"},
        {std::string(3000, '\x95') + "b" + std::string(3000, '\xB0'), "b", "\x81\x30",
         Encoding::Gb18030},
        {std::string(4000, '\xAD') + "\xE4\xB8\xAD" + std::string(2000, '\xAD'), "\xAD", "\xE4\xB8",
         Encoding::Utf8},
    };
    for (const Long& one : cases) {
        EXPECT_EQ(disagreement(kLongTextEngines, one.text, one.find, one.replacement, 1u << 20,
                               one.encoding),
                  "");
    }
}

TEST(ProgressiveReplaceTest, StopsAtTheGrowthBound) {
    // Doubling with every character: 2^41 bytes if nothing stopped it.
    const std::string text(40, 'a');
    for (const Engine& engine : kAllEngines) {
        EXPECT_EQ(engine.run(text, "a", "aa", {.bound = 1u << 16}).status, ReplaceStatus::TooLarge)
            << engine.name;
    }
    EXPECT_EQ(progressiveReplace(text, "a", "aa").status, ReplaceStatus::TooLarge);
    // A front that grows quadratically without holding find (about 8 MB in all): the
    // work stops soon after the bound is passed instead of building the whole result.
    const std::string front = std::string(4000, 'b') + "a" + std::string(4000, 'c');
    int calls = 0;
    const StepResult stopped = progressiveReplace(front, "ba", "aab",
                                                  {.checkpoint =
                                                       [&] {
                                                           ++calls;
                                                           return true;
                                                       },
                                                   .bound = 1u << 16});
    EXPECT_EQ(stopped.status, ReplaceStatus::TooLarge);
    EXPECT_LT(calls, 1000);  // building it all takes over 3,600 checkpoints
    // A pair that cannot cascade grows with the input only.
    EXPECT_EQ(progressiveReplace(std::string(100, 'a'), "a", "bb", {.bound = 199}).status,
              ReplaceStatus::TooLarge);
    EXPECT_EQ(progressiveReplace(std::string(100, 'a'), "a", "bb", {.bound = 200}).text.size(),
              200u);

    EXPECT_EQ(progressiveGrowthBound(0), std::size_t{64} << 20);
    EXPECT_EQ(progressiveGrowthBound(std::size_t{10} << 20), std::size_t{640} << 20);
    EXPECT_EQ(progressiveGrowthBound(SIZE_MAX / 2), SIZE_MAX);
}

TEST(ProgressiveReplaceTest, CallsTheCheckpointOftenAndStopsWhenItSaysSo) {
    std::string novel;
    while (novel.size() < (1u << 20)) {
        novel += "\xB5\xC4\xCE\xD2 ba\xA1\xA3\r\n";
    }
    struct Pair {
        const char* find;
        const char* replacement;
    };
    const Pair pairs[] = {{"\xB5\xC4", "\xB5\xD8"}, {"ba", "ab"}};
    for (const Pair& pair : pairs) {
        int calls = 0;
        const StepResult done =
            progressiveReplace(novel, pair.find, pair.replacement, {.checkpoint = [&] {
                                   ++calls;
                                   return true;
                               }});
        EXPECT_EQ(done.status, ReplaceStatus::Done);
        EXPECT_GE(calls, static_cast<int>(novel.size() / 16384)) << pair.find;

        int callsAfterStop = 0;
        bool stopped = false;
        const StepResult halted =
            progressiveReplace(novel, pair.find, pair.replacement, {.checkpoint = [&] {
                                   if (stopped) {
                                       ++callsAfterStop;
                                   }
                                   stopped = stopped || ++calls > 40;
                                   return !stopped;
                               }});
        EXPECT_EQ(halted.status, ReplaceStatus::Stopped);
        EXPECT_TRUE(halted.text.empty());
        EXPECT_EQ(callsAfterStop, 0);
    }

    // Short inputs whose passes grow large still reach the checkpoint inside them: a
    // doubling pair, and one whose stray bytes leave no sync point in what it builds, so
    // that every look for the sync points around an insertion goes far back.
    struct Growing {
        Encoding encoding;
        std::string text, find, replacement;
    };
    std::string stray;
    for (int i = 0; i < 12; ++i) {
        stray +=
            "\xB0\xA2"
            "a";
    }
    const Growing growing[] = {
        {Encoding::Gbk, std::string(24, 'a'), "a", "aa"},
        {Encoding::Utf8, stray, "\xB0\xA2", "\xB0\xA2\xB0\xA2"},
    };
    for (const Growing& row : growing) {
        int calls = 0;
        const StepResult halted = progressiveReplace(
            row.text, row.find, row.replacement,
            {.encoding = row.encoding, .checkpoint = [&] { return ++calls < 5; }});
        EXPECT_EQ(halted.status, ReplaceStatus::Stopped) << encodingName(row.encoding);
        EXPECT_EQ(calls, 5) << encodingName(row.encoding);
    }
}
