// extract: the one-byte characters of standard input.
#include "cli/Commands.h"
#include "cli/StandardInput.h"
#include "text/Extraction.h"

namespace vorlane::cli {

int runExtract(const Settings& settings, const Console& console) {
    // Takes no INPUT words: any positional argument is a usage error, found before standard input
    // is read.
    if (!settings.positional.empty()) {
        return console.usage("extract reads standard input only");
    }
    const std::optional<TakenInput> input = takeStandardInput(settings.encoding, console);
    if (!input) {
        return kFileFailed;
    }
    // writeTaken gets the taken input along with the kept characters; a failed write ends with
    // kFileFailed.
    return writeTaken(console, *input, extractNonChineseJoined(input->body, input->encoding))
               ? kOk
               : kFileFailed;
}

}  // namespace vorlane::cli
