#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/Console.h"
#include "text/Encoding.h"
#include "text/FileRead.h"
#include "text/Text.h"

// Standard input as the text tools take it, and their output: bytes in, bytes out, read
// whole and cut at the first NUL, the result in the input's own encoding with nothing
// added.
namespace vorlane::cli {

// Read in large blocks through the same path as files (a pipe or a redirected file),
// stopping at the first NUL.
ReadResult readStandardInput(const Console& console);

// Standard input as the text tools take it: its encoding, its byte-order mark (kept in
// front of the output) and the text after the mark.
struct TakenInput {
    Encoding encoding = Encoding::Gbk;
    std::string mark;
    Text body;
};

// Standard input in `forced` (empty: by its bytes); empty, the reason said, when it is
// refused.
std::optional<TakenInput> takeStandardInput(const std::optional<Encoding>& forced,
                                            const Console& console);

// The input's mark, then `result`, on standard output.
bool writeTaken(const Console& console, const TakenInput& input, std::string_view result);

}  // namespace vorlane::cli
