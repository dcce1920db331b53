#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "text/ProgressiveReplace.h"
#include "text/Text.h"

// One file of the batch replace, without any window: read it, apply the pairs in list
// order with the progressive replace, write the result through the atomic write. The
// window's worker and the command-line companion both run files through this.
namespace vorlane {

// Where the pairs come from. The window reads its lists live: the count when a file
// starts, each pair when it is applied.
struct PairSource {
    std::function<int()> count;
    std::function<std::pair<Text, Text>(int index)> pairAt;
};

struct FileReplaceResult {
    enum class Outcome {
        Written,      // the output holds the result
        Stopped,      // stopped from outside; no output written
        TooLarge,     // a pair made the text pass the growth bound; no output written
        WriteFailed,  // the result could not be written; any older output is untouched
    };
    Outcome outcome = Outcome::Written;
    bool readOk = true;  // false: the input was processed as the empty text
    int readError = 0;
    int writeError = 0;
    int failedPair = -1;  // 0-based index of the pair that passed the bound
    std::string outputPath;
};

// Runs one file. `outputPath` is asked for when the result is ready (the window reads
// the path again at that point); `beforePair(counter, count)` runs before each pair
// (counter from 1). `workText` receives the text as it is replaced, so the caller can
// keep the last file's result; it may be null.
FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairSource& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText);

}  // namespace vorlane
