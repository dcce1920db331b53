// encrypt, decrypt INPUT...: each input scrambled or unscrambled with the window's pass
// phrase for files into INPUT.bak.txt.
#include <algorithm>

#include "batch/CryptFile.h"
#include "batch/FileDriver.h"
#include "batch/UnreadInputs.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "text/Scrambler.h"

namespace vorlane::cli {

namespace {

int cryptCommand(const Settings& settings, const Console& console, bool encrypt) {
    if (settings.positional.empty()) {
        return console.usage(std::string(encrypt ? "encrypt" : "decrypt") +
                             " needs at least one INPUT");
    }
    int status = kOk;
    ProgressLine progress(settings.positional.size(), console.err);
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    PathListSource source(settings.positional);
    // The window's multi mode runs the same cryptFile: the same checks in the same order.
    auto crypt = [&](const std::string& input) {
        return cryptFile(
            input, outputBeside(input), encrypt, filePass,
            [&source](const std::string& output) { return source.wouldReplace(output); });
    };
    driveFiles(source, crypt, [&](const std::string& input, const FileReplaceResult& result) {
        if (result.passMismatch) {
            console.fail(input, std::string(kPassMismatchMessage));
            status = std::max(status, kUsage);
        }
        if (result.problem) {
            // An input that cannot be taken gets no output: an earlier one stays as it is.
            const ProblemLine line = problemLine(*result.problem, Consequence::NoOutput);
            console.fail(line.path, line.reason);
            status = std::max(status, kFileFailed);
        }
        bytes += result.inputBytes;
        progress.update(++done, bytes);
    });
    return status;
}

}  // namespace

int runEncrypt(const Settings& settings, const Console& console) {
    return cryptCommand(settings, console, true);
}

int runDecrypt(const Settings& settings, const Console& console) {
    return cryptCommand(settings, console, false);
}

}  // namespace vorlane::cli
