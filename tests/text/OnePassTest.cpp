/*
 * Tests the one-pass replacement of LongestMatch against onePassLiterally, a reference that
 * follows the rule stated below word for word. The worked examples check both the engine and the
 * reference against fixed outputs and counts. The random sweep checks only that the two agree. The
 * last test checks that ReplacePlan in OnePass mode builds a single LongestMatchStep, reports
 * which bytes may cut a file into pieces, and gives Stopped or TooLarge when a callback or a size
 * limit ends the run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProgressiveReference.h"
#include "text/LongestMatch.h"
#include "text/LongestMatchStep.h"
#include "text/ReplacePlan.h"

// The one-pass rule: at each boundary the longest find that matches there and ends on a
// boundary wins (equal finds: the earlier pair), its replacement is written and the walk
// goes on after it; replacements are never looked at again.
namespace {

using vorlane::Encoding;
using vorlane::LongestMatch;
using vorlane::ReplaceStatus;
using vorlane::StepResult;

using Literal = vorlane::reference::OnePassResult;
using vorlane::reference::onePassLiterally;

// One case: the pairs in list order (order breaks ties between equal finds), the input bytes, and
// the expected output and replacement count.
struct Example {
    const char* name;
    Encoding encoding;
    std::vector<LongestMatch::Entry> pairs;
    std::string text;
    std::string expected;
    std::uint64_t count;
};

TEST(OnePassTest, WorkedExamples) {
    // Trace of the second example: at the first 头 both 头发 and 头 match, and the longer wins, giving
    // 頭髮. Then 发 gives 發 and 头 gives 頭, for three replacements. In "never rescanned", a becomes ab
    // and the walk resumes after the source a, so only the source b becomes c.
    const Example examples[] = {
        {"a swap", Encoding::Utf8, {{"甲", "乙"}, {"乙", "甲"}}, "甲乙丙甲", "乙甲丙乙", 3},
        {"the phrase before its characters",
         Encoding::Utf8,
         {{"发", "發"}, {"头发", "頭髮"}, {"头", "頭"}},
         "头发发头",
         "頭髮發頭",
         3},
        {"equal finds: the earlier pair", Encoding::Utf8, {{"a", "1"}, {"a", "2"}}, "aa", "11", 2},
        {"never rescanned", Encoding::Utf8, {{"a", "ab"}, {"b", "c"}}, "ab", "abc", 2},
        {"the longest that ends on a boundary",
         Encoding::Utf8,
         {{"中", "1"}, {"中\xE6", "2"}},
         "中文",
         "1文",
         1},
        {"gbk: not across the join of two characters",
         Encoding::Gbk,
         {{"\xD0\xD6", "X"}},  // the tail of 中 and the head of 中
         "\xD6\xD0\xD6\xD0",
         "\xD6\xD0\xD6\xD0",
         0},
        {"gb18030: a four-byte character is never split",
         Encoding::Gb18030,
         {{"2", "\xA3\xB2"}},
         "2\x95\x32\x82\x36",
         "\xA3\xB2\x95\x32\x82\x36",
         1},
        {"an empty find does nothing", Encoding::Gbk, {{"", "x"}, {"a", "b"}}, "aa", "bb", 2},
        {"empty replacements delete", Encoding::Gbk, {{"ab", ""}}, "xabyab", "xy", 2},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        const LongestMatch engine(example.encoding, example.pairs);
        // {} passes no stop callback. Further down, a callback that returns false ends the run as
        // Stopped.
        const StepResult result = engine.apply(example.text, {});
        ASSERT_EQ(result.status, ReplaceStatus::Done);
        EXPECT_EQ(result.text.bytes(), example.expected);
        EXPECT_EQ(result.replacements, example.count);
        const Literal literal = onePassLiterally(example.text, example.pairs, example.encoding);
        EXPECT_EQ(literal.text, example.expected);
        EXPECT_EQ(literal.replacements, example.count);
    }
}

// Random lists with swaps, finds that are prefixes of each other, equal finds, whole and
// half characters, in all three encodings, against the rule word for word. A longer sweep
// by hand: VORLANE_ONE_PASS_SWEEP=2000000 text_tests --gtest_filter=OnePassTest.*
TEST(OnePassTest, AgreesWithTheRuleOnRandomLists) {
    // Default number of cases. The environment variable overrides it, and strtoull gives 0 for
    // text that is not a number, which runs no cases.
    std::uint64_t cases = 40000;
    if (const char* env = std::getenv("VORLANE_ONE_PASS_SWEEP")) {
        cases = std::strtoull(env, nullptr, 10);
    }
    std::uint64_t state = 1213;
    // A fixed-seed mixing generator, so a reported case number is drawn the same way on every run.
    // The modulo gives a value in [0, below).
    auto next = [&state](std::uint64_t below) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % below;
    };
    // clang-format off
    const std::vector<std::string> tokensOf[3] = {
        {"a", "b", "\xD6\xD0", "\xB0\xA1", "\xA1\xB0", "\xB0\x61", "\x81", "\xB0"},
        {"a", "0", "\x95\x32\x82\x36", "\x81\x30\x81\x30", "\xD6\xD0", "\x81\x30", "\x81"},
        {"a", "b", "\xE4\xB8\xAD", "\xE6\x96\x87", "\xF0\xA0\x80\x80", "\xE4\xB8", "\xAD"},
    };
    // clang-format on
    const Encoding encodings[3] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    int failures = 0;
    // Stops after ten failures so the report stays short.
    for (std::uint64_t c = 0; c < cases && failures < 10; ++c) {
        // The encoding and its tokens rotate with the case number. Each token list mixes whole
        // characters with partial ones, so finds and texts may start or end inside a character.
        const Encoding encoding = encodings[c % 3];
        const std::vector<std::string>& tokens = tokensOf[c % 3];
        auto draw = [&](std::size_t count) {
            std::string out;
            for (std::size_t k = 0; k < count; ++k) {
                out += tokens[next(tokens.size())];
            }
            return out;
        };
        // One to eight pairs. Finds are one to three tokens and never empty; replacements are zero
        // to two tokens and may be empty.
        std::vector<LongestMatch::Entry> pairs(1 + next(8));
        for (auto& pair : pairs) {
            pair.find = draw(1 + next(3));
            pair.replacement = draw(next(3));
        }
        // Half the time, when there are at least two pairs, one pair is rewritten to relate to
        // another. j and k may name the same pair.
        if (pairs.size() >= 2 && next(2) == 0) {
            const std::size_t j = next(pairs.size());
            const std::size_t k = next(pairs.size());
            switch (next(3)) {
                case 0:  // a swap
                    // Pair k becomes the reverse of pair j. If j's replacement is empty, k keeps
                    // its own find so that no empty find is created.
                    pairs[k] = {pairs[j].replacement.empty() ? pairs[k].find : pairs[j].replacement,
                                pairs[j].find};
                    break;
                case 1:  // a prefix
                    pairs[k].find = pairs[j].find + draw(1);
                    break;
                default:  // an equal find
                    pairs[k].find = pairs[j].find;
            }
        }
        const std::string text = draw(next(14));
        const LongestMatch engine(encoding, pairs);
        // SIZE_MAX as the size limit, so no case ends as TooLarge.
        const StepResult result = engine.apply(text, {}, SIZE_MAX);
        const Literal literal = onePassLiterally(text, pairs, encoding);
        if (result.text.bytes() != literal.text || result.replacements != literal.replacements) {
            ++failures;
            ADD_FAILURE() << "case " << c << " encoding " << vorlane::encodingName(encoding);
        }
    }
}

TEST(OnePassTest, PlanAppliesTheListByItsOwnRuleAndStops) {
    const vorlane::ReplacePlan plan(Encoding::Gbk, {{"a", "b", nullptr}, {"b", "a", nullptr}},
                                    vorlane::MatchMode::OnePass);
    ASSERT_EQ(plan.steps().size(), 1u);
    EXPECT_NE(dynamic_cast<const vorlane::LongestMatchStep*>(plan.steps()[0].get()), nullptr);
    // "abba" is walked once: each a becomes b and each b becomes a, giving "baab" with four
    // replacements. A cascade would have turned the swapped letters back.
    const auto swapped = plan.apply("abba", {});
    EXPECT_EQ(swapped.text.bytes(), "baab");
    EXPECT_EQ(swapped.replacements, 4u);
    // Neither pair holds a line break: a big file may go through in pieces.
    EXPECT_TRUE(plan.pieceBreaks()['\n']);
    EXPECT_FALSE(plan.pieceBreaks()['a']);

    const std::string big(300000, 'a');
    // The callback returns false at once, so the run over 300000 bytes reports Stopped instead of
    // Done.
    const auto stopped = plan.apply(big, [] { return false; });
    EXPECT_EQ(stopped.status, ReplaceStatus::Stopped);
    // Each a grows to 100 bytes, so 300000 of them would need 30,000,000 bytes, far past the
    // 1,000,000 limit. failedPair names pair 0 as the one that grew the text.
    const LongestMatch growing(Encoding::Gbk, {{"a", std::string(100, 'x')}});
    const auto tooLarge = growing.apply(big, {}, 1000000);
    EXPECT_EQ(tooLarge.status, ReplaceStatus::TooLarge);
    EXPECT_EQ(tooLarge.failedPair, 0u);
}

}  // namespace
