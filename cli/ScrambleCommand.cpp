// scramble, unscramble: standard input scrambled or unscrambled with a pass phrase.
#include "cli/Commands.h"
#include "cli/StandardInput.h"
#include "cli/TextArguments.h"
#include "text/Scrambler.h"

namespace vorlane::cli {

namespace {

std::optional<std::string> passPhrase(const Settings& settings, std::string& problem) {
    // Both options choose the phrase, so giving both is a usage error; with neither, filePass is
    // used.
    if (settings.pass && settings.caption) {
        problem = "--pass and --caption exclude each other";
        return std::nullopt;
    }
    if (settings.caption) {
        return std::string(captionPass);
    }
    if (settings.pass) {
        // A pass phrase is a key, not text of the input: the window's are GBK.
        const std::optional<TextArgument> pass =
            textArgument(settings.hex, *settings.pass, problem);
        if (!pass) {
            return std::nullopt;
        }
        // Converted from the terminal's encoding; -x bytes, having no encoding, are taken exactly.
        const std::optional<Text> bytes = argumentIn(*pass, Encoding::Gbk, problem);
        if (!bytes) {
            problem = "--pass: " + problem;
            return std::nullopt;
        }
        return std::string(bytes->view());
    }
    return std::string(filePass);
}

int scrambleCommand(const Settings& settings, const Console& console, bool scramble) {
    std::string problem;
    const std::optional<std::string> pass = passPhrase(settings, problem);
    // An empty problem means the phrase was fine, so the extra positional words are what failed.
    if (!pass || !settings.positional.empty()) {
        return console.usage(problem.empty() ? "scramble and unscramble read standard input only"
                                             : problem);
    }
    // Read raw: no encoding detection and no byte-order mark set apart, unlike takeStandardInput.
    const Text input = readStandardInput(console).text;
    if (scramble) {
        return console.write(scrambleText(input, Text(*pass))) ? kOk : kFileFailed;
    }
    const UnscrambleResult result = unscrambleChecked(input, Text(*pass));
    // On a mismatch nothing reaches standard output; the message goes to standard error and the
    // status is kUsage.
    if (result.mismatch) {
        std::fprintf(console.err, "%s\n", std::string(kPassMismatchMessage).c_str());
        return kUsage;
    }
    return console.write(result.text) ? kOk : kFileFailed;
}

}  // namespace

// Both commands share scrambleCommand; the flag picks the direction.
int runScramble(const Settings& settings, const Console& console) {
    return scrambleCommand(settings, console, true);
}

int runUnscramble(const Settings& settings, const Console& console) {
    return scrambleCommand(settings, console, false);
}

}  // namespace vorlane::cli
