// Big files whose pairs allow it go through the batch replace in pieces that end after a
// byte no pair uses. The pieces are made a few bytes long here, so every such byte of a
// short text is a place where a piece may end: the output must be byte for byte what the
// whole-file read gives, for every encoding, byte-order mark, cut at a NUL and list.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "batch/ReplaceCore.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;
using vorlane::Encoding;
using vorlane::FileReplaceResult;
using vorlane::PairTable;
using vorlane::Text;
using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

class ReplaceInPieces : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vorlane-pieces-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        vorlane::detail::tuneReplacePieces(std::uint64_t{64} << 20, std::size_t{16} << 20);
        fs::remove_all(dir_);
    }

    struct Run {
        FileReplaceResult result;
        std::string output;  // "<none>" when no output was written
        bool keptText = false;
    };
    // Runs `input` through replaceFile whole, or in pieces of `piece` bytes.
    Run run(const std::string& input, const PairTable& pairs, std::size_t piece,
            std::optional<Encoding> forced = std::nullopt,
            const vorlane::ReplaceCheckpoint& checkpoint = {}) {
        vorlane::detail::tuneReplacePieces(piece == 0 ? std::uint64_t{64} << 20 : 0,
                                           piece == 0 ? std::size_t{16} << 20 : piece);
        const fs::path in = dir_ / "in.txt";
        const fs::path out = dir_ / "in.txt.bak.txt";
        fs::remove(out);
        spit(in, input);
        Text workText;
        Run run;
        run.result = vorlane::replaceFile(
            in.string(), [&] { return out.string(); }, pairs, checkpoint, {}, &workText, forced);
        run.output = fs::exists(out) ? slurp(out) : "<none>";
        run.keptText = !workText.empty();
        return run;
    }

    fs::path dir_;
};

using Pairs = std::vector<vorlane::Pair>;

PairTable table(const std::vector<std::pair<std::string, std::string>>& pairs,
                std::optional<Encoding> written = std::nullopt) {
    Pairs texts;
    for (const auto& [find, replacement] : pairs) {
        texts.push_back({Text(find), Text(replacement)});
    }
    return PairTable(std::move(texts), written);
}

