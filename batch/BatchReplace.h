#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/ReplaceCore.h"

namespace vorlane {

// The command-line batch replace: every input to input + ".bak.txt" on up to `jobs`
// threads, with exactly the outputs of a run in list order. Files that share a path
// (one's output is another's input, or the same input twice) keep their list order;
// all others run side by side. An output that would replace a listed input not read yet
// is not written (Skipped).
//
// `progress` (if set) is called after each file with the number of files done and the
// input bytes taken so far. `done` receives each file's result in list order, as soon as
// it and every file before it have ended; results are not kept after it, so memory stays
// bounded by the list. Both are called from the worker threads, one call at a time.
// Any per-file work run that way: `outputOf` names each input's output (the input itself
// for work in place), `runOne` does file `index` into that output.
void runBatch(
    const std::vector<std::string>& inputs,
    const std::function<std::string(const std::string& input)>& outputOf, int jobs,
    const std::function<FileReplaceResult(std::size_t index, const std::string& output)>& runOne,
    const std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>& progress,
    const std::function<void(std::size_t index, const FileReplaceResult& result)>& done);

}  // namespace vorlane
