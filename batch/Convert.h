#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/ReplaceCore.h"
#include "text/Encoding.h"

// Converting a file between the encodings the program reads, without losing or guessing
// anything: every byte of the input must be a character of its encoding and every
// character must have a form in the target; the result is decoded again and must be the
// same characters (line ends aside, when asked to change them) before it is written.
namespace vorlane {

enum class LineEnds { Keep, CrLf, Lf };

struct ConvertOptions {
    Encoding to = Encoding::Utf8;
    bool byteOrderMark = false;    // a UTF-8 target starts with EF BB BF
    std::optional<Encoding> from;  // empty: what the bytes show
    LineEnds lineEnds = LineEnds::Keep;
    bool dryRun = false;
};

// "utf-8", "utf-8-bom", "gbk", "gb18030": the target and whether it has a byte-order mark.
std::optional<std::pair<Encoding, bool>> conversionTarget(std::string_view name);

// Converts one file into `outputPath` (which may be the input itself: it is then replaced
// atomically). Outcomes: Written; Unchanged (the bytes would stay the same: nothing is
// written); DryRun; Refused (not text of our encodings, bytes that are no character, a
// character the target lacks, a round trip that differs: `problem` names the first place
// by line and column); Unreadable; WriteFailed; OutOfMemory. Nothing is written for an
// input that cannot be read or is refused. `encoding` is the source's encoding.
FileReplaceResult convertFile(const std::string& inputPath, const std::string& outputPath,
                              const ConvertOptions& options);

}  // namespace vorlane
