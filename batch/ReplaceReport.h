#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/ReplaceCore.h"

// What the command line's batch replace says about each file, for scripts: one JSON
// object a line.
namespace vorlane {

// The report's word for what happened to a file: "written", "unchanged" (written, with
// nothing replaced), "dry-run", "failed", "skipped" or "too-large".
std::string_view reportStatus(const FileReplaceResult& result);

// What went wrong with a file, for people (Chinese): each problem names the path it is
// about (the input, or the output that could not be written). Empty when all went well.
// Standard error shows one line each.
// `dryRun`: nothing was to be written anyway, and the reasons do not say it was not.
std::vector<ProblemLine> fileProblems(const std::string& input, const FileReplaceResult& result,
                                      bool dryRun = false);

// What is worth saying about a file that went through (Chinese): written as GB18030
// where it was GBK, pairs its encoding cannot hold. Standard error shows one line each.
std::vector<std::string> fileNotices(const FileReplaceResult& result);

// The problems and then the notices as the report's one message, empty when there are none.
std::string reportMessage(const std::string& input, const FileReplaceResult& result);

// One line of the report, with its line break:
// {"input": …, "output": …, "encoding": "gbk"|"gb18030"|"utf-8"|null, "replacements": N,
//  "status": …, "written_as": …, "message": …}. "written_as" is there only when the
// output is in another encoding than the input was found in (a GBK file whose result
// needs GB18030). The encoding is null where the file was not taken (skipped,
// refused); "message" is there only when there is one. A path that is not valid UTF-8 is
// shown with U+FFFD in place of each bad byte and also given exactly, in hexadecimal, as
// "input_hex"/"output_hex".
std::string reportLine(const std::string& input, const std::string& output,
                       const FileReplaceResult& result);

// A JSON string for any bytes: valid UTF-8 as it is (escaped where JSON needs it), each
// byte of anything else as U+FFFD.
std::string jsonString(std::string_view bytes);

}  // namespace vorlane
