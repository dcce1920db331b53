// The pairs of a batch replace gathered from their sources in order, in one encoding, or
// the one problem that stops them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "batch/PairsFile.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;
using namespace vorlane;
using vorlane::testing::spit;

namespace {

// Each test gets a fresh folder from mkdtemp, filled with five small source files, and TearDown
// removes the folder with everything in it.
class GatherPairsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorlane-pairs-XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX inside pattern's own buffer, so pattern then
        // holds the created path; on failure the assertion ends SetUp before dir_ is set.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        spit(at("gbk.tsv"), "\xD6\xD0\t\xCE\xC4\n");       // 中 文
        spit(at("gb18030.tsv"), "\x95\x32\x82\x36\tb\n");  // 𠀀 b
        spit(at("utf8.tsv"), "\xEF\xBB\xBF甲\t乙\n");      // with a mark
        // The second line has no tab, so it is the line the problem test expects to be named as
        // ":2:".
        spit(at("bad.tsv"), "a\tb\nno tab\n");
        // A dictionary line holds one find and several words after the tab; the expected pair
        // below takes only the first of them.
        spit(at("dict.txt"), "发\t發 髮\n");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    // A file source carries only its kind and its path in the test folder: the replacement is
    // empty and no encoding is given, so the file's own bytes decide it.
    PairSource file(const std::string& name, bool dictionary = false) const {
        return {dictionary ? PairSource::Kind::Dictionary : PairSource::Kind::PairsFile,
                at(name),
                {},
                std::nullopt};
    }

    fs::path dir_;
};

// With pattern set the source is of the Pattern kind, and its pair comes back with the third field
// true, as in the "a(b)" to "$1" row.
PairSource literal(std::string find, std::string replacement, std::optional<Encoding> encoding,
                   bool pattern = false) {
    return {pattern ? PairSource::Kind::Pattern : PairSource::Kind::Literal, std::move(find),
            std::move(replacement), encoding};
}

TEST_F(GatherPairsTest, PairsComeInOrderInTheSourcesEncodingOrGb18030) {
    struct Row {
        const char* name;
        std::vector<PairSource> sources;
        std::optional<Encoding> written;
        std::vector<Pair> pairs;
    };
    // In the mixed rows, the UTF-8 literal comes back as other bytes, while bytes read from the
    // GBK and GB18030 files come back unchanged. The UTF-8 file's mark never appears in a find.
    // Literals with no encoding leave written empty.
    const Row rows[] = {
        {"nothing", {}, std::nullopt, {}},
        {"one encoding stays",
         {literal("甲", "乙", Encoding::Utf8), file("utf8.tsv"), file("dict.txt", true)},
         Encoding::Utf8,
         {{Text("甲"), Text("乙")}, {Text("甲"), Text("乙")}, {Text("发"), Text("發")}}},
        {"utf-8 with gbk: all in gb18030, gbk bytes as they are",
         {literal("甲", "乙", Encoding::Utf8), file("gbk.tsv")},
         Encoding::Gb18030,
         {{Text("\xBC\xD7"), Text("\xD2\xD2")}, {Text("\xD6\xD0"), Text("\xCE\xC4")}}},
        {"gbk with gb18030",
         {file("gb18030.tsv"), file("gbk.tsv")},
         Encoding::Gb18030,
         {{Text("\x95\x32\x82\x36"), Text("b")}, {Text("\xD6\xD0"), Text("\xCE\xC4")}}},
        {"exact bytes alone stay exact bytes",
         {literal("\xFF", "x", std::nullopt), literal("a(b)", "$1", std::nullopt, true)},
         std::nullopt,
         {{Text("\xFF"), Text("x")}, {Text("a(b)"), Text("$1"), true}}},
    };
    for (const Row& row : rows) {
        const auto gathered = gatherPairs(row.sources);
        // ASSERT rather than EXPECT, so std::get<GatheredPairs> below is never reached when a
        // problem came back. The streamed message is only built when the assertion fails.
        ASSERT_TRUE(std::holds_alternative<GatheredPairs>(gathered))
            << row.name << ": " << std::get<PairsProblem>(gathered).message;
        EXPECT_EQ(std::get<GatheredPairs>(gathered).written, row.written) << row.name;
        EXPECT_EQ(std::get<GatheredPairs>(gathered).pairs, row.pairs) << row.name;
    }
}

TEST_F(GatherPairsTest, TheFirstProblemStopsAndSaysWhetherItIsTheCallersOrAFilesFault) {
    struct Row {
        const char* name;
        std::vector<PairSource> sources;
        std::string message;  // its beginning
        bool usage;
    };
    // Each row puts a good source before the failing one, and the first row also puts bad.tsv
    // after missing.tsv. Only missing.tsv may then be named, which shows that gathering stops at
    // the first problem.
    const Row rows[] = {
        {"a file that is not there",
         {literal("a", "b", Encoding::Utf8), file("missing.tsv"), file("bad.tsv")},
         at("missing.tsv") + ": ",
         false},
        {"a bad line, by its number",
         {file("utf8.tsv"), file("bad.tsv")},
         at("bad.tsv") + ":2: ",
         false},
        {"exact bytes among utf-8 pairs",
         {literal("\xFF", "x", std::nullopt), file("utf8.tsv")},
         "text given as exact bytes cannot be mixed",
         true},
    };
    for (const Row& row : rows) {
        const auto gathered = gatherPairs(row.sources);
        ASSERT_TRUE(std::holds_alternative<PairsProblem>(gathered)) << row.name;
        const PairsProblem& problem = std::get<PairsProblem>(gathered);
        // rfind with position 0 can only match at the start, so this is a starts-with check. For a
        // missing file, the row gives only the path and ": ", and the system's own wording after
        // it is left open.
        EXPECT_EQ(problem.message.rfind(row.message, 0), 0u) << row.name << ": " << problem.message;
        EXPECT_EQ(problem.usage, row.usage) << row.name;
    }
}

}  // namespace
