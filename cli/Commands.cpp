#include "Commands.h"

namespace vorlane::cli {

namespace {

using enum Flag;

// How folder arguments are walked: by the commands whose folders stand for their files,
// and by scan, which lists what such a walk takes.
const FlagSet kWalk = flagSet({Recursive, Hidden, Follow, Glob});
// The batch run over many files: threads, a report, a list of paths, a dry run.
const FlagSet kBatch = flagSet({Jobs, DryRun, Report, FilesFrom, Null});

const Command kCommands[] = {
    // name, the options it takes, whether its folder arguments are walked, what it runs
    {"progressive", flagSet({Encoding, Hex}), false, runProgressive},
    {"scramble", flagSet({Pass, Caption, Hex}), false, runScramble},
    {"unscramble", flagSet({Pass, Caption, Hex}), false, runUnscramble},
    {"extract", flagSet({Encoding}), false, runExtract},
    {"front", flagSet({Encoding, Hex}), false, runFront},
    {"replace", flagSet({Pairs, Dict, Pair, Regex, OnePass, Encoding, Hex}) | kBatch | kWalk, true,
     runReplace},
    {"convert", flagSet({To, From, Eol, InPlace}) | kBatch | kWalk, true, runConvert},
    {"chapters", flagSet({Rule, Pattern, Out, DryRun, Strict, Check, Report, Encoding, Hex}), false,
     runChapters},
    {"merge", flagSet({Output}) | kWalk, true, runMerge},
    {"encrypt", kWalk, true, runEncrypt},
    {"decrypt", kWalk, true, runDecrypt},
    {"scan", kWalk, false, runScan},
};

}  // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace vorlane::cli
