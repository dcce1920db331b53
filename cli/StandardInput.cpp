#include "StandardInput.h"

#include "batch/FileProblem.h"
#include "text/Detection.h"

namespace vorlane::cli {

ReadResult readStandardInput(const Console& console) {
    // Through the open descriptor: standard input is a pipe or a terminal as often as a
    // file, and readFileText takes regular files only.
    return readDescriptor(console.in);
}

std::optional<TakenInput> takeStandardInput(const std::optional<Encoding>& forced,
                                            const Console& console) {
    ReadResult read = readStandardInput(console);
    const Detection taken = takeEncoding(read.text, read.head, forced);
    if (taken.refused) {
        console.fail("standard input",
                     describe(FileProblem::of(FileProblem::Kind::NotText, "standard input",
                                              std::string(taken.refusedAs))));
        return std::nullopt;
    }
    TakenInput input;
    input.encoding = taken.encoding;
    input.mark = std::string(read.text.view().substr(0, taken.bomLength));
    input.body = taken.bomLength == 0 ? std::move(read.text)
                                      : Text(read.text.view().substr(taken.bomLength));
    return input;
}

bool writeTaken(const Console& console, const TakenInput& input, std::string_view result) {
    return console.write(input.mark) && console.write(result);
}

}  // namespace vorlane::cli
