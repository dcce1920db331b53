// replace PAIRS... [INPUT...]: each input's pairs replaced into INPUT.bak.txt, in turn or
// in one pass, on several files at once, with a report.
#include <variant>

#include "batch/PairsFile.h"
#include "batch/ReplaceCore.h"
#include "batch/UnreadInputs.h"
#include "cli/Commands.h"
#include "cli/InputLists.h"
#include "cli/ReportedRun.h"
#include "cli/TextArguments.h"

namespace vorlane::cli {

namespace {

// The sources with the texts of --pair and --regex in their bytes and encoding (the
// terminal's, or exact bytes with -x); empty (a problem) when one is not right.
std::optional<std::vector<PairSource>> decodedSources(const Settings& settings,
                                                      std::string& problem) {
    std::vector<PairSource> sources;
    // Sources of any other kind are passed on as given; only Literal and Pattern ones carry typed
    // texts to decode.
    for (const PairSource& source : settings.sources) {
        if (source.kind != PairSource::Kind::Literal && source.kind != PairSource::Kind::Pattern) {
            sources.push_back(source);
            continue;
        }
        const std::optional<TextArgument> find = textArgument(settings.hex, source.first, problem);
        // The replacement is decoded only when the find was, so problem keeps the find's message
        // when the find failed, and one empty optional covers both failures.
        const std::optional<TextArgument> replacement =
            find ? textArgument(settings.hex, source.second, problem) : std::nullopt;
        if (!replacement) {
            return std::nullopt;
        }
        const bool pattern = source.kind == PairSource::Kind::Pattern;
        // No find may be empty; a Pattern's replacement may be, a Literal's may not.
        if (find->bytes.empty() || (!pattern && replacement->bytes.empty())) {
            problem = "--pair needs a find and a replacement that are not empty";
            return std::nullopt;
        }
        sources.push_back({source.kind, find->bytes, replacement->bytes, find->encoding});
    }
    return sources;
}

}  // namespace

int runReplace(const Settings& settings, const Console& console) {
    if (settings.sources.empty()) {
        return console.usage("replace needs --pairs FILE, --dict FILE, --pair or --regex");
    }
    if (settings.positional.empty() && !settings.filesFrom) {
        return console.usage("replace needs at least one INPUT or --files-from");
    }
    std::string problem;
    const std::optional<std::vector<PairSource>> sources = decodedSources(settings, problem);
    if (!sources) {
        return console.usage(problem);
    }
    // gatherPairs yields the pairs or a problem: a usage problem goes through console.usage, the
    // other kind is said plainly and returns kUsage.
    std::variant<GatheredPairs, PairsProblem> gathered = gatherPairs(*sources);
    if (const auto* bad = std::get_if<PairsProblem>(&gathered)) {
        if (bad->usage) {
            return console.usage(bad->message);
        }
        console.say(bad->message);
        return kUsage;
    }
    GatheredPairs& pairs = std::get<GatheredPairs>(gathered);
    // --one-pass selects MatchMode::OnePass, otherwise pairs apply InTurn; the table can refuse
    // its pairs at construction, and that is checked before any input is touched.
    const PairTable table(std::move(pairs.pairs), pairs.written,
                          settings.onePass ? MatchMode::OnePass : MatchMode::InTurn);
    if (table.problem()) {
        console.say(table.problem()->message);
        return kUsage;
    }
    // Inputs are listed only once the pairs are known good, so a bad pairs source fails without
    // walking folders or reading --files-from.
    const std::optional<std::vector<std::string>> inputs = batchInputs(settings, console);
    if (!inputs) {
        return kUsage;
    }
    // Each output path comes from outputBeside; runOne hands the path it is given to replaceFile
    // through a callable, with the shared table, the forced encoding and dry-run.
    return runReported(settings, console, *inputs, outputBeside,
                       [&](std::size_t i, const std::string& output) {
                           return replaceFile((*inputs)[i], [&output] { return output; }, table, {},
                                              {}, nullptr, settings.encoding, settings.dryRun);
                       });
}

}  // namespace vorlane::cli
