// convert --to ENC [INPUT...]: each input into another encoding, nothing lost or guessed,
// beside the input or in its place.
#include "batch/Convert.h"
#include "batch/UnreadInputs.h"
#include "cli/Commands.h"
#include "cli/InputLists.h"
#include "cli/ReportedRun.h"

namespace vorlane::cli {

int runConvert(const Settings& settings, const Console& console) {
    // target pairs the encoding with whether a byte-order mark is written; without --to nothing is
    // read and the run ends with kUsage.
    if (!settings.target) {
        return console.usage("convert needs --to utf-8|utf-8-bom|gbk|gb18030");
    }
    if (settings.positional.empty() && !settings.filesFrom) {
        return console.usage("convert needs at least one INPUT or --files-from");
    }
    // An empty result means the --files-from list could not be read and was already named, so the
    // command stops before any file is touched.
    const std::optional<std::vector<std::string>> inputs = batchInputs(settings, console);
    if (!inputs) {
        return kUsage;
    }
    ConvertOptions options;
    options.to = settings.target->first;
    options.byteOrderMark = settings.target->second;
    options.from = settings.encoding;
    options.lineEnds = settings.lineEnds;
    options.dryRun = settings.dryRun;
    // The encoding's name, with "-bom" added when a mark is asked for, is stamped on each result
    // so the report can show it.
    const std::string target =
        std::string(encodingName(options.to)) + (options.byteOrderMark ? "-bom" : "");
    auto outputOf = [&settings](const std::string& input) {
        // With --in-place the output path is the input itself; otherwise the output goes beside
        // the input.
        return settings.inPlace ? input : outputBeside(input);
    };
    return runReported(settings, console, *inputs, outputOf,
                       [&](std::size_t i, const std::string& output) {
                           FileReplaceResult result = convertFile((*inputs)[i], output, options);
                           result.target = target;
                           return result;
                       });
}

}  // namespace vorlane::cli
