#include "text/ReplacePlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/OnePassRunStep.h"
#include "text/ProgressiveReplace.h"

using namespace vorlane;

namespace {

// The rule: one pair after another, each with the progressive replace.
struct InTurn {
    ReplaceStatus status = ReplaceStatus::Done;
    std::string text;
    std::size_t failedPair = 0;
    std::uint64_t replacements = 0;
};

InTurn applyInTurn(Encoding encoding, const std::vector<PairBytes>& pairs, std::string text,
                   std::size_t bound = 0) {
    std::uint64_t replacements = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const StepResult result = progressiveReplace(text, pairs[k].find, pairs[k].replacement,
                                                     {.encoding = encoding, .bound = bound});
        if (result.status != ReplaceStatus::Done) {
            return {result.status, {}, k};
        }
        text = result.text.bytes();
        replacements += result.replacements;
    }
    return {ReplaceStatus::Done, text, 0, replacements};
}

std::string describe(const std::vector<PairBytes>& pairs, const std::string& text) {
    std::string out = "text \"" + text + "\" pairs";
    for (const PairBytes& pair : pairs) {
        out += " [" + pair.find + " -> " + pair.replacement + "]";
    }
    return out;
}

}  // namespace

TEST(ReplacePlanTest, ListsThatMustGoInTurn) {
    struct Row {
        std::vector<PairBytes> pairs;
        std::string text, expected;
        std::size_t steps;
        std::uint64_t replacements;  // every pair's, summed
    };
    const Row rows[] = {
        // A chain: what the first pair puts in, the second takes.
        {{{"a", "b"}, {"b", "c"}}, "ab", "cc", 2, 3},
        // Overlapping finds: the first pair takes "ab", and "bc" is gone.
        {{{"ab", "x"}, {"bc", "y"}}, "abc", "xc", 2, 1},
        // Removing a character joins its neighbours into a later find.
        {{{"x", ""}, {"ab", "y"}}, "axb", "y", 2, 2},
        // A table of characters: one pass; a repeated find keeps the first replacement.
        {{{"的", "地"}, {"暢", "畅"}, {"的", "得"}, {"x", "y"}}, "的暢x的", "地畅y地", 1, 4},
        // A cascading pair goes alone, between two runs; every pass's replacements count
        // (bba → bab → abb).
        {{{"的", "地"}, {"ba", "ab"}, {"x", "y"}}, "bbax的", "abby地", 3, 4},
    };
    for (const Row& row : rows) {
        const ReplacePlan plan(Encoding::Utf8, row.pairs);
        EXPECT_EQ(plan.steps().size(), row.steps) << describe(row.pairs, row.text);
        const StepResult applied = plan.apply(row.text, {});
        EXPECT_EQ(applied.text.bytes(), row.expected) << describe(row.pairs, row.text);
        EXPECT_EQ(applied.replacements, row.replacements) << describe(row.pairs, row.text);
        const InTurn inTurn = applyInTurn(Encoding::Utf8, row.pairs, row.text);
        EXPECT_EQ(inTurn.text, row.expected);
        EXPECT_EQ(inTurn.replacements, row.replacements);
    }
}

