// The command-line companion as a user runs it: real processes, real files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/PairsFile.h"
#include "tests/TestFiles.h"
#include "text/Scrambler.h"
#include "text/TextCodec.h"

namespace fs = std::filesystem;
using namespace vorlane;

using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorlane-cli-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path at(const std::string& name) const { return dir_ / name; }

    // Runs vorlane-cli with `args` (shell words), `input` on standard input.
    CliRun run(const std::string& args, const std::string& input = "") const {
        spit(at(".in"), input);
        // Text arguments are taken in the terminal's encoding: a UTF-8 one here.
        const std::string command = "cd '" + dir_.string() +
                                    "' && LC_ALL=C.UTF-8 '" VORLANE_CLI "' " + args +
                                    " < .in > .out 2> .err";
        const int raw = std::system(command.c_str());
        CliRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(at(".out")), slurp(at(".err"))};
        fs::remove(at(".in"));
        fs::remove(at(".out"));
        fs::remove(at(".err"));
        return result;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(CliTest, StdinCommandsGiveBytesWithNothingAdded) {
    struct Row {
        std::string args, input, out;
    };
    const Row rows[] = {
        {"progressive ba ab", "bbac", "abbc"},
        {"progressive ba ab", "bba", "bab"},
        {"progressive aa a", "aaaa", "a"},
        {"progressive -x 61 62",
         "\xD6\xD0"
         "a",
         "\xD6\xD0"
         "b"},
        {"progressive x y", std::string("ax\0x", 4), "ay"},  // cut at the first NUL
        {"extract", "Hello\xA3\xAC\xCA\xC0\xBD\xE7!\r\n", "Hello!\r\n"},
        {"extract",
         "\x81"
         "AB",
         "B"},
        {"front -- --", "abc--def--g", "abc"},
        {"front xyz", "abc", "abc"},
        {"front -x 2d2d", "--abc", ""},
    };
    for (const Row& row : rows) {
        const CliRun result = run(row.args, row.input);
        EXPECT_EQ(result.status, 0) << row.args << ": " << result.err;
        EXPECT_EQ(result.out, row.out) << row.args;
    }
}

