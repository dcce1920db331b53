#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/Encoding.h"
#include "text/Text.h"

// Text given on the command line (a find, a replacement, a delimiter, a pass phrase, a
// pattern): in the terminal's encoding, or exact bytes in hexadecimal with -x.
namespace vorlane::cli {

// `hex` as bytes; empty when it is not an even number of hexadecimal digits.
std::optional<std::string> fromHex(std::string_view hex);

// The encoding of the terminal the arguments come from; empty under the C locale and
// other codesets of no encoding of ours.
std::optional<Encoding> terminalEncoding();

// A text argument: its bytes, and the encoding they are in (empty: exact bytes, used as
// they are in every input).
struct TextArgument {
    std::string bytes;
    std::optional<Encoding> encoding;
};

// `raw` as typed, or decoded from hexadecimal when `hex`; empty (and a problem) when it
// is not hexadecimal.
std::optional<TextArgument> textArgument(bool hex, const std::string& raw, std::string& problem);

// The argument in the bytes of `to`; empty (and a message) when `to` cannot hold it.
std::optional<Text> argumentIn(const TextArgument& argument, Encoding to, std::string& problem);

}  // namespace vorlane::cli
