#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/ReplaceCore.h"
#include "batch/UnreadInputs.h"

// One way to run an operation over a list of files, whatever the list is: the command
// line's paths (its folders already walked into files), the window's live list. The source says which file comes
// next; the operation takes the file and does its work (replace, convert, merge, encrypt,
// decrypt); the sink hears each file's result in order (the command line's printer and
// report, the window's recorder).
namespace vorlane {

class FileSource {
  public:
    virtual ~FileSource() = default;
    // The next file's path; empty when the source has no file left, or when the run was
    // asked to stop (stopped() says which).
    virtual std::optional<std::string> next() = 0;
    // Writing `output` would replace an input of the source that is not taken yet.
    virtual bool wouldReplace(const std::string& output) const = 0;
    virtual bool stopped() const { return false; }
};

// A list of paths known up front (the command line's, after folders are walked).
class PathListSource : public FileSource {
  public:
    explicit PathListSource(std::vector<std::string> paths);
    std::optional<std::string> next() override;
    bool wouldReplace(const std::string& output) const override;
    const std::vector<std::string>& paths() const { return paths_; }

  private:
    std::vector<std::string> paths_;
    std::size_t next_ = 0;
    UnreadInputs unread_;
};

using FileOperation = std::function<FileReplaceResult(const std::string& input)>;
using FileSink = std::function<void(const std::string& input, const FileReplaceResult& result)>;

// Runs `operation` over every file of `source`, one at a time, handing each result to
// `sink`. A file the operation stopped in (outcome Stopped) ends the run without going to
// the sink. True when the run went through the whole source.
bool driveFiles(FileSource& source, const FileOperation& operation, const FileSink& sink);

// The operation of a run that writes each input's result beside it (outputBeside) or
// where `outputOf` says: an output that would replace an input of the source not taken
// yet is not written (Skipped), and `run(input, output)` does the rest.
FileOperation writingTo(
    const FileSource& source, std::function<std::string(const std::string& input)> outputOf,
    std::function<FileReplaceResult(const std::string& input, const std::string& output)> run);

}  // namespace vorlane
