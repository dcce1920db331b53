/*
 * Tests Pattern, the regular-expression step: a pattern and its replacement are compiled together,
 * then applied to text in GBK, GB18030 or UTF-8. The worked examples run in all three encodings by
 * converting UTF-8 literals with convertText. Further tests cover bytes that form no character,
 * refusals at compile time, replacements an encoding cannot hold, match and time limits, and
 * stopping. A random sweep compares each result with PCRE2's own global substitute on the UTF-8
 * form of the same text, and a last test checks the order of steps in ReplacePlan.
 */
#include <gtest/gtest.h>

// Must come before pcre2.h to select the 8-bit library, whose functions the sweep calls directly
// on UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/Pattern.h"
#include "text/PatternStep.h"
#include "text/ReplacePlan.h"
#include "text/TextCodec.h"

namespace {

using vorlane::Encoding;
using vorlane::Pattern;
using vorlane::ReplaceStatus;
using vorlane::StepResult;

std::shared_ptr<const Pattern> compiled(const std::string& pattern,
                                        const std::string& replacement) {
    // The variant holds either a Problem or the shared compiled pattern. A Problem is recorded as
    // a test failure and null is returned.
    auto made = Pattern::compile(pattern, replacement);
    if (auto* problem = std::get_if<Pattern::Problem>(&made)) {
        ADD_FAILURE() << pattern << ": " << problem->message;
        return nullptr;
    }
    return std::get<std::shared_ptr<const Pattern>>(made);
}

// UTF-8 text (a literal in this file) in `encoding`.
std::string in(Encoding encoding, const std::string& utf8) {
    // Only the converted bytes are kept. Callers rely on the result being empty when a character
    // cannot be converted, as with 𠀀 in GBK.
    return vorlane::convertText(utf8, Encoding::Utf8, encoding).bytes;
}

struct Example {
    const char* name;
    std::string pattern;
    std::string replacement;
    std::string text;  // UTF-8 characters, given to every encoding
    std::string expected;
    std::uint64_t count;
};

TEST(PatternTest, WorkedExamplesInEveryEncoding) {
    // Trace of "empty matches": an empty match before a gives "-", then a is copied, x gives "-",
    // an empty match right after it gives another "-", b is copied, and a final empty match gives
    // "-". The result is "-a--b-" with 4 replacements.
    const Example examples[] = {
        {"a class of Chinese characters", "[一-龥]+", "<$0>", "ab中文，c字", "ab<中文>，c<字>", 2},
        {"renumbering chapters", "^第(\\d+)章", "第${1}回", "第12章 风起\r\n第3章\r\n",
         "第12回 风起\r\n第3回\r\n", 2},
        {"digits are Unicode digits", "\\d+", "#", "12 ３４ 五", "# # 五", 2},
        {"an advertisement line", "^本章未完.*\\R", "", "甲\n本章未完，请点击下一页\n乙\n",
         "甲\n乙\n", 1},
        {"indenting paragraphs", "^(?=\\S)", "　　", "第一段\n\n第二段", "　　第一段\n\n　　第二段",
         2},
        {"a swap by groups", "(甲)(乙)", "$2$1", "甲乙甲乙", "乙甲乙甲", 2},
        {"named groups and case", "(?<w>[a-z]+)", "\\U${w}\\E!", "ab 中 cd", "AB! 中 CD!", 2},
        {"empty matches", "x*", "-", "axb", "-a--b-", 4},
        {"a four-byte character is one character", "^.$", "[$0]", "𠀀\n中\nab", "[𠀀]\n[中]\nab",
         2},
        {"a group that did not take part gives nothing", "(a)|b", "<$1>", "ab", "<a><>", 2},
        {"no match leaves the text", "z", "y", "中文", "中文", 0},
    };
    // Both the input and the expected text are converted, so the counts must be the same in every
    // encoding.
    for (const Encoding encoding : {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8}) {
        for (const Example& example : examples) {
            SCOPED_TRACE(std::string(vorlane::encodingName(encoding)) + ": " + example.name);
            const std::string text = in(encoding, example.text);
            // Skips an example whose characters the encoding cannot convert: the converted text is
            // then empty while the UTF-8 text is not.
            if (text.empty() != example.text.empty()) {
                continue;  // GBK has no 𠀀
            }
            const auto pattern = compiled(example.pattern, example.replacement);
            ASSERT_NE(pattern, nullptr);
            const StepResult result = pattern->apply(encoding, text, {});
            ASSERT_EQ(result.status, ReplaceStatus::Done) << result.problem;
            EXPECT_EQ(result.text.bytes(), in(encoding, example.expected));
            EXPECT_EQ(result.replacements, example.count);
        }
    }
}

// Pattern matching sees only decoded characters. Bytes that decode to none are copied unchanged
// and split the text, so no match spans them.
TEST(PatternTest, BytesThatAreNoCharacterAreKeptAndNeverMatched) {
    struct Case {
        const char* name;
        Encoding encoding;
        std::string pattern;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        // 乤 is 81 61 in GBK: its trail byte is no "a".
        {"gbk trail byte", Encoding::Gbk, "a", "\x81\x61 a", "\x81\x61 A"},
        // A lone lead byte at the end, and a pair that is no GBK character.
        {"gbk stray bytes", Encoding::Gbk, ".", "a\xFF\x20", "A\xFF\x20"},
        {"gb18030 half a character", Encoding::Gb18030, ".", "\x81\x30", "\x81\x30"},
        {"gb18030 digits inside a character", Encoding::Gb18030, "2", "\x95\x32\x82\x36 2",
         "\x95\x32\x82\x36 A"},
        {"utf-8 invalid bytes", Encoding::Utf8, ".+",
         "ab\xFF\xC0\x80"
         "cd\xE4\xB8",
         "A\xFF\xC0\x80"
         "A\xE4\xB8"},
        {"utf-8 a cut sequence splits a run", Encoding::Utf8, "a+",
         "aa\xE4\xB8"
         "aa",
         "A\xE4\xB8"
         "A"},
    };
    // In "utf-8 invalid bytes", .+ matches "ab" and "cd" as two runs, each replaced by A, and the
    // invalid bytes between them are kept as they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pattern = compiled(c.pattern, "A");
        const StepResult result = pattern->apply(c.encoding, c.text, {});
        ASSERT_EQ(result.status, ReplaceStatus::Done);
        EXPECT_EQ(result.text.bytes(), c.expected);
    }
}

