// Which command takes which option: each option a command does not use is refused with
// exit 2, naming it, before anything is read or written; each one it uses is taken.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "tests/cli/InProcess.h"

namespace fs = std::filesystem;
using vorlane::testing::InProcessCli;
using vorlane::testing::InProcessRun;
using vorlane::testing::spit;

namespace {

// Every option with a value it accepts; the names are written out here rather than taken
// from the program's table, so that a row moved there shows up here.
struct Option {
    // Empty when the option has no short spelling. The loops below skip empty spellings, and the
    // table check compares it as empty.
    std::string shortName;  // empty when there is none
    std::string longName;
    // A value starting with '@' is turned by words() into that name inside the test folder. Any
    // other value is passed as it is.
    std::vector<std::string> values;  // relative paths are made the test folder's
};

// Each row's number of values must equal the program's FlagEntry values for that long name, and
// the (short, long) pairs must match the program's exactly. The first test checks both.
const std::vector<Option> kOptions = {
    {"-x", "--hex", {}},
    {"", "--pass", {"pw"}},
    {"", "--caption", {}},
    {"", "--pairs", {"@pairs.tsv"}},
    {"", "--dict", {"@dict.txt"}},
    {"", "--pair", {"a", "b"}},
    {"", "--regex", {"a", "b"}},
    {"", "--one-pass", {}},
    {"", "--to", {"utf-8"}},
    {"", "--from", {"gbk"}},
    {"", "--eol", {"lf"}},
    {"", "--in-place", {}},
    {"", "--rule", {"english"}},
    {"", "--pattern", {"x"}},
    {"", "--out", {"@out"}},
    {"", "--strict", {}},
    {"", "--check", {}},
    {"-r", "--recursive", {}},
    {"", "--hidden", {}},
    {"-L", "--follow", {}},
    {"-g", "--glob", {"*.txt"}},
    {"-e", "--encoding", {"gbk"}},
    {"-n", "--dry-run", {}},
    {"", "--report", {"@report.jsonl"}},
    {"", "--files-from", {"@list.txt"}},
    {"-0", "--null", {}},
    {"-o", "--output", {"@merged.txt"}},
    {"-j", "--jobs", {"2"}},
};

// Options for walking folders, shared by every command that takes folders.
const std::set<std::string> kWalk = {"--recursive", "--hidden", "--follow", "--glob"};
// Options for batch runs over many files, shared by replace and convert.
const std::set<std::string> kBatch = {"--jobs", "--dry-run", "--report", "--files-from", "--null"};

// set is taken by value, so the caller's set stays as it is. Nesting two calls builds replace's
// full set from its own options plus both groups.
std::set<std::string> with(std::set<std::string> set, const std::set<std::string>& more) {
    set.insert(more.begin(), more.end());
    return set;
}

// What each command reads, by the options' long names.
const std::map<std::string, std::set<std::string>> kTakes = {
    {"progressive", {"--encoding", "--hex"}},
    {"scramble", {"--pass", "--caption", "--hex"}},
    {"unscramble", {"--pass", "--caption", "--hex"}},
    {"extract", {"--encoding"}},
    {"front", {"--encoding", "--hex"}},
    {"replace",
     with(with({"--pairs", "--dict", "--pair", "--regex", "--one-pass", "--encoding", "--hex"},
               kBatch),
          kWalk)},
    {"convert", with(with({"--to", "--from", "--eol", "--in-place"}, kBatch), kWalk)},
    {"chapters",
     {"--rule", "--pattern", "--out", "--dry-run", "--strict", "--check", "--report", "--encoding",
      "--hex"}},
    {"merge", with({"--output"}, kWalk)},
    {"encrypt", kWalk},
    {"decrypt", kWalk},
    {"scan", kWalk},
};

class OptionsTest : public InProcessCli {
  protected:
    // Every path under the test folder, at any depth. The snapshot taken before a refused run must
    // equal the one after it.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            names.insert(entry.path().string());
        }
        return names;
    }
    // The command, the option as spelled, then its values. For example, "--pairs" gives {command,
    // "--pairs", <folder>/pairs.tsv}.
    std::vector<std::string> words(const std::string& command, const std::string& spelling,
                                   const Option& option) const {
        std::vector<std::string> words{command, spelling};
        for (const std::string& value : option.values) {
            words.push_back(value[0] == '@' ? at(value.substr(1)) : value);
        }
        return words;
    }
};

// Both directions are checked: each program flag must have a row here with the same value count,
// and the sets must be equal, so an extra row or a changed short name also fails. The command
// names must equal the keys of kTakes.
TEST_F(OptionsTest, TheTableHereNamesEveryOptionAndCommandOfTheProgram) {
    std::set<std::pair<std::string, std::string>> here;
    for (const Option& option : kOptions) {
        here.insert({option.shortName, option.longName});
    }
    std::set<std::pair<std::string, std::string>> program;
    for (const vorlane::cli::FlagEntry& entry : vorlane::cli::flagTable()) {
        program.insert({std::string(entry.shortName), std::string(entry.longName)});
        const auto row = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) {
            return o.longName == entry.longName;
        });
        // ASSERT, so the row is never dereferenced at end().
        ASSERT_NE(row, kOptions.end()) << entry.longName;
        EXPECT_EQ(static_cast<std::size_t>(entry.values), row->values.size()) << entry.longName;
    }
    EXPECT_EQ(here, program);
    std::set<std::string> commands;
    for (const vorlane::cli::Command& command : vorlane::cli::commandTable()) {
        commands.insert(std::string(command.name));
    }
    std::set<std::string> described;
    for (const auto& [name, taken] : kTakes) {
        described.insert(name);
    }
    EXPECT_EQ(commands, described);
}

