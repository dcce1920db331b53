// The command line run in the test's own process through cliMain: everything it says goes
// to the streams it is given, and files are worked on as the program does.
#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/TestFiles.h"
#include "tests/cli/InProcess.h"

namespace fs = std::filesystem;
using vorlane::testing::InProcessCli;
using vorlane::testing::InProcessRun;
using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

// An empty subclass, so these tests get their own fixture name with InProcessCli's temporary
// folder and run().
class InProcessTest : public InProcessCli {};

// 甲 乙 in GBK.
const std::string kJiaGbk = "\xBC\xD7", kYiGbk = "\xD2\xD2";

TEST_F(InProcessTest, ReplaceWithAPairWritesBesideEachInputAndReportsToTheGivenStream) {
    spit(at("gbk.txt"), "a" + kJiaGbk + "b");
    spit(at("utf8.txt"), "甲甲");
    // One UTF-8 pair is applied to a GBK file and a UTF-8 file. Each output lands beside its input
    // as name + ".bak.txt". The GBK output holds GBK bytes, so the pair is matched in each file's
    // own encoding.
    const InProcessRun quiet =
        run({"replace", "--pair", "甲", "乙", at("gbk.txt"), at("utf8.txt")});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(slurp(at("gbk.txt.bak.txt")), "a" + kYiGbk + "b");
    EXPECT_EQ(slurp(at("utf8.txt.bak.txt")), "乙乙");
    EXPECT_EQ(slurp(at("gbk.txt")), "a" + kJiaGbk + "b");  // the input stays

    // The report on "-" goes to the given output, one line a file in list order.
    const InProcessRun reported =
        run({"replace", "--pair", "甲", "乙", "--report", "-", at("utf8.txt"), at("gone.txt")});
    // Status 1 comes from gone.txt not existing. utf8.txt is still replaced and reported, so one
    // missing input does not stop the rest.
    EXPECT_EQ(reported.status, 1);
    // Two newlines mean one report line for each listed file, the missing one included.
    ASSERT_EQ(std::count(reported.out.begin(), reported.out.end(), '\n'), 2) << reported.out;
    // utf8.txt still holds two 甲, because the first run wrote only the .bak.txt copy.
    EXPECT_NE(reported.out.find("\"replacements\": 2"), std::string::npos) << reported.out;
    EXPECT_LT(reported.out.find("utf8.txt"), reported.out.find("gone.txt")) << reported.out;
    EXPECT_NE(reported.err.find(at("gone.txt") + ": "), std::string::npos) << reported.err;
}

TEST_F(InProcessTest, StandardInputIsTheGivenDescriptor) {
    const InProcessRun progressive = run({"progressive", "ba", "ab"}, "bbac");
    EXPECT_EQ(progressive.status, 0) << progressive.err;
    // The expected "abbc" is what repeatedly replacing "ba" by "ab" gives: bbac, then babc, then
    // abbc.
    EXPECT_EQ(progressive.out, "abbc");

    // --files-from - reads its list from there too.
    spit(at("a.txt"), "x");
    spit(at("b.txt"), "xx");
    // With -0 the list read from standard input is split at NULs, so each path ends with '\0'
    // rather than a newline.
    const InProcessRun listed = run({"replace", "--pair", "x", "y", "--files-from", "-", "-0"},
                                    at("a.txt") + '\0' + at("b.txt") + '\0');
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(slurp(at("a.txt.bak.txt")), "y");
    EXPECT_EQ(slurp(at("b.txt.bak.txt")), "yy");
}

TEST_F(InProcessTest, HelpVersionAndUsageErrorsGoToTheGivenStreams) {
    const InProcessRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // A starts-with check: help opens with the name and version line.
    EXPECT_EQ(help.out.rfind("vorlane-cli 1.0.0.0", 0), 0u);
    EXPECT_NE(help.out.find("--regex PAT REPL"), std::string::npos);
    EXPECT_NE(help.out.find("refuses an option it does not use"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"--version"}).out, "vorlane-cli 1.0.0.0\n");

    struct Row {
        std::vector<std::string> args;
        std::string err;
    };
    const Row rows[] = {
        {{"extract", "--bogus"}, "vorlane-cli: unknown option --bogus\n"},
        {{"merge", "--rule", "x"}, "vorlane-cli: merge does not take --rule\n"},
        {{"frobnicate"}, "vorlane-cli: unknown command frobnicate\n"},
        {{}, "vorlane-cli: no command given\n"},
        {{"replace", "--pair", "a"}, "vorlane-cli: --pair needs two values: FIND REPLACEMENT\n"},
        {{"convert", "--to"}, "vorlane-cli: --to needs a value\n"},
        {{"convert", "--to", "latin1", "a.txt"},
         "vorlane-cli: --to needs utf-8, utf-8-bom, gbk or gb18030\n"},
        {{"replace", "-j", "0", "--pair", "a", "b", "a.txt"},
         "vorlane-cli: --jobs needs a number from 1 to 256\n"},
    };
    // Every refusal ends the same way: exit 2, nothing on output, and the message followed by the
    // same pointer to --help.
    for (const Row& row : rows) {
        const InProcessRun refused = run(row.args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, row.err + "Try 'vorlane-cli --help'.\n");
    }
}

TEST_F(InProcessTest, AfterDoubleDashEverythingIsAnInput) {
    // A file literally named "--rule". encrypt does not take --rule, so only "--" keeps this from
    // being a refused option.
    spit(at("--rule"), "a");
    const fs::path before = fs::current_path();
    // The name is relative, so the working folder is moved into the test folder for the run and
    // put back before the checks.
    fs::current_path(dir_);
    const InProcessRun result = run({"encrypt", "--", "--rule"});
    fs::current_path(before);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(at("--rule.bak.txt")));
}

}  // namespace