TEST(PatternTest, RefusalsAndFailures) {
    // The problem is in the pattern, not the replacement, and its position is reported as
    // character 2.
    const auto bad = Pattern::compile("a(", "x");
    ASSERT_TRUE(std::holds_alternative<Pattern::Problem>(bad));
    EXPECT_FALSE(std::get<Pattern::Problem>(bad).inReplacement);
    EXPECT_EQ(std::get<Pattern::Problem>(bad).character, 2u);
    // A reference to group 2 when the pattern has only one group is caught at compile time and
    // flagged as a replacement problem.
    const auto missingGroup = Pattern::compile("(a)", "$2");
    ASSERT_TRUE(std::holds_alternative<Pattern::Problem>(missingGroup));
    EXPECT_TRUE(std::get<Pattern::Problem>(missingGroup).inReplacement);
    // An unknown name, an unknown escape, an unclosed brace and a bare dollar are each refused as
    // replacement problems before any text is searched.
    for (const char* replacement : {"${nosuch}", "\\q", "${1", "$"}) {
        const auto refused = Pattern::compile("(a)", replacement);
        ASSERT_TRUE(std::holds_alternative<Pattern::Problem>(refused)) << replacement;
        EXPECT_TRUE(std::get<Pattern::Problem>(refused).inReplacement) << replacement;
    }

    // A replacement GBK cannot hold fails the text and names the character.
    const auto emoji = compiled("a", "😀");
    // GBK cannot encode the emoji, so applying fails and notHeld names it. GB18030 can hold it, so
    // the same pattern succeeds there.
    const StepResult notHeld = emoji->apply(Encoding::Gbk, "xa", {});
    EXPECT_EQ(notHeld.status, ReplaceStatus::Failed);
    EXPECT_EQ(notHeld.notHeld, U'😀');
    EXPECT_EQ(emoji->apply(Encoding::Gb18030, "xa", {}).status, ReplaceStatus::Done);

    // Backtracking without end: one search past the match limit, or many searches that
    // each stay under it but together pass the time budget.
    vorlane::detail::tunePatternLimits(100000, 1000000);
    const auto runaway = compiled("(a+)+(b|c)", "x");
    // Forty a's followed by d: (a+)+ can split the run in a great many ways before failing on the
    // d.
    const StepResult limited = runaway->apply(Encoding::Utf8, std::string(40, 'a') + "d", {});
    EXPECT_EQ(limited.status, ReplaceStatus::Failed);
    EXPECT_FALSE(limited.problem.empty());
    // The match limit goes back up so each 14-a line fits under it, while the budget drops to
    // 20000, so the 4000 lines together pass it.
    vorlane::detail::tunePatternLimits(5000000, 20000);
    std::string lines;
    for (int k = 0; k < 4000; ++k) {
        lines += std::string(14, 'a') + "d\n";
    }
    EXPECT_EQ(runaway->apply(Encoding::Utf8, lines, {}).status, ReplaceStatus::Failed);
    // Sets both limits back for the tests that follow.
    vorlane::detail::tunePatternLimits(5000000, 1000000);

    const auto any = compiled(".", "x");
    // A callback that returns false stops the run over 100000 characters.
    EXPECT_EQ(any->apply(Encoding::Gbk, std::string(100000, 'a'), [] { return false; }).status,
              ReplaceStatus::Stopped);
}

