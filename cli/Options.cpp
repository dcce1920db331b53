/*
 * Turns a command's words into Settings through a table of flags. Each row gives a flag's short
 * and long spelling, how many values it takes and a function that stores them. parseSettings looks
 * up each word that starts with a dash using findFlag, refuses it when the command's set does not
 * hold it, hands the following values to the row's function, and takes any non-empty string that
 * comes back as the problem. A lone dash, words without a leading dash, and every word after --
 * are positional.
 */
#include "Options.h"

#include <cstdlib>

namespace vorlane::cli {

namespace {

using Values = std::vector<std::string>;

// --from and --encoding both write settings.encoding; "auto" writes nothing, so the setting keeps
// whatever value it had before.
std::string readEncoding(Settings& settings, const std::string& name, const char* problem) {
    if (name != "auto") {
        settings.encoding = encodingFromName(name);
        if (!settings.encoding) {
            return problem;
        }
    }
    return {};
}

// values[0] is the file or the find; values[1] is the replacement for the two-value flags and
// empty for files; the last field starts empty.
void addSource(Settings& settings, PairSource::Kind kind, const Values& values) {
    settings.sources.push_back(
        {kind, values[0], values.size() > 1 ? values[1] : std::string(), std::nullopt});
}

// The switches: each sets one setting.
template <bool Settings::*member>
std::string on(Settings& settings, const Values&) {
    // Instantiated once for each member pointer, so a row names the field it sets and the function
    // pointer needs no capture.
    settings.*member = true;
    return {};
}

// The options that keep their one value as it is.
template <std::optional<std::string> Settings::*member>
std::string keep(Settings& settings, const Values& values) {
    settings.*member = values[0];
    return {};
}

// findFlag scans these rows in order and returns the first match, so two rows must not share a
// spelling.
const FlagEntry kFlags[] = {
    {Flag::Hex, "-x", "--hex", 0, on<&Settings::hex>},
    {Flag::Pass, "", "--pass", 1, keep<&Settings::pass>},
    {Flag::Caption, "", "--caption", 0, on<&Settings::caption>},
    {Flag::Pairs, "", "--pairs", 1,
     [](Settings& s, const Values& v) {
         addSource(s, PairSource::Kind::PairsFile, v);
         return std::string();
     }},
    {Flag::Dict, "", "--dict", 1,
     [](Settings& s, const Values& v) {
         addSource(s, PairSource::Kind::Dictionary, v);
         return std::string();
     }},
    {Flag::Pair, "", "--pair", 2,
     [](Settings& s, const Values& v) {
         addSource(s, PairSource::Kind::Literal, v);
         return std::string();
     }},
    {Flag::Regex, "", "--regex", 2,
     [](Settings& s, const Values& v) {
         addSource(s, PairSource::Kind::Pattern, v);
         return std::string();
     }},
    {Flag::OnePass, "", "--one-pass", 0, on<&Settings::onePass>},
    {Flag::To, "", "--to", 1,
     [](Settings& s, const Values& v) {
         s.target = conversionTarget(v[0]);
         // An unknown name leaves target empty and gives the problem; a known one overwrites any
         // earlier --to.
         return s.target ? std::string() : "--to needs utf-8, utf-8-bom, gbk or gb18030";
     }},
    {Flag::From, "", "--from", 1,
     [](Settings& s, const Values& v) {
         return readEncoding(s, v[0], "--from needs auto, gbk, gb18030 or utf-8");
     }},
    {Flag::Eol, "", "--eol", 1,
     [](Settings& s, const Values& v) {
         if (v[0] == "keep") {
             s.lineEnds = LineEnds::Keep;
         } else if (v[0] == "crlf") {
             s.lineEnds = LineEnds::CrLf;
         } else if (v[0] == "lf") {
             s.lineEnds = LineEnds::Lf;
         } else {
             return std::string("--eol needs keep, crlf or lf");
         }
         return std::string();
     }},
    {Flag::InPlace, "", "--in-place", 0, on<&Settings::inPlace>},
    {Flag::Rule, "", "--rule", 1, keep<&Settings::rule>},
    {Flag::Pattern, "", "--pattern", 1, keep<&Settings::headingPattern>},
    {Flag::Out, "", "--out", 1, keep<&Settings::outFolder>},
    {Flag::Strict, "", "--strict", 0, on<&Settings::strict>},
    {Flag::Check, "", "--check", 0, on<&Settings::check>},
    {Flag::Recursive, "-r", "--recursive", 0, on<&Settings::recursive>},
    {Flag::Hidden, "", "--hidden", 0, on<&Settings::hidden>},
    {Flag::Follow, "-L", "--follow", 0, on<&Settings::followLinks>},
    {Flag::Glob, "-g", "--glob", 1,
     [](Settings& s, const Values& v) {
         s.globs.push_back(v[0]);
         return std::string();
     }},
    {Flag::Encoding, "-e", "--encoding", 1,
     [](Settings& s, const Values& v) {
         return readEncoding(s, v[0], "--encoding needs auto, gbk, gb18030 or utf-8");
     }},
    {Flag::DryRun, "-n", "--dry-run", 0, on<&Settings::dryRun>},
    {Flag::Report, "", "--report", 1, keep<&Settings::report>},
    {Flag::FilesFrom, "", "--files-from", 1, keep<&Settings::filesFrom>},
    {Flag::Null, "-0", "--null", 0, on<&Settings::nulSeparated>},
    {Flag::Output, "-o", "--output", 1, keep<&Settings::output>},
    {Flag::Jobs, "-j", "--jobs", 1,
     [](Settings& s, const Values& v) {
         char* end = nullptr;
         const long n = std::strtol(v[0].c_str(), &end, 10);
         // *end rejects trailing characters: "4x" fails. An empty value parses as 0 and fails n <
         // 1, and an out-of-range number is clamped by strtol beyond 256, so it fails too.
         if (*end != '\0' || n < 1 || n > 256) {
             return std::string("--jobs needs a number from 1 to 256");
         }
         s.jobs = static_cast<int>(n);
         return std::string();
     }},
};

// A flag added to the enum without a row, or a row added without a flag, stops the build here.
static_assert(std::size(kFlags) == static_cast<std::size_t>(Flag::Count), "every flag has one row");

}  // namespace

std::span<const FlagEntry> flagTable() {
    return kFlags;
}

const FlagEntry* findFlag(std::string_view word) {
    for (const FlagEntry& entry : kFlags) {
        // An empty short name never matches, so flags with only a long spelling cannot be reached
        // by a short one.
        if (word == entry.longName || (!entry.shortName.empty() && word == entry.shortName)) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<Settings> parseSettings(const Command& command, const std::vector<std::string>& words,
                                      std::string& problem) {
    Settings settings;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // "-" is shorter than two characters and so stays positional; "-5" goes on to be looked up
        // and is refused as an unknown option.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            settings.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const FlagEntry* entry = findFlag(word);
        if (entry == nullptr) {
            problem = "unknown option " + word;
            return std::nullopt;
        }
        // An option that exists but is not in this command's set is refused by name; for example,
        // merge with --rule gives "merge does not take --rule".
        if (!command.takes(entry->flag)) {
            problem = std::string(command.name) + " does not take " + word;
            return std::nullopt;
        }
        const std::size_t count = static_cast<std::size_t>(entry->values);
        // Counts the words left after the flag. For {"--pair", "a"} at i = 0, one word remains for
        // two values, so the run fails. Values are taken as they stand, even when they start with
        // a dash: in "--pair -x y", "-x" is the find.
        if (words.size() - i - 1 < count) {
            problem = count == 2 ? word + " needs two values: FIND REPLACEMENT"
                                 : std::string(entry->longName) + " needs a value";
            return std::nullopt;
        }
        const std::vector<std::string> values(
            words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
            words.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
        // Skips the values so the loop resumes at the word after them.
        i += count;
        problem = entry->apply(settings, values);
        if (!problem.empty()) {
            return std::nullopt;
        }
    }
    return settings;
}

}  // namespace vorlane::cli
