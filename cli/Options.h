#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/Convert.h"
#include "batch/PairsFile.h"
#include "cli/Console.h"
#include "text/Encoding.h"

// The options of the command line: each one a row of a table (its names, how many words
// follow it, what it sets), each command naming the ones it takes. Parsing is the table
// walked once; what a command runs with is the Settings it leaves, checked, and an
// option the command does not take is refused, never quietly ignored.
namespace vorlane::cli {

enum class Flag : std::size_t {
    Hex,
    Pass,
    Caption,
    Pairs,
    Dict,
    Pair,
    Regex,
    OnePass,
    To,
    From,
    Eol,
    InPlace,
    Rule,
    Pattern,
    Out,
    Strict,
    Check,
    Recursive,
    Hidden,
    Follow,
    Glob,
    Encoding,
    DryRun,
    Report,
    FilesFrom,
    Null,
    Output,
    Jobs,
    Count  // not a flag: how many there are
};

using FlagSet = std::bitset<static_cast<std::size_t>(Flag::Count)>;

inline FlagSet flagSet(std::initializer_list<Flag> flags) {
    FlagSet set;
    for (const Flag flag : flags) {
        set.set(static_cast<std::size_t>(flag));
    }
    return set;
}

// What a command runs with. A command reads only what its options set; the others keep
// these defaults.
struct Settings {
    std::vector<std::string> positional;  // folders walked, for the commands that walk them
    // -x: text arguments are exact bytes in hexadecimal
    bool hex = false;
    // scramble, unscramble
    std::optional<std::string> pass;
    bool caption = false;
    // replace: the pairs' sources in the order given (texts as typed), and the mode
    std::vector<PairSource> sources;
    bool onePass = false;
    // How folder arguments are walked.
    bool recursive = false;
    bool hidden = false;
    bool followLinks = false;
    std::vector<std::string> globs;
    // chapters
    std::optional<std::string> rule;
    std::optional<std::string> headingPattern;
    std::optional<std::string> outFolder;
    bool strict = false;
    bool check = false;
    // convert
    std::optional<std::pair<Encoding, bool>> target;  // and whether with a byte-order mark
    LineEnds lineEnds = LineEnds::Keep;
    bool inPlace = false;
    // merge
    std::optional<std::string> output;
    // How inputs are read (-e, or convert's --from); empty: each input by its bytes.
    std::optional<Encoding> encoding;
    // The reported batch run.
    int jobs = 0;  // 0: as many as suit the machine
    bool dryRun = false;
    std::optional<std::string> report;     // a file, or "-" for standard output
    std::optional<std::string> filesFrom;  // a file, or "-" for standard input
    bool nulSeparated = false;             // -0: the list's paths end with NUL bytes
};

struct FlagEntry {
    Flag flag;
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    int values;  // the words that follow it: 0, 1, or 2 (--pair FIND REPLACEMENT)
    // Puts the option into `settings`; a problem when a value is not one it takes.
    std::string (*apply)(Settings& settings, const std::vector<std::string>& values);
};

// Every option, once.
std::span<const FlagEntry> flagTable();
// The option spelled `word` ("-r" or "--recursive"); null when there is none.
const FlagEntry* findFlag(std::string_view word);

struct Command {
    std::string_view name;
    FlagSet flags;      // the options it takes
    bool walksFolders;  // folder arguments stand for the files their walk takes
    int (*run)(const Settings& settings, const Console& console);

    bool takes(Flag flag) const { return flags.test(static_cast<std::size_t>(flag)); }
};

// The words after the command's name into its settings: options by the table (an option
// the command does not take is a problem), anything else and everything after "--"
// positional. Empty, with the problem, on the first word that is wrong.
std::optional<Settings> parseSettings(const Command& command, const std::vector<std::string>& words,
                                      std::string& problem);

}  // namespace vorlane::cli