// The same substitution done by PCRE2's own global substitute over the decoded text: our
// matching in windows, over the characters of another encoding, with the way back to its
// bytes, must give what it gives. A longer sweep by hand:
//   VORLANE_PATTERN_SWEEP=200000 text_tests --gtest_filter=PatternTest.*
TEST(PatternTest, AgreesWithAGlobalSubstituteOnTheDecodedText) {
    // Same override as in the one-pass sweep: the environment variable replaces the default count.
    std::uint64_t cases = 3000;
    if (const char* env = std::getenv("VORLANE_PATTERN_SWEEP")) {
        cases = std::strtoull(env, nullptr, 10);
    }
    std::uint64_t state = 99;
    auto next = [&state](std::uint64_t below) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % below;
    };
    // Pieces of UTF-8 text: ASCII, both line-break forms, a full-width digit, punctuation,
    // ideographs, and 𠀀, which is skipped for GBK below.
    const std::vector<std::string> characters = {"a",  "b",  "1",  "\n", "\r\n", " ",
                                                 "中", "文", "𠀀", "３", "，",   "字"};
    // The patterns cover empty matches, anchors, word boundaries, lookbehind, \R, case escapes and
    // swapped groups.
    const std::vector<std::pair<std::string, std::string>> patterns = {
        {"[一-龥]+", "<$0>"},   {"a*", "-"},          {"^", ">"},        {"$", "<"},
        {"(\\w)(\\w)", "$2$1"}, {"\\d", "#"},         {".", "$0$0"},     {"\\s+", " "},
        {"(?s).{3}", "[$0]"},   {"(a|中)b?", "${1}"}, {"\\b", "|"},      {"(?<=a)b", "B"},
        {"^.*$", ""},           {"\\R", "\\n"},       {"[^a]+", "\\U$0"}};
    int failures = 0;
    for (std::uint64_t c = 0; c < cases && failures < 10; ++c) {
        const Encoding encoding =
            std::array{Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8}[c % 3];
        const auto& [source, replacement] = patterns[next(patterns.size())];
        std::string utf8;
        // Long texts now and then, so that the searches go in windows.
        const std::size_t length = next(16) == 0 ? 2000 + next(4000) : next(20);
        for (std::size_t k = 0; k < length; ++k) {
            const std::string& character = characters[next(characters.size())];
            if (encoding == Encoding::Gbk && character == "𠀀") {
                continue;
            }
            utf8 += character;
        }
        const auto pattern = compiled(source, replacement);
        const StepResult ours = pattern->apply(encoding, in(encoding, utf8), {}, SIZE_MAX);

        int error = 0;
        PCRE2_SIZE offset = 0;
        // The reference is compiled with ANYCRLF newlines and the UTF, UCP and MULTILINE options.
        // Pattern must match in the same way for the outputs to agree.
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE, &error, &offset, context);
        pcre2_compile_context_free(context);
        // Sized at four times the input plus 64 bytes. pcre2_substitute writes the real length
        // into outLength, which trims the buffer. A result too long for the buffer makes it return
        // a negative code, which the assertion catches.
        std::string expected(utf8.size() * 4 + 64, '\0');
        PCRE2_SIZE outLength = expected.size();
        const int substituted = pcre2_substitute(
            code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), 0,
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY,
            nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
            reinterpret_cast<PCRE2_UCHAR*>(expected.data()), &outLength);
        pcre2_code_free(code);
        // On success the return value is the number of replacements, compared below with
        // ours.replacements.
        ASSERT_GE(substituted, 0);
        expected.resize(outLength);
        // The expected UTF-8 result is converted into the case's encoding before the bytes are
        // compared.
        if (ours.status != ReplaceStatus::Done || ours.text.bytes() != in(encoding, expected) ||
            ours.replacements != static_cast<std::uint64_t>(substituted)) {
            ++failures;
            ADD_FAILURE() << "case " << c << " " << vorlane::encodingName(encoding) << " /"
                          << source << "/ on " << utf8.substr(0, 80);
        }
    }
}

TEST(PatternTest, PlanRunsEachPatternOnceBetweenLiteralPairs) {
    // In turn: the literal pair cascades as always, the pattern is one pass.
    auto pattern = compiled("b", "bb");
    const vorlane::ReplacePlan plan(Encoding::Utf8,
                                    {{"a", "b", nullptr}, {{}, {}, pattern}, {"bb", "c", nullptr}});
    ASSERT_EQ(plan.steps().size(), 3u);
    EXPECT_NE(dynamic_cast<const vorlane::PatternStep*>(plan.steps()[1].get()), nullptr);
    EXPECT_FALSE(plan.pieceBreaks()['\n']);
    // Trace: the literal pair turns "ab\n" into "bb\n" (1). The pattern doubles each b once,
    // giving "bbbb\n" (2), without rescanning its own output. Then bb becomes c twice, giving
    // "cc\n" (2), for 5 in all.
    const auto result = plan.apply("ab\n", {});
    EXPECT_EQ(result.text.bytes(), "cc\n");
    EXPECT_EQ(result.replacements, 1u + 2u + 2u);
}

}  // namespace
