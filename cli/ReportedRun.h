#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "batch/ReplaceCore.h"
#include "cli/Console.h"
#include "cli/Options.h"

// The batch commands' run over their inputs: --jobs threads, problems on standard error
// as each file ends, the --report, the progress line.
namespace vorlane::cli {

// The --report destination: standard output for "-", else the file, made anew; null (a
// message given) when it cannot be opened.
std::FILE* openReport(const std::string& where, const Console& console);

// Runs a batch over `inputs` on --jobs threads, each file's problems on standard error as
// it ends and its line in the --report, in list order. The exit status: 0, 1 when some
// file failed, 3 when a result grew past the size bound, 2 when the report cannot be
// opened.
int runReported(const Settings& settings, const Console& console,
                const std::vector<std::string>& inputs,
                const std::function<std::string(const std::string&)>& outputOf,
                const std::function<FileReplaceResult(std::size_t, const std::string&)>& runOne);

}  // namespace vorlane::cli
