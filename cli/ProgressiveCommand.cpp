// progressive FIND REPLACEMENT: the progressive replace of standard input.
#include "cli/Commands.h"
#include "cli/StandardInput.h"
#include "cli/TextArguments.h"
#include "text/CharacterWalk.h"
#include "text/ProgressiveReplace.h"

namespace vorlane::cli {

int runProgressive(const Settings& settings, const Console& console) {
    if (settings.positional.size() != 2) {
        return console.usage("progressive needs FIND and REPLACEMENT");
    }
    std::string problem;
    // Both calls write into the same problem string, and textArgument sets it only on failure, so
    // the message shown is the last failure's.
    const auto find = textArgument(settings.hex, settings.positional[0], problem);
    const auto replacement = textArgument(settings.hex, settings.positional[1], problem);
    if (!find || !replacement) {
        return console.usage(problem);
    }
    const std::optional<TakenInput> input = takeStandardInput(settings.encoding, console);
    if (!input) {
        return kFileFailed;
    }
    // The find is converted to the encoding detected for the input, not the terminal's; -x bytes,
    // having no encoding, pass as they are.
    const std::optional<Text> findBytes = argumentIn(*find, input->encoding, problem);
    if (!findBytes) {
        // A find the input cannot hold cannot occur in it.
        return writeTaken(console, *input, input->body) ? kOk : kFileFailed;
    }
    const std::optional<Text> replacementBytes = argumentIn(*replacement, input->encoding, problem);
    // An unencodable replacement writes nothing and exits with a file failure, the reason on
    // standard error.
    if (!replacementBytes) {
        console.fail("REPLACEMENT", problem + "，没有写出结果");
        return kFileFailed;
    }
    // noHalves is true only when hasHalfCharacters finds none in either the input body or the
    // replacement.
    const StepResult result =
        progressiveReplace(input->body, *findBytes, *replacementBytes,
                           {.encoding = input->encoding,
                            .noHalves = !hasHalfCharacters(input->encoding, input->body) &&
                                        !hasHalfCharacters(input->encoding, *replacementBytes)});
    if (result.status == ReplaceStatus::TooLarge) {
        // The shift turns the byte bound into whole megabytes: a bound of 3,145,728 bytes prints
        // 3.
        std::fprintf(console.err, "vorlane-cli: the result would pass %zu MB; nothing written\n",
                     progressiveGrowthBound(input->body.size()) >> 20);
        return kTooLarge;
    }
    return writeTaken(console, *input, result.text) ? kOk : kFileFailed;
}

}  // namespace vorlane::cli