TEST_F(OptionsTest, EachCommandRefusesTheOptionsItDoesNotUseAndTakesTheOthers) {
    spit(at("a.txt"), "abc");
    // Every command is run with every spelling of every option: 12 commands times 37 spellings,
    // each a separate in-process run.
    for (const auto& [command, taken] : kTakes) {
        for (const Option& option : kOptions) {
            for (const std::string& spelling : {option.shortName, option.longName}) {
                if (spelling.empty()) {
                    continue;
                }
                // An input too, so that a refused option is all that stops the command.
                std::vector<std::string> args = words(command, spelling, option);
                args.push_back(at("a.txt"));
                const std::string said = command + " " + spelling;
                const std::set<std::string> before = entries();
                const InProcessRun result = run(args);
                // For a taken option only the refusal wordings are ruled out. The status is left
                // unchecked, since the run may fail for other reasons: for instance, none of the
                // '@' files except a.txt exist in this test.
                if (taken.count(option.longName) != 0) {
                    EXPECT_EQ(result.err.find("does not take"), std::string::npos)
                        << said << ": " << result.err;
                    EXPECT_EQ(result.err.find("unknown option"), std::string::npos)
                        << said << ": " << result.err;
                } else {
                    EXPECT_EQ(result.status, 2) << said;
                    EXPECT_EQ(result.err, "vorlane-cli: " + command + " does not take " + spelling +
                                              "\nTry 'vorlane-cli --help'.\n")
                        << said;
                    EXPECT_EQ(result.out, "") << said;
                    // Comparing the snapshots shows that the refusal came before any file was
                    // written.
                    EXPECT_EQ(entries(), before) << said << ": nothing is written";
                }
                // What a taken option wrote goes, so that every row starts alike.
                for (const std::string& entry : entries()) {
                    if (entry != at("a.txt") && fs::exists(entry)) {
                        fs::remove_all(entry);
                    }
                }
            }
        }
    }
}

// The options taken, doing their work: a run that uses them ends well.
TEST_F(OptionsTest, TakenOptionsWork) {
    spit(at("a.txt"), "abc");
    // Two "Chapter" lines with 200-byte bodies, for the chapters row with the english rule and
    // --strict.
    spit(at("novel.txt"), "Chapter 1 A\n" + std::string(200, 'x') + "\nChapter 2 B\n" +
                              std::string(200, 'y') + "\n");
    spit(at("pairs.tsv"), "a\tx\n");
    // The list for --files-from names a.txt, one path per line.
    spit(at("list.txt"), at("a.txt") + "\n");
    struct Row {
        std::vector<std::string> args;
        std::string input;
    };
    // Each row packs as many of its command's taken options as it can into one run, in short or
    // long spelling. Rows that give input read it from standard input.
    const Row rows[] = {
        {{"progressive", "-e", "utf-8", "-x", "61", "78"}, "abc"},
        {{"scramble", "-x", "--pass", "6162"}, "abc"},
        {{"extract", "--encoding", "gbk"}, "abc"},
        {{"front", "-e", "gbk", "--hex", "62"}, "abc"},
        {{"replace", "--pairs", at("pairs.tsv"), "--one-pass", "-e", "gbk", "-j", "2", "-n",
          "--report", at("report.jsonl"), "--files-from", at("list.txt"), "-r", "--hidden", "-L",
          "-g", "*.txt", at("a.txt")},
         ""},
        {{"convert", "--to", "utf-8", "--from", "gbk", "--eol", "lf", "--in-place", "--dry-run",
          at("a.txt")},
         ""},
        {{"chapters", "--rule", "english", "--out", at("out"), "--dry-run", "--strict", "--report",
          at("chapters.jsonl"), "-e", "utf-8", at("novel.txt")},
         ""},
        {{"merge", "-o", at("merged.txt"), "--recursive", at("a.txt")}, ""},
        {{"encrypt", "-g", "*.txt", at("a.txt")}, ""},
        {{"scan", "-r", "--hidden", "--follow", "--glob", "*.txt", dir_.string()}, ""},
    };
    for (const Row& row : rows) {
        const InProcessRun result = run(row.args, row.input);
        // Each run must exit 0. The rows with --dry-run are expected to leave their inputs'
        // outputs unwritten.
        EXPECT_EQ(result.status, 0) << row.args[0] << ": " << result.err;
    }
    // merge of the single a.txt into -o merged.txt must give exactly a.txt's bytes. The encrypt
    // and scan rows that come later do not touch merged.txt.
    EXPECT_EQ(vorlane::testing::slurp(at("merged.txt")), "abc");
}

}  // namespace
