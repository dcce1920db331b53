#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "batch/ReplaceCore.h"

// Encrypting or decrypting one file into its output, as the window's lists and the
// command line both do it: the file is taken as bytes (a NUL refuses it), changed, and
// written whole. What is wrong with the file itself is said first; only a result to write
// can meet a listed input that it must not replace.
namespace vorlane {

// Outcomes: Written; Unreadable, Refused (a NUL; decrypting a file never encrypted),
// Skipped, WriteFailed and Stopped with no output. `passMismatch`: decrypted under another
// pass phrase, and the empty text written. `wouldReplace(output)`: writing there would
// replace a listed input not read yet. `checkpoint()` is asked once, right before the
// write: false stops.
FileReplaceResult cryptFile(const std::string& input, const std::string& output, bool encrypt,
                            std::string_view pass,
                            const std::function<bool(const std::string& output)>& wouldReplace,
                            const std::function<bool()>& checkpoint = {});

}  // namespace vorlane
