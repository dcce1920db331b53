#pragma once

#include <string>
#include <string_view>

// Whole-file writes that never leave a half file, and the clean-up of temporaries that a
// killed process left behind. Paths are the file system's bytes.
namespace vorlane {

struct WriteResult {
    bool ok = false;
    int error = 0;
};

// Whole-file writes: the bytes go to a temporary file in the target's folder, unnamed
// where the file system allows (O_TMPFILE), which is synced to the disk before it is
// linked or renamed into place; the folder is synced after. The target is either left as
// it was or holds the whole new content. A process killed on the way leaves no temporary
// name behind, but for the moment between linking the finished file under a temporary
// name and renaming that over an existing target; where O_TMPFILE is refused, the
// temporary is named (".NAME.vorlane-HOST-PID-XXXXXX") from the start. The first write
// of a process into a folder removes the temporaries there that a process of this host,
// now gone, left behind. An existing target's
// permission bits are kept. Success is reported once the folder is synced too, where a
// folder can be synced.
//
// Writes exactly `bytes` (which may hold NUL bytes) to `path`.
WriteResult writeFileBytes(std::string_view path, std::string_view bytes);
// The same write in pieces: only commit() puts the bytes under the target's name.
// Dropped without commit(), the writer discards its temporary file and the target stays
// as it was.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::string_view path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool append(std::string_view bytes);
    WriteResult commit();
    // The first failure so far (0 when none).
    int error() const { return error_; }

  private:
    void abandon();
    bool placeUnnamed();
    bool placeNamed();

    std::string target_;
    std::string folder_;
    std::string temporary_;  // the temporary's name while it has one
    int fd_ = -1;
    int error_ = 0;
    bool unnamed_ = false;  // the temporary was made with O_TMPFILE
};

namespace detail {

// Tests turn O_TMPFILE off to take the path of file systems that refuse it.
void allowUnnamedTemporaries(bool allowed);

}  // namespace detail

}  // namespace vorlane
