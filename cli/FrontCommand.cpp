// front DELIM: the part of standard input before DELIM.
#include "cli/Commands.h"
#include "cli/StandardInput.h"
#include "cli/TextArguments.h"
#include "text/Extraction.h"

namespace vorlane::cli {

int runFront(const Settings& settings, const Console& console) {
    if (settings.positional.size() != 1) {
        return console.usage("front needs DELIM");
    }
    std::string problem;
    const auto delimiter = textArgument(settings.hex, settings.positional[0], problem);
    if (!delimiter) {
        return console.usage(problem);
    }
    const std::optional<TakenInput> input = takeStandardInput(settings.encoding, console);
    if (!input) {
        return kFileFailed;
    }
    // A delimiter the input cannot hold does not occur in it: the whole input.
    const std::optional<Text> bytes = argumentIn(*delimiter, input->encoding, problem);
    const Text front = bytes ? frontOfDelimiter(input->body, *bytes, input->encoding) : input->body;
    return writeTaken(console, *input, front) ? kOk : kFileFailed;
}

}  // namespace vorlane::cli