// The same output whole and in pieces of 1, 3 and 8 bytes, for texts whose line breaks
// follow lone lead bytes, stand inside four-byte characters' neighbourhoods, come after a
// byte-order mark or a NUL, or are missing altogether.
TEST_F(ReplaceInPieces, giveTheWholeFileOutputForEveryEncodingAndShape) {
    const PairTable gbkPairs = table({{"\xD6\xD0", "\xCE\xC4"}, {"ab", "xyz"}, {"x", ""}});
    const PairTable utf8Pairs = table({{"中", "文字"}, {"ab", "b"}}, Encoding::Utf8);
    const PairTable gb18030Pairs =
        table({{"\x95\x32\x82\x36", "\xD6\xD0"}, {"\xD6\xD0", "A"}}, std::nullopt);
    struct Case {
        const char* what;
        std::string text;
        const PairTable* pairs;
        std::optional<Encoding> forced;
    };
    const std::vector<Case> cases = {
        {"gbk lines", "\xD6\xD0 ab\n\xD6\n\xD0\xD6\xD0\nab\xD6", &gbkPairs, {}},
        {"lone lead before each break", "\xD6\n\xD6\n\xD6\xD0\nab\n", &gbkPairs, {}},
        {"no break at all", "ab\xD6\xD0ab\xD6\xD0ab", &gbkPairs, {}},
        {"empty", "", &gbkPairs, {}},
        {"only breaks", "\n\n\n", &gbkPairs, {}},
        {"cut at a NUL", std::string("ab\n\xD6\xD0\n\0ab\nab\n", 12), &gbkPairs, {}},
        {"utf-8 with a mark", "\xEF\xBB\xBF中ab\n中\nab中\n", &utf8Pairs, {}},
        {"utf-8 invalid late", "中ab\n中\n\xD6\xD0\n", &utf8Pairs, {}},
        {"utf-8 forced on gbk", "\xD6\xD0\nab\n", &utf8Pairs, Encoding::Utf8},
        {"gb18030 four-byte", "a\x95\x32\x82\x36\n\xD6\xD0\n\x81\x30\n", &gb18030Pairs, {}},
        {"gb18030 forced", "\x95\x32\x82\x36\n\xD6\xD0", &gb18030Pairs, Encoding::Gb18030},
        {"utf-16 refused", std::string("\xFF\xFEh\0i\0", 6), &gbkPairs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Run whole = run(c.text, *c.pairs, 0, c.forced);
        for (const std::size_t piece : {1, 3, 8}) {
            SCOPED_TRACE(piece);
            const Run pieces = run(c.text, *c.pairs, piece, c.forced);
            EXPECT_EQ(pieces.output, whole.output);
            EXPECT_EQ(pieces.result.outcome, whole.result.outcome);
            EXPECT_EQ(pieces.result.encoding, whole.result.encoding);
            auto words = [](const FileReplaceResult& result) {
                return result.problem ? describe(*result.problem) : std::string();
            };
            EXPECT_EQ(words(pieces.result), words(whole.result));
        }
    }
}

// Random texts of whole characters, stray bytes and line breaks; random short lists of
// GBK pairs, some of which cascade or hold a line break (the file is then read whole).
// Whatever the list, the output is the whole-file output.
TEST_F(ReplaceInPieces, randomTextsAndListsAgreeWithTheWholeFile) {
    const std::vector<std::string> alphabet = {"a",    "b",    "\n",   "\xD6\xD0", "\xCE\xC4",
                                               "\xD6", "\xB0", "\xA1", "1",        "\r\n"};
    std::mt19937 random(20261213);
    auto pick = [&](std::size_t most) {
        std::string s;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, most)(random);
        for (std::size_t i = 0; i < n; ++i) {
            s += alphabet[random() % alphabet.size()];
        }
        return s;
    };
    int streamed = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<std::string, std::string>> list;
        const int count = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < count; ++k) {
            std::string find = pick(2);
            list.emplace_back(find.empty() ? "a" : find, pick(3));
        }
        const PairTable pairs = table(list);
        const std::string text = pick(40);
        const Run whole = run(text, pairs, 0);
        const Run pieces = run(text, pairs, 1 + random() % 6);
        ASSERT_EQ(pieces.output, whole.output) << "round " << round;
        ASSERT_EQ(pieces.result.outcome, whole.result.outcome) << "round " << round;
        streamed += pieces.keptText ? 0 : 1;
    }
    EXPECT_GT(streamed, 50);  // the lists that allow pieces were taken in pieces
}

// Which lists go in pieces (the others keep the text: it was read whole).
TEST_F(ReplaceInPieces, onlyListsThatLeavePiecesAloneGoInPieces) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        bool inPieces;
    };
    const std::vector<Case> cases = {
        {{{"\xD6\xD0", "\xCE\xC4"}, {"a", "b"}}, true},
        {{{"ba", "ab"}}, false},                 // cascades
        {{{"a\n", "b"}, {"b", "\n"}}, true},     // breaks after other bytes
        {{{"a", std::string(65, 'x')}}, false},  // could pass the growth bound
        {{{"a", "\xD6"}}, false},                // a lone lead byte joins what follows
    };
    for (const Case& c : cases) {
        const Run pieces = run("aba\n\xD6\xD0\n", table(c.pairs), 2);
        EXPECT_EQ(pieces.keptText, !c.inPieces) << c.pairs.front().first;
        EXPECT_EQ(pieces.output, run("aba\n\xD6\xD0\n", table(c.pairs), 0).output);
    }
}

// Stopped half way: no output, no temporary file.
TEST_F(ReplaceInPieces, aStopHalfWayLeavesNothing) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "\xD6\xD0 ab\n";
    }
    int calls = 0;
    const Run stopped = run(text, table({{"\xD6\xD0", "\xCE\xC4"}}), 64, std::nullopt,
                            [&calls] { return ++calls < 20; });
    EXPECT_EQ(stopped.result.outcome, FileReplaceResult::Outcome::Stopped);
    EXPECT_EQ(stopped.output, "<none>");
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename(), "in.txt");
    }
}

}  // namespace
