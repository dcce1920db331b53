#include "ReplaceCore.h"

#include "text/FileIo.h"

namespace vorlane {

FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairSource& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText) {
    using Outcome = FileReplaceResult::Outcome;
    FileReplaceResult result;
    Text localText;
    Text& text = workText != nullptr ? *workText : localText;
    ReadResult input = readFileText(inputPath);
    result.readOk = input.ok;
    result.readError = input.error;
    text = std::move(input.text);

    const int count = pairs.count();
    for (int index = 0; index < count; ++index) {
        if (checkpoint && !checkpoint()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (beforePair) {
            beforePair(index + 1, count);
        }
        const auto [find, replacement] = pairs.pairAt(index);
        ReplaceResult replaced =
            progressiveReplace(text, find, replacement, {.checkpoint = checkpoint});
        if (replaced.status == ReplaceStatus::Stopped) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (replaced.status == ReplaceStatus::TooLarge) {
            result.outcome = Outcome::TooLarge;
            result.failedPair = index;
            return result;
        }
        text = std::move(replaced.text);
    }
    result.outputPath = outputPath();
    const WriteResult written = writeFileBytes(result.outputPath, text);
    if (!written.ok) {
        result.outcome = Outcome::WriteFailed;
        result.writeError = written.error;
    }
    return result;
}

}  // namespace vorlane
