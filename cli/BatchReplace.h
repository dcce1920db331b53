#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <optional>

#include "jobs/ReplaceCore.h"

namespace vorlane {

// The command-line batch replace: every input to input + ".bak.txt" on up to `jobs`
// threads, with exactly the outputs of a run in list order. Files that share a path
// (one's output is another's input, or the same input twice) keep their list order;
// all others run side by side. `progress` (if set) is called from the worker threads
// after each file with the number of files done and the input bytes read so far. Each
// file is taken in `encoding`, or in the one its bytes show when that is empty.
std::vector<FileReplaceResult> runBatchReplace(
    const std::vector<std::string>& inputs, const PairTable& pairs,
    std::optional<Encoding> encoding, int jobs,
    const std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>& progress);

}  // namespace vorlane