// 的 地 暢 畅 晻常 中文 in GBK, and 𠀀 in GB18030.
const std::string kDeGbk = "\xB5\xC4", kDiGbk = "\xB5\xD8";
const std::string kYanChangGbk = "\x95\x95\xB3\xA3", kChangGbk = "\x95\xB3";
const std::string kChangSimpleGbk = "\xB3\xA9", kZhongWenGbk = "\xD6\xD0\xCE\xC4";
const std::string kRareGb18030 = "\x95\x32\x82\x36";
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(CliTest, TextArgumentsAreConvertedIntoEachInputsEncoding) {
    struct Row {
        std::string args, input, out;
    };
    const Row rows[] = {
        {"progressive 的 地", "a" + kDeGbk, "a" + kDiGbk},                    // gbk
        {"progressive 的 地", "a的", "a地"},                                  // utf-8
        {"progressive 的 地", kBom + "的的", kBom + "地地"},                  // the mark stays
        {"progressive 的 地", kDeGbk + kRareGb18030, kDiGbk + kRareGb18030},  // gb18030
        // Whole characters only: 中文 holds the bytes of 形, 晻常 those of 暢.
        {"progressive 形 X", kZhongWenGbk, kZhongWenGbk},
        {"progressive 暢 畅", kYanChangGbk + kChangGbk, kYanChangGbk + kChangSimpleGbk},
        {"progressive -x d0ce 58", kZhongWenGbk, kZhongWenGbk},
        // Forced: the UTF-8 bytes taken as GBK hold no GBK 的.
        {"progressive -e gbk 的 地", "a的", "a的"},
        {"progressive --encoding utf-8 的 地", kBom + "的", kBom + "地"},
        // A find the input cannot hold cannot occur in it.
        {"progressive 😀 x", "a" + kDeGbk, "a" + kDeGbk},
        {"front 。", "前面。后面", "前面"},
        {"front 形", kZhongWenGbk + "\xD0\xCE!", kZhongWenGbk},
        {"extract", "a中b\r\n", "ab\r\n"},
        {"extract", kBom + "中a", kBom + "a"},
    };
    for (const Row& row : rows) {
        const CliRun result = run(row.args, row.input);
        EXPECT_EQ(result.status, 0) << row.args << ": " << result.err;
        EXPECT_EQ(result.out, row.out) << row.args;
    }
    const CliRun notHeld = run("progressive 的 😀", "a" + kDeGbk);
    EXPECT_EQ(notHeld.status, 1);
    EXPECT_EQ(notHeld.out, "");
    EXPECT_NE(notHeld.err.find("GBK"), std::string::npos) << notHeld.err;
    for (const std::string& mark :
         {std::string("\xFF\xFE", 2), std::string("\x00\x00\xFE\xFF", 4)}) {
        const CliRun refused = run("progressive a b", mark + "a");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("UTF-"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(run("progressive -e latin1 a b").status, 2);
}

TEST_F(CliTest, ReplaceTakesAFolderOfMixedEncodingsWithAUtf8PairsFile) {
    spit(at("gbk.txt"), kYanChangGbk + kChangGbk + kDeGbk + "\n");
    spit(at("utf8.txt"), "晻常暢的\n");
    spit(at("bom.txt"), kBom + "晻常暢的\n");
    spit(at("gb18030.txt"), kYanChangGbk + kChangGbk + kDeGbk + kRareGb18030 + "\n");
    spit(at("utf16.txt"), std::string("\xFF\xFE"
                                      "a\x00",
                                      4));
    spit(at("pairs.txt"), kBom + "的\t地\n暢\t畅\n");
    const std::string all = "gbk.txt utf8.txt bom.txt gb18030.txt utf16.txt";
    const CliRun result = run("replace --pairs pairs.txt " + all);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(slurp(at("gbk.txt.bak.txt")), kYanChangGbk + kChangSimpleGbk + kDiGbk + "\n");
    EXPECT_EQ(slurp(at("utf8.txt.bak.txt")), "晻常畅地\n");
    EXPECT_EQ(slurp(at("bom.txt.bak.txt")), kBom + "晻常畅地\n");
    EXPECT_EQ(slurp(at("gb18030.txt.bak.txt")),
              kYanChangGbk + kChangSimpleGbk + kDiGbk + kRareGb18030 + "\n");
    EXPECT_FALSE(fs::exists(at("utf16.txt.bak.txt")));
    EXPECT_NE(result.err.find("utf16.txt: "), std::string::npos) << result.err;

    // A replacement GBK cannot hold: a file found to be GBK comes out in GB18030 and says
    // so; taken as GBK by request, it fails alone.
    for (const char* name : {"gbk", "utf8", "gb18030"}) {
        fs::remove(at(std::string(name) + ".txt.bak.txt"));
    }
    spit(at("emoji.txt"), "的\t😀\n");
    const CliRun emoji =
        run("replace --pairs emoji.txt gbk.txt utf8.txt gb18030.txt --report report.jsonl");
    EXPECT_EQ(emoji.status, 0) << emoji.err;
    EXPECT_EQ(slurp(at("gbk.txt.bak.txt")), kYanChangGbk + kChangGbk + "\x94\x39\xFC\x36" + "\n");
    EXPECT_NE(emoji.err.find("gbk.txt: 结果含有 GBK 编码中没有的字符，按 GB18030 写出"),
              std::string::npos)
        << emoji.err;
    EXPECT_NE(slurp(at("report.jsonl"))
                  .find("\"input\": \"gbk.txt\", \"output\": \"gbk.txt.bak.txt\", \"encoding\": "
                        "\"gbk\", \"replacements\": 1, \"status\": \"written\", \"written_as\": "
                        "\"gb18030\""),
              std::string::npos);
    EXPECT_EQ(slurp(at("utf8.txt.bak.txt")), "晻常暢😀\n");
    EXPECT_EQ(slurp(at("gb18030.txt.bak.txt")),
              kYanChangGbk + kChangGbk + "\x94\x39\xFC\x36" + kRareGb18030 + "\n");
    EXPECT_EQ(slurp(at("report.jsonl"))
                  .find("\"gb18030.txt\", \"output\": \"gb18030.txt.bak.txt\", "
                        "\"encoding\": \"gb18030\", \"replacements\": 1, "
                        "\"status\": \"written\", \"written_as\""),
              std::string::npos);
    fs::remove(at("gbk.txt.bak.txt"));
    const CliRun forced = run("replace -e gbk --pairs emoji.txt gbk.txt");
    EXPECT_EQ(forced.status, 1);
    EXPECT_FALSE(fs::exists(at("gbk.txt.bak.txt")));
    EXPECT_NE(forced.err.find("gbk.txt: "), std::string::npos) << forced.err;
    EXPECT_NE(forced.err.find("U+1F600"), std::string::npos) << forced.err;
}

TEST_F(CliTest, ScrambleRoundTripsAndMismatchExitsTwo) {
    const std::string plain = "\xC4\xE3\xBA\xC3, world  ";
    const CliRun scrambled = run("scramble", plain);
    ASSERT_EQ(scrambled.status, 0);
    EXPECT_EQ(scrambled.out.size(), 2 * plain.size() + 119);  // odd length
    EXPECT_EQ(run("unscramble", scrambled.out).out, plain);
    EXPECT_EQ(std::string(unscrambleText(scrambled.out, filePass).view()), plain);

    const CliRun caption = run("scramble --caption", plain);
    EXPECT_EQ(run("unscramble --caption", caption.out).out, plain);
    const CliRun hexPass = run("scramble -x --pass 6162", plain);  // "ab"
    EXPECT_EQ(run("unscramble --pass ab", hexPass.out).out, plain);

    const CliRun wrong = run("unscramble --pass other", scrambled.out);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("密码错误，请核对！"), std::string::npos);
}

TEST_F(CliTest, ReplaceKeepsListOrderAcrossJobsAndReportsFailures) {
    spit(at("a.txt"), "bbac");
    spit(at("b.txt"), std::string(100000, 'b') + "a");
    spit(at("pairs.txt"), "ba\tab\r\n\r\n\\t\t<tab>\n");
    fs::create_directory(at("blocked.txt.bak.txt"));
    spit(at("blocked.txt"), "x");
    // a.txt.bak.txt is listed too: it must be read after a.txt's output is written.
    const CliRun result =
        run("replace --pairs pairs.txt --jobs 4 a.txt b.txt a.txt.bak.txt "
            "missing.txt blocked.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(slurp(at("a.txt.bak.txt")), "abbc");
    EXPECT_EQ(slurp(at("a.txt.bak.txt.bak.txt")), "abbc");
    // The last character's pass is the last one: one step, no further cascade.
    EXPECT_TRUE(slurp(at("b.txt.bak.txt")) == std::string(99999, 'b') + "ab");
    EXPECT_EQ(slurp(at("missing.txt.bak.txt")), "");
    EXPECT_NE(result.err.find("missing.txt"), std::string::npos);
    EXPECT_NE(result.err.find("blocked.txt.bak.txt"), std::string::npos);
    EXPECT_EQ(slurp(at("a.txt")), "bbac");

    spit(at("grow.txt"), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    spit(at("double.txt"), "a\taa\n");
    EXPECT_EQ(run("replace --pairs double.txt grow.txt").status, 3);
    EXPECT_FALSE(fs::exists(at("grow.txt.bak.txt")));
}

TEST_F(CliTest, UsageErrorsExitTwoAndProcessNothing) {
    spit(at("a.txt"), "ab");
    spit(at("bad.txt"), "ok\tfine\nno tab here\n");
    spit(at("empty-side.txt"), "a\t\n");
    struct Row {
        std::string args, said;
    };
    const Row rows[] = {
        {"replace --pairs bad.txt a.txt", "bad.txt:2:"},
        {"replace --pairs empty-side.txt a.txt", "empty-side.txt:1:"},
        {"replace --pairs missing-pairs.txt a.txt", "missing-pairs.txt"},
        {"replace a.txt", "--pairs"},
        {"frobnicate", "unknown command"},
        {"extract --bogus", "unknown option --bogus"},
        {"progressive -x zz 61", "hexadecimal"},
        {"merge a.txt", "-o"},
        // An option the command does not use is refused, not ignored.
        {"merge --rule x -o m.txt a.txt", "merge does not take --rule"},
        {"encrypt -o out.txt a.txt", "encrypt does not take -o"},
        {"convert --to utf-8 -e gbk a.txt", "convert does not take -e"},
        {"", "no command"},
    };
    for (const Row& row : rows) {
        const CliRun result = run(row.args);
        EXPECT_EQ(result.status, 2) << row.args;
        EXPECT_NE(result.err.find(row.said), std::string::npos) << row.args << ": " << result.err;
    }
    EXPECT_FALSE(fs::exists(at("a.txt.bak.txt")));
    EXPECT_FALSE(fs::exists(at("m.txt")));
    EXPECT_EQ(run("--version").out, "vorlane-cli 1.0.0.0\n");
    EXPECT_NE(run("--help").out.find("--regex PAT REPL"), std::string::npos);
}

TEST_F(CliTest, NoOutputReplacesAListedInputNotReadYet) {
    // a.txt's output is a.txt.bak.txt, listed after it: decrypting a.txt first would
    // overwrite the scrambled file before it is read.
    spit(at("a.txt"), "plain");
    spit(at("a.txt.bak.txt"), std::string(scrambleText("secret", filePass).view()));
    const std::string scrambled = slurp(at("a.txt.bak.txt"));
    const CliRun decrypted = run("decrypt a.txt a.txt.bak.txt");
    EXPECT_EQ(decrypted.status, 1);
    EXPECT_EQ(slurp(at("a.txt.bak.txt")), scrambled);
    EXPECT_EQ(slurp(at("a.txt.bak.txt.bak.txt")), "secret");
    EXPECT_NE(decrypted.err.find("a.txt: "), std::string::npos) << decrypted.err;

    // The same in a batch replace, with several jobs; listed the other way round, the
    // later input is an output the run made itself, and it is read as before.
    spit(at("pairs.txt"), "a\tb\n");
    spit(at("b.txt"), "a");
    spit(at("b.txt.bak.txt"), "older a");
    const CliRun replaced = run("replace --pairs pairs.txt --jobs 4 b.txt ./b.txt.bak.txt");
    EXPECT_EQ(replaced.status, 1);
    EXPECT_EQ(slurp(at("b.txt.bak.txt.bak.txt")), "older b");
    EXPECT_EQ(slurp(at("b.txt.bak.txt")), "older a");
    fs::remove(at("b.txt.bak.txt"));
    EXPECT_EQ(run("replace --pairs pairs.txt b.txt b.txt.bak.txt").status, 0);
    EXPECT_EQ(slurp(at("b.txt.bak.txt.bak.txt")), "b");
}

TEST_F(CliTest, MergeEncryptDecryptAndScan) {
    spit(at("1.txt"), "A\r\n");
    spit(at("2.txt"), "B");
    EXPECT_EQ(run("merge -o out.txt 1.txt 2.txt 1.txt").status, 0);
    EXPECT_EQ(slurp(at("out.txt")), "A\r\nBA\r\n");
    // A part with a NUL is no text to cut short: no merged file, and the part is named.
    spit(at("nul.txt"), std::string("B\0C", 3));
    const CliRun nul = run("merge -o out.txt 1.txt nul.txt");
    EXPECT_EQ(nul.status, 1);
    EXPECT_NE(nul.err.find("nul.txt: 第 2 个字节是 NUL，这不是文本文件"), std::string::npos)
        << nul.err;
    EXPECT_EQ(slurp(at("out.txt")), "A\r\nBA\r\n");
    EXPECT_EQ(run("merge -o out2 1.txt").status, 0);
    EXPECT_EQ(slurp(at("out2")), "A\r\n");  // exactly OUT, no ".txt" added
    // A part that cannot be read: no merged file, the earlier one stays.
    const CliRun missing = run("merge -o out2 1.txt nope.txt 1.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nope.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(slurp(at("out2")), "A\r\n");

    spit(at("other.txt"), std::string(scrambleText("x", "another").view()));
    EXPECT_EQ(run("encrypt 1.txt").status, 0);
    EXPECT_EQ(slurp(at("1.txt.bak.txt")).size(), 2u * 3 + 119);
    const CliRun decrypted = run("decrypt 1.txt.bak.txt other.txt");
    EXPECT_EQ(decrypted.status, 2);
    EXPECT_EQ(slurp(at("1.txt.bak.txt.bak.txt")), "A\r\n");
    EXPECT_EQ(slurp(at("other.txt.bak.txt")), "");
    EXPECT_NE(decrypted.err.find("other.txt: 密码错误，请核对！"), std::string::npos);

    const CliRun scan = run("scan " + dir_.string());
    EXPECT_NE(scan.out.find(dir_.string() + "/1.txt\n"), std::string::npos);
    EXPECT_EQ(scan.out.find("out2"), std::string::npos);
}

TEST(PairsFileTest, TakesTheEncodingItsBytesShow) {
    struct Row {
        std::string bytes;
        Encoding encoding;
        std::string find;
    };
    const Row rows[] = {
        {"\xEF\xBB\xBF的\t地\n", Encoding::Utf8, "的"},  // the mark is not part of a pair
        {"的\t地\n", Encoding::Utf8, "的"},
        {"\xB5\xC4\t\xB5\xD8\n", Encoding::Gbk, "\xB5\xC4"},
        {"\x95\x32\x82\x36\tx\n", Encoding::Gb18030, "\x95\x32\x82\x36"},
        // 詩 TAB 诗 in GBK is valid UTF-8 too (U+050A TAB U+02AB): it says GBK.
        {"\xD4\x8A\t\xCA\xAB\n", Encoding::Gbk, "\xD4\x8A"},
    };
    for (const Row& row : rows) {
        const PairsFileResult parsed = parsePairsFile(row.bytes);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.encoding, row.encoding);
        ASSERT_EQ(parsed.pairs.size(), 1u);
        EXPECT_EQ(parsed.pairs[0].find, Text(row.find));
    }
    EXPECT_FALSE(parsePairsFile("\xFF\xFE"
                                "a")
                     .ok);
}

TEST(PairsFileTest, EscapesLineEndsAndGbkTrailBackslashes) {
    // 0x5C as the trail byte of a two-byte character is not an escape.
    const PairsFileResult parsed = parsePairsFile("a\\tb\t1\\\\2\r\n\n\x95\x5C\tx\\ny\\r\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.pairs.size(), 2u);
    EXPECT_EQ(parsed.pairs[0].find, Text("a\tb"));
    EXPECT_EQ(parsed.pairs[0].replacement, Text("1\\2"));
    EXPECT_EQ(parsed.pairs[1].find, Text("\x95\x5C"));
    EXPECT_EQ(parsed.pairs[1].replacement, Text("x\ny\r"));

    const struct {
        std::string_view bytes;
        int line;
    } bad[] = {{"a\tb\n\tb\n", 2},
               {"a\\q\tb", 1},
               {"x\ty\nx\ty\nab\n", 3},
               {"a\tb\\", 1},
               // A NUL is refused after a lead byte too, not left to cut the pair short.
               {std::string_view("x\ty\nba\xFF\0\tb\n", 11), 2}};
    for (const auto& row : bad) {
        const PairsFileResult result = parsePairsFile(row.bytes);
        EXPECT_FALSE(result.ok) << row.bytes;
        EXPECT_EQ(result.errorLine, row.line) << row.bytes;
        EXPECT_TRUE(result.pairs.empty());
    }
}

TEST(PairsFileTest, WriterEscapesWhatTheReaderReadsAndReadsBackTheSamePairs) {
    struct Row {
        const char* name;
        std::vector<Pair> pairs;  // UTF-8
        std::string file;
    };
    const Row rows[] = {
        {"escapes",
         {{Text("a\tb"), Text("1\\2")}, {Text("x\r\ny"), Text("\\t")}},
         "\xEF\xBB\xBF"
         "a\\tb\t1\\\\2\nx\\r\\ny\t\\\\t\n"},
        {"characters outside GBK and four-byte ones, order kept",
         {{Text("山"), Text("😀")}, {Text("𠀀"), Text("水\t")}, {Text("a"), Text("b")}},
         "\xEF\xBB\xBF山\t😀\n𠀀\t水\\t\na\tb\n"},
        // The reader takes one mark: a U+FEFF opening the first find stays.
        {"first find begins with U+FEFF",
         {{Text("\xEF\xBB\xBF山"), Text("x")}},
         "\xEF\xBB\xBF"
         "\xEF\xBB\xBF山\tx\n"},
        // Two GBK characters are also valid UTF-8 (ɽ ˮ): the mark keeps them UTF-8.
        {"short text GBK would read as well", {{Text("ɽ"), Text("ˮ")}}, "\xEF\xBB\xBFɽ\tˮ\n"},
        {"U+FEFF later needs nothing",
         {{Text("a"), Text("b")}, {Text("\xEF\xBB\xBF"), Text("c")}},
         "\xEF\xBB\xBF"
         "a\tb\n\xEF\xBB\xBF\tc\n"},
        {"no pairs", {}, "\xEF\xBB\xBF"},
        // A pattern keeps its backslashes; TAB and line ends are written as the pattern
        // syntax writes them.
        {"patterns",
         {{Text("^第(\\d+)章"), Text("第$1回\\n"), true}, {Text("a"), Text("b")}},
         "\xEF\xBB\xBF^第(\\d+)章\t第$1回\\n\tregex\na\tb\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = writePairsFile(row.pairs);
        EXPECT_EQ(file, row.file);
        const PairsFileResult back = parsePairsFile(file);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.pairs.size(), row.pairs.size());
        for (std::size_t i = 0; i < row.pairs.size(); ++i) {
            EXPECT_EQ(back.pairs[i].find, row.pairs[i].find) << i;
            EXPECT_EQ(back.pairs[i].replacement, row.pairs[i].replacement) << i;
            EXPECT_EQ(back.pairs[i].pattern, row.pairs[i].pattern) << i;
        }
    }
}

TEST(PairsFileTest, ThirdFieldMarksPatternsAndAnythingElseIsNamed) {
    const PairsFileResult parsed =
        parsePairsFile("a\\tb\t1\n^\\s+(\\d)\t\\t$1\tregex\nx+\t\tregex\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.pairs.size(), 3u);
    EXPECT_FALSE(parsed.pairs[0].pattern);
    EXPECT_EQ(parsed.pairs[0].find, Text("a\tb"));
    EXPECT_TRUE(parsed.pairs[1].pattern);
    EXPECT_EQ(parsed.pairs[1].find, Text("^\\s+(\\d)"));  // verbatim
    EXPECT_EQ(parsed.pairs[1].replacement, Text("\\t$1"));
    EXPECT_EQ(parsed.pairs[2].replacement, Text(""));  // a pattern may delete

    const struct {
        std::string_view bytes;
        int line;
        const char* said;
    } bad[] = {
        {"a\tb\tc\n", 1, "第三栏"},
        {"a\tb\nx\ty\tregex\tmore\n", 2, "栏数太多"},
        {"\tb\tregex\n", 1, "不能为空"},
        // Lines from files of two encodings: a GBK line, then a UTF-8 one.
        {"\xD6\xD0\t\xCE\xC4\n山水\t河流\n", 2, "同一种编码"},
    };
    for (const auto& row : bad) {
        const PairsFileResult result = parsePairsFile(row.bytes);
        EXPECT_FALSE(result.ok) << row.bytes;
        EXPECT_EQ(result.errorLine, row.line) << row.bytes;
        EXPECT_NE(result.error.find(row.said), std::string::npos) << result.error;
        EXPECT_TRUE(result.pairs.empty());
    }
}

TEST(PairsFileTest, DictionariesTakeTheFirstCandidate) {
    const PairsFileResult parsed = parseDictionary("\xEF\xBB\xBF头发\t頭髮 頭發\r\n\n发\t發 髮\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.pairs.size(), 2u);
    EXPECT_EQ(parsed.pairs[0].find, Text("头发"));
    EXPECT_EQ(parsed.pairs[0].replacement, Text("頭髮"));
    EXPECT_EQ(parsed.pairs[1].replacement, Text("發"));
    EXPECT_EQ(parsed.encoding, Encoding::Utf8);
    for (const auto& [bytes, line] : {std::pair<std::string_view, int>{"a\tb\nno tab\n", 2},
                                      {"a\t\n", 1},
                                      {"a\tb\n\xD6\xD0\t\xCE\xC4\n", 2}}) {
        const PairsFileResult result = parseDictionary(bytes);
        EXPECT_FALSE(result.ok) << bytes;
        EXPECT_EQ(result.errorLine, line) << bytes;
        EXPECT_TRUE(result.pairs.empty());
    }
}

// Pairs from files, dictionaries and the command line, in the order given; one pass or in
// turn; patterns over every encoding; refusals before anything is read.
TEST_F(CliTest, ReplaceTakesPatternsDictionariesAndOnePass) {
    const std::string text = "甲乙丙\n第12章 头发\n本章未完，请点击下一页\n";
    spit(at("u.txt"), text);
    spit(at("g.txt"), convertText(text, Encoding::Utf8, Encoding::Gbk).bytes);
    spit(at("g18.txt"), convertText(text + "𠀀2\n", Encoding::Utf8, Encoding::Gb18030).bytes);
    spit(at("swap.tsv"), "甲\t乙\n乙\t甲\n");
    spit(at("phrases.txt"), "头发\t頭髮\n");
    spit(at("chars.txt"), "发\t發 髮\n头\t頭\n");
    spit(at("re.tsv"), "^第(\\d+)章\t第$1回\tregex\n^本章未完.*\\R\t\tregex\n");
    auto utf8Of = [&](const std::string& name, Encoding encoding) {
        return convertText(slurp(at(name)), encoding, Encoding::Utf8).bytes;
    };
    struct Row {
        std::string args;
        std::string expected;  // of u.txt, in UTF-8
    };
    const Row rows[] = {
        {"--pairs swap.tsv --one-pass", "乙甲丙\n第12章 头发\n本章未完，请点击下一页\n"},
        {"--pairs swap.tsv", "甲甲丙\n第12章 头发\n本章未完，请点击下一页\n"},
        {"--dict phrases.txt --dict chars.txt --one-pass",
         "甲乙丙\n第12章 頭髮\n本章未完，请点击下一页\n"},
        {"--pairs re.tsv --pair 丙 丁", "甲乙丁\n第12回 头发\n"},
        {"--regex '(甲)(乙)' '$2$1' --pair 甲 x", "乙x丙\n第12章 头发\n本章未完，请点击下一页\n"},
    };
    for (const Row& row : rows) {
        const CliRun result = run("replace " + row.args + " u.txt g.txt g18.txt");
        EXPECT_EQ(result.status, 0) << row.args << result.err;
        EXPECT_EQ(slurp(at("u.txt.bak.txt")), row.expected) << row.args;
        EXPECT_EQ(utf8Of("g.txt.bak.txt", Encoding::Gbk), row.expected) << row.args;
        EXPECT_EQ(utf8Of("g18.txt.bak.txt", Encoding::Gb18030), row.expected + "𠀀2\n") << row.args;
    }

    const Row refused[] = {
        {"--regex 'a(' x", "第 1 对的正则表达式有误（第 3 个字符）"},
        {"--pair a b --regex '(a)' '$2'", "第 2 对的替换内容有误"},
        {"--pairs swap.tsv --regex a b --one-pass", "第 3 对是正则表达式"},
        {"--dict swap.tsv --dict missing.txt", "missing.txt"},
        {"--regex", "two values"},
    };
    fs::remove(at("u.txt.bak.txt"));
    for (const Row& row : refused) {
        const CliRun result = run("replace " + row.args + " u.txt");
        EXPECT_EQ(result.status, 2) << row.args;
        EXPECT_NE(result.err.find(row.expected), std::string::npos)
            << row.args << ": " << result.err;
        EXPECT_FALSE(fs::exists(at("u.txt.bak.txt"))) << row.args;
    }

    // A pattern that backtracks without end fails its file; the others go on.
    spit(at("runaway.txt"), std::string(40, 'a') + "d\n");
    const CliRun runaway = run("replace --regex '(a+)+(b|c)' x runaway.txt u.txt --report -");
    EXPECT_EQ(runaway.status, 1);
    EXPECT_NE(runaway.out.find("\"status\": \"failed\""), std::string::npos) << runaway.out;
    EXPECT_NE(runaway.err.find("runaway.txt: 第 1 对（正则表达式）"), std::string::npos)
        << runaway.err;
    EXPECT_FALSE(fs::exists(at("runaway.txt.bak.txt")));
    EXPECT_TRUE(fs::exists(at("u.txt.bak.txt")));

    // In one pass, a replacement GBK cannot hold fails only the files taken as GBK where
    // its find occurs; found to be GBK, they come out in GB18030.
    spit(at("emoji.txt"), "丝\t絲\n笑\t😀\n");
    spit(at("silk.txt"), convertText("丝绸\n", Encoding::Utf8, Encoding::Gbk).bytes);
    spit(at("smile.txt"), convertText("中笑\n", Encoding::Utf8, Encoding::Gbk).bytes);
    const CliRun mixed = run("replace -e gbk --one-pass --dict emoji.txt silk.txt smile.txt");
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(utf8Of("silk.txt.bak.txt", Encoding::Gbk), "絲绸\n");
    EXPECT_FALSE(fs::exists(at("smile.txt.bak.txt")));
    EXPECT_NE(mixed.err.find("smile.txt: 第 2 对的替换内容含有“😀”"), std::string::npos)
        << mixed.err;
    const CliRun found = run("replace --one-pass --dict emoji.txt silk.txt smile.txt");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(utf8Of("smile.txt.bak.txt", Encoding::Gb18030), "中😀\n");
}

// decrypt refuses an input that holds no separator: none that a pass phrase of this
// program marked. It says so for that input, writes nothing for it, goes on with the
// others and exits 1; unscramble, the format tool, keeps giving the bytes back.
TEST_F(CliTest, DecryptRefusesTextsNeverScrambled) {
    spit(at("plain.txt"), "never scrambled");
    spit(at("plain.txt.bak.txt"), "older");
    spit(at("empty.txt"), "");
    spit(at("good.txt"), std::string(scrambleText("secret", filePass).view()));
    const CliRun decrypted = run("decrypt plain.txt empty.txt missing.txt good.txt");
    EXPECT_EQ(decrypted.status, 1);
    EXPECT_NE(decrypted.err.find("plain.txt: 这段文字没有加密过，无法解密\n"), std::string::npos)
        << decrypted.err;
    EXPECT_NE(decrypted.err.find("empty.txt: 这段文字没有加密过，无法解密\n"), std::string::npos)
        << decrypted.err;
    EXPECT_NE(decrypted.err.find("missing.txt: 无法读取（文件或文件夹不存在），没有写出结果\n"),
              std::string::npos)
        << decrypted.err;
    EXPECT_EQ(slurp(at("plain.txt.bak.txt")), "older");
    EXPECT_FALSE(fs::exists(at("empty.txt.bak.txt")));
    EXPECT_FALSE(fs::exists(at("missing.txt.bak.txt")));
    EXPECT_EQ(slurp(at("good.txt.bak.txt")), "secret");

    const CliRun unscrambled = run("unscramble", "abcde");
    EXPECT_EQ(unscrambled.status, 0);
    EXPECT_EQ(unscrambled.out, "ace");
    EXPECT_EQ(unscrambled.err, "");
}

// Folder arguments: the walk's files, one level or all the way down, chosen by masks.
TEST_F(CliTest, FoldersStandForTheirFilesAllTheWayDownWithMasks) {
    for (const char* name : {"书/第10章.txt", "书/第2章.txt", "书/第2章.txt.bak.txt",
                             "书/卷一/第1章.txt", "书/草稿/废稿.txt", "书/说明.md"}) {
        fs::create_directories((dir_ / name).parent_path());
        spit(at(name), "甲");
    }
    fs::remove(at("书/第2章.txt.bak.txt"));
    spit(at("书/旧.txt.bak.txt"), "甲");  // an output of an earlier run: never an input
    const CliRun scan = run("scan -r -g '*.txt' -g '!*.bak.txt' -g '!**/草稿/**' 书");
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(scan.out, "书/第2章.txt\n书/第10章.txt\n书/卷一/第1章.txt\n");
    const CliRun oneLevel = run("replace --pair 甲 乙 书");
    EXPECT_EQ(oneLevel.status, 0) << oneLevel.err;
    EXPECT_TRUE(fs::exists(at("书/第2章.txt.bak.txt")));
    EXPECT_FALSE(fs::exists(at("书/旧.txt.bak.txt.bak.txt")));
    EXPECT_FALSE(fs::exists(at("书/卷一/第1章.txt.bak.txt")));
    const CliRun all =
        run("replace -r -g '*.txt' -g '!*.bak.txt' -g '!草稿/' --pair 甲 乙 书 --report -");
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(slurp(at("书/卷一/第1章.txt.bak.txt")), "乙");
    EXPECT_FALSE(fs::exists(at("书/草稿/废稿.txt.bak.txt")));
    EXPECT_FALSE(fs::exists(at("书/说明.md.bak.txt")));
}

// Conversion between the encodings: every pair of them, marks and line ends, refusals
// that name the place, unchanged files left alone, and in place.
TEST_F(CliTest, ConvertLosesNothingAndGuessesNothing) {
    const std::string text = "第一行，甲\r\n第二行 abc\r\n";
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        Encoding encoding;
        bool bom;
    } forms[] = {{"gbk", Encoding::Gbk, false},
                 {"gb18030", Encoding::Gb18030, false},
                 {"utf-8", Encoding::Utf8, false},
                 {"utf-8-bom", Encoding::Utf8, true}};
    auto bytesOf = [&](const auto& form, const std::string& utf8) {
        return (form.bom ? mark : std::string()) +
               convertText(utf8, Encoding::Utf8, form.encoding).bytes;
    };
    for (const auto& from : forms) {
        for (const auto& to : forms) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            spit(at("in.txt"), bytesOf(from, text));
            fs::remove(at("in.txt.bak.txt"));
            const std::string fromOption =
                from.encoding == Encoding::Utf8 ? "" : std::string(" --from ") + from.name;
            const CliRun converted = run(std::string("convert --to ") + to.name + fromOption +
                                         " --eol lf in.txt --report -");
            EXPECT_EQ(converted.status, 0) << converted.err;
            EXPECT_EQ(slurp(at("in.txt.bak.txt")), bytesOf(to, "第一行，甲\n第二行 abc\n"));
            EXPECT_NE(converted.out.find(std::string("\"to\": \"") + to.name + "\""),
                      std::string::npos)
                << converted.out;
        }
    }

    // Refused with the place named, no output: a character the target lacks, bytes that
    // are no character of the input's encoding, a NUL.
    spit(at("emoji.txt"), "一\n二😀\n");
    spit(at("stray.txt"), "ab\n\xD6\xD0\x81\x20");
    spit(at("nul.txt"), std::string("ab\0cd", 5));
    const CliRun refused = run("convert --to gbk emoji.txt stray.txt nul.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("emoji.txt: 第 2 行第 2 列的字“😀”（U+1F600）在 GBK 编码中没有"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("stray.txt: 第 2 行第 2 列的字节 81 20 不是 GBK 的字"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("nul.txt: 第 3 个字节是 NUL"), std::string::npos) << refused.err;
    for (const char* name : {"emoji.txt.bak.txt", "stray.txt.bak.txt", "nul.txt.bak.txt"}) {
        EXPECT_FALSE(fs::exists(at(name))) << name;
    }

    // In place: replaced by the converted bytes; a file already so is left alone, mtime too.
    spit(at("g.txt"), convertText(text, Encoding::Utf8, Encoding::Gbk).bytes);
    EXPECT_EQ(run("convert --to utf-8 --in-place g.txt").status, 0);
    EXPECT_EQ(slurp(at("g.txt")), text);
    const auto before = fs::last_write_time(at("g.txt"));
    const CliRun again = run("convert --to utf-8 --in-place g.txt --report -");
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("\"status\": \"unchanged\""), std::string::npos) << again.out;
    EXPECT_EQ(fs::last_write_time(at("g.txt")), before);
    EXPECT_EQ(run("convert g.txt").status, 2);  // no --to
}

TEST_F(CliTest, ChaptersTableWritingCheckAndExitStatus) {
    std::string novel = "\xEF\xBB\xBF";
    for (const char* heading : {"第一章 起", "第二章 承", "第四章 转"}) {
        novel += std::string(heading) + "\n" + std::string(150, 'x') + "\n";
    }
    spit(at("书.txt"), novel);
    const CliRun dry = run("chapters --dry-run 书.txt");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("0003       5  "), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("缺少第 3 章"), std::string::npos) << dry.out;
    EXPECT_FALSE(fs::exists(at("书")));
    EXPECT_EQ(run("chapters --dry-run --strict 书.txt").status, 1);
    // A pattern that is no hexadecimal is refused, not taken as an empty one that makes
    // every short line a heading.
    const CliRun badHex = run("chapters -x --pattern zz 书.txt");
    EXPECT_EQ(badHex.status, 2);
    EXPECT_NE(badHex.err.find("not hexadecimal: zz"), std::string::npos) << badHex.err;
    EXPECT_FALSE(fs::exists(at("书")));
    // A report that cannot be written fails the run, and says so.
    const CliRun fullReport = run("chapters --dry-run --report /dev/full 书.txt");
    EXPECT_EQ(fullReport.status, 1);
    EXPECT_NE(fullReport.err.find("/dev/full: 无法写入报告"), std::string::npos) << fullReport.err;
    const CliRun written = run("chapters --check --report - 书.txt");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.err.find("逐字节相同"), std::string::npos) << written.err;
    EXPECT_EQ(std::count(written.out.begin(), written.out.end(), '\n'), 3);
    EXPECT_EQ(slurp(at("书/0002 第二章 承.txt")),
              "\xEF\xBB\xBF第二章 承\n" + std::string(150, 'x') + "\n");
    // Merged back with the command line's merge: the mark once, and the marks dropped said.
    const CliRun merged = run("merge -o 合.txt 书");
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(slurp(at("合.txt")), novel);
    EXPECT_NE(merged.err.find("合.txt: 去掉了 2 个文件开头的 BOM"), std::string::npos)
        << merged.err;
    EXPECT_EQ(run("chapters 书.txt").status, 1);  // the folder exists now
    EXPECT_EQ(run("chapters --rule nosuch 书.txt").status, 2);
    EXPECT_EQ(run("chapters --pattern 'a(' 书.txt").status, 2);
}

// An input that is gone gets no output: the result of an earlier run stays as it was.
TEST_F(CliTest, MissingNulOrMisreadInputsGetNoOutput) {
    spit(at("gone.txt.bak.txt"), "the earlier result");
    const CliRun result = run("replace --pair a b gone.txt --report -");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(slurp(at("gone.txt.bak.txt")), "the earlier result");
    EXPECT_NE(result.out.find("\"encoding\": null"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"status\": \"failed\""), std::string::npos) << result.out;

    // A file with a NUL byte is no text: not cut there, refused whole, nothing written.
    spit(at("nul.txt"), std::string("aa\0aa", 5));
    const CliRun nul = run("replace --pair a b nul.txt");
    EXPECT_EQ(nul.status, 1);
    EXPECT_NE(nul.err.find("nul.txt: 第 3 个字节是 NUL"), std::string::npos) << nul.err;
    EXPECT_FALSE(fs::exists(at("nul.txt.bak.txt")));

    // A forced encoding the file is not in: refused with the line, not changed in the
    // wrong bytes (GBK 乤 is 81 61 — under UTF-8 its 61 would be an "a").
    spit(at("gbk.txt"), "ok\n\x81\x61 a\n");
    spit(at("utf8.txt"), "受\n");
    const CliRun forced = run("replace --pair a A -e utf-8 gbk.txt");
    EXPECT_EQ(forced.status, 1);
    EXPECT_NE(forced.err.find("gbk.txt: 按 UTF-8 读取时第 2 行有不成字的字节"), std::string::npos)
        << forced.err;
    EXPECT_FALSE(fs::exists(at("gbk.txt.bak.txt")));
    EXPECT_EQ(run("replace --pair a A -e gbk utf8.txt").status, 1);
    EXPECT_FALSE(fs::exists(at("utf8.txt.bak.txt")));
    EXPECT_EQ(run("replace --pair a A gbk.txt").status, 0);  // taken by its bytes, it is GBK
    EXPECT_EQ(slurp(at("gbk.txt.bak.txt")), "ok\n\x81\x61 A\n");

    // A one-line GBK pairs file that is valid UTF-8 too (詩 TAB 诗) is read as GBK: its
    // pair replaces in a GBK poem.
    spit(at("short.tsv"), "\xD4\x8A\t\xCA\xAB\n");
    spit(at("poem.txt"), "\xD4\x8A\r\n");
    EXPECT_EQ(run("replace --pairs short.tsv poem.txt").status, 0);
    EXPECT_EQ(slurp(at("poem.txt.bak.txt")), "\xCA\xAB\r\n");
    // A find the file's encoding cannot hold is said, not skipped in silence.
    const CliRun unheld = run("replace -e gbk --pair 😀 x --pair 詩 y poem.txt --report -");
    EXPECT_EQ(unheld.status, 0);
    EXPECT_NE(unheld.err.find("poem.txt: 第 1 对的查找内容含有“😀”（U+1F600），GBK 编码中没有"),
              std::string::npos)
        << unheld.err;
    EXPECT_NE(unheld.out.find("\"replacements\": 1, \"status\": \"written\", \"message\": "
                              "\"第 1 对的查找内容"),
              std::string::npos)
        << unheld.out;
}
