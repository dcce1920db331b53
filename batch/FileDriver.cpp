/*
 * PathListSource hands out its paths in order and marks each as read before returning it.
 * driveFiles pulls paths until the source runs dry or an operation stops. writingTo guards each
 * output against inputs still to come.
 */
#include "FileDriver.h"

namespace vorlane {

PathListSource::PathListSource(std::vector<std::string> paths)
    : paths_(std::move(paths)), unread_(paths_) {}

std::optional<std::string> PathListSource::next() {
    if (next_ == paths_.size()) {
        return std::nullopt;
    }
    // The path is marked read first, so an output over the file just handed out is allowed and
    // only later inputs are guarded.
    unread_.read(paths_[next_]);
    return paths_[next_++];
}

bool PathListSource::wouldReplace(const std::string& output) const {
    return unread_.wouldReplace(output);
}

bool driveFiles(FileSource& source, const FileOperation& operation, const FileSink& sink) {
    while (std::optional<std::string> input = source.next()) {
        if (input->empty()) {
            continue;  // no file at all
        }
        FileReplaceResult result = operation(*input);
        if (result.outcome == FileReplaceResult::Outcome::Stopped) {
            return false;  // the file in progress gets no output, and no line
        }
        sink(*input, result);
    }
    return !source.stopped();
}

FileOperation writingTo(
    const FileSource& source, std::function<std::string(const std::string& input)> outputOf,
    std::function<FileReplaceResult(const std::string& input, const std::string& output)> run) {
    return
        [&source, outputOf = std::move(outputOf), run = std::move(run)](const std::string& input) {
            const std::string output = outputOf(input);
            if (source.wouldReplace(output)) {
                FileReplaceResult skipped;
                skipped.outputPath = output;
                skipped.fail(FileProblem::of(FileProblem::Kind::WouldReplace, input, output));
                return skipped;
            }
            return run(input, output);
        };
}

}  // namespace vorlane