// Random lists over small alphabets, one encoding per case: whole characters, characters
// that share bytes, and pieces that pair up with their neighbours; chains (a replacement
// that is a later find), repeated finds, overlapping finds, cascading and self-feeding
// pairs, empty replacements. A longer sweep by hand:
//   VORLANE_PLAN_SWEEP=2000000 text_tests --gtest_filter=ReplacePlanTest.*
TEST(ReplacePlanTest, AgreesWithThePairsInTurnOnRandomLists) {
    std::uint64_t cases = 60000;
    if (const char* env = std::getenv("VORLANE_PLAN_SWEEP")) {
        cases = std::strtoull(env, nullptr, 10);
    }
    std::uint64_t state = 20261213;
    auto next = [&state](std::uint64_t below) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % below;
    };
    // clang-format off
    const std::vector<std::string> tokensOf[3] = {
        {"a", "b", "c", "\xD6\xD0", "\xB0\xA1", "\xA1\xB0", "\xB0\x61", "\x81", "\xB0"},
        {"a", "0", "\x95\x32\x82\x36", "\x81\x30\x81\x30", "\xD6\xD0", "\x81\x30", "\x81"},
        {"a", "b", "\xE4\xB8\xAD", "\xE6\x96\x87", "\xF0\xA0\x80\x80", "\xE4\xB8", "\xAD"},
    };
    // clang-format on
    const Encoding encodings[3] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    std::size_t failures = 0;
    std::size_t onePassSteps = 0;
    for (std::uint64_t c = 0; c < cases && failures < 10; ++c) {
        const Encoding encoding = encodings[c % 3];
        const std::vector<std::string>& tokens = tokensOf[c % 3];
        auto draw = [&](std::size_t count) {
            std::string out;
            for (std::size_t k = 0; k < count; ++k) {
                out += tokens[next(tokens.size())];
            }
            return out;
        };
        // Tables of single tokens most of the time, so that one pass has work to do.
        const bool table = next(3) != 0;
        std::vector<PairBytes> pairs(1 + next(10));
        for (PairBytes& pair : pairs) {
            pair.find = draw(table ? 1 : 1 + next(3));
            pair.replacement = draw(table ? 1 : next(4));
        }
        if (next(4) == 0 && pairs.size() >= 2) {
            // A chain or a repeated find.
            const std::size_t j = next(pairs.size() - 1);
            const std::size_t k = j + 1 + next(pairs.size() - j - 1);
            if (next(2) == 0) {
                pairs[k].find = pairs[j].replacement.empty() ? pairs[k].find : pairs[j].replacement;
            } else {
                pairs[k].find = pairs[j].find;
            }
        }
        if (next(8) == 0) {
            PairBytes& pair = pairs[next(pairs.size())];
            pair.replacement = pair.find + draw(1);  // feeds itself
        }
        const std::string text = draw(next(40));
        const ReplacePlan plan(encoding, pairs);
        for (const std::unique_ptr<ReplaceStep>& step : plan.steps()) {
            const bool run = dynamic_cast<const OnePassRunStep*>(step.get()) != nullptr;
            onePassSteps += run && step->last() - step->first() > 1 ? 1 : 0;
        }
        // A small bound keeps the self-feeding pairs short, and puts TooLarge in reach.
        const std::size_t bound = 300;
        const InTurn expected = applyInTurn(encoding, pairs, text, bound);
        const StepResult got = plan.apply(text, {}, {}, bound);
        if (got.status != expected.status || got.text.bytes() != expected.text ||
            (got.status == ReplaceStatus::TooLarge && got.failedPair != expected.failedPair) ||
            (got.status == ReplaceStatus::Done && got.replacements != expected.replacements)) {
            ++failures;
            ADD_FAILURE() << "case " << c << " (" << encodingName(encoding)
                          << "): " << describe(pairs, text) << ": expected \"" << expected.text
                          << "\", got \"" << got.text.bytes() << "\"";
        }
    }
    // The sweep must have gone through the one-pass path, not only around it.
    EXPECT_GT(onePassSteps, cases / 4);
}

TEST(ReplacePlanTest, GrowthBoundStopsAtThePairThatPassesIt) {
    // 1.2 MB; the second pair makes it about 120 MB, past 64 times its input.
    std::string text;
    for (int i = 0; i < 600000; ++i) {
        text += "ac";
    }
    const std::vector<PairBytes> pairs = {{"a", "b"}, {"c", std::string(200, 'd')}};
    const ReplacePlan plan(Encoding::Gbk, pairs);
    ASSERT_EQ(plan.steps().size(), 1u);
    const StepResult got = plan.apply(text, {});
    EXPECT_EQ(got.status, ReplaceStatus::TooLarge);
    EXPECT_EQ(got.failedPair, 1u);

    // A pair with an empty find (one whose find the encoding cannot hold) changes nothing,
    // but a text already past a bound given from outside fails at it, as in turn; here the
    // half character keeps the list from running in one pass.
    const std::string halves = "\x81\x30" + std::string(199, 'a');
    const ReplacePlan empty(Encoding::Gb18030, {{"", ""}});
    const StepResult past = empty.apply(halves, {}, {}, 200);
    EXPECT_EQ(past.status, ReplaceStatus::TooLarge);
    EXPECT_EQ(past.failedPair, 0u);
    EXPECT_EQ(
        progressiveReplace(halves, "", "", {.encoding = Encoding::Gb18030, .bound = 200}).status,
        ReplaceStatus::TooLarge);
}

TEST(ReplacePlanTest, StopsWhenTheCheckpointSaysSo) {
    const std::string text(1 << 20, 'a');
    const ReplacePlan plan(Encoding::Gbk, {{"a", "b"}, {"x", "y"}});
    int calls = 0;
    const StepResult got = plan.apply(text, [&] { return ++calls < 3; });
    EXPECT_EQ(got.status, ReplaceStatus::Stopped);
    EXPECT_TRUE(got.text.empty());
}
