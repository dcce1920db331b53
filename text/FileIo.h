#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "Text.h"

// Whole-file reads and writes and the program's own folder. Paths are the file
// system's bytes. Nothing here shows a message: results tell the caller what happened.
namespace vorlane {

// The read error for a path that is not a regular file: a named pipe, a socket, a
// device. Linux errno values stay below 4096, so this one cannot be taken for any of
// them. A folder is reported as EISDIR, which says more.
inline constexpr int kNotRegularFile = 0x10000;

struct ReadResult {
    Text text;         // the bytes up to the first NUL; empty when the read failed
    std::string head;  // the first bytes (up to 4) as they are, before the cut at a NUL
    bool ok = false;
    int error = 0;  // errno of the failure, kNotRegularFile, or ENOMEM when memory ran out
};

struct WriteResult {
    bool ok = false;
    int error = 0;
};

// Reads a regular file whole. Anything else (a named pipe, a socket, a device, a folder)
// is refused without being read, so a pipe with nobody writing to it cannot hold the
// caller. A file that does not fit in memory fails with ENOMEM.
ReadResult readFileText(std::string_view path);
// The bytes after which a piece of text may end (PieceReader::next).
using PieceBreaks = std::array<bool, 256>;

// A regular file read in pieces, for files too big to hold at once. The same refusals as
// readFileText (checked when it is made), the same `head`, and the text ends at the first
// NUL as there. Each piece ends right after one of the bytes the caller names, or where
// the text ends: a text without such a byte after `want` bytes grows the piece to hold
// it.
class PieceReader {
  public:
    explicit PieceReader(std::string_view path);
    ~PieceReader();
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    // 0 when the file is open; otherwise why not (as ReadResult::error).
    int error() const { return error_; }
    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    const std::string& head() const { return head_; }

    // The next piece: at least `want` bytes where the text still has them, up to and
    // including the first byte of `breaks` after them. Empty at the end of the text. Valid
    // until the next call. False, with error() set, when a read fails; std::bad_alloc
    // when a piece does not fit in memory.
    bool next(std::string_view& piece, std::size_t want, const PieceBreaks& breaks);
    // Back to the first byte, for another walk through the text.
    bool rewind();
    // The whole text from its first byte, as readFileText gives it (which is this); the
    // refusal or read error as its error.
    ReadResult readWhole();

  private:
    bool fill(std::size_t want, const PieceBreaks& breaks);
    // The end of the first break at or after `from` (an offset in buffer_), or 0.
    std::size_t breakAfter(std::size_t from, const PieceBreaks& breaks) const;

    int fd_ = -1;
    int error_ = 0;
    std::uint64_t size_ = 0;
    std::string head_;
    std::string buffer_;
    std::size_t start_ = 0;  // the first byte not handed out yet
    std::size_t end_ = 0;    // the end of the bytes read into buffer_
    bool atEnd_ = false;     // end of file or a NUL: nothing more to read
};

// Reads an already open descriptor to its end, whatever it is (standard input may be a
// pipe, a terminal or a file), with the same cut at a NUL and the same `head` as
// readFileText. The descriptor stays open.
ReadResult readDescriptor(int fd);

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

// Finishes whole-file writes on a thread of its own. Making a write durable is mostly
// waiting for the disk (the sync of the data, then of the folder); a caller that writes
// many files one after another hands each finished writer over here and goes on with the
// next file while the disk catches up. Writes are committed in the order they are handed
// over, so a later write of the same name lands last. At most `depth` wait at a time
// (each holds its file open); commit() waits for room.
class WriteBehind {
  public:
    explicit WriteBehind(std::size_t depth = 16);
    // Commits everything still waiting.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The writer's commit(), done in the background; the future gives its result.
    std::shared_future<WriteResult> commit(std::unique_ptr<AtomicFileWriter> writer);
    // Waits until every write handed over is committed.
    void drain();

  private:
    void run();

    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::unique_ptr<AtomicFileWriter>, std::promise<WriteResult>>> waiting_;
    bool busy_ = false;  // the thread is committing one it took off the queue
    bool ending_ = false;
    std::thread thread_;
};

// Whether something other than a folder is at `path` (a named pipe counts).
bool fileExists(std::string_view path);
// Whether `path` is a regular file (after following links): what readFileText reads.
bool isRegularFile(std::string_view path);
bool deleteFile(std::string_view path);
// A short Chinese description of a file error, for messages.
std::string describeFileError(int error);
// The one wording of a file that could not be read, or written, wherever it is said (the
// window's lists and messages, the command line's standard error and reports):
// "无法读取（…）" and "无法写入（…）", after the path.
std::string cannotRead(int error);
std::string cannotWrite(int error);

// The folder of the running executable, absolute, without a trailing separator.
std::string runDirectory();
// Joins the run directory and a fixed name with the platform's separator.
std::string runDirectoryFile(std::string_view name);
// Tests point the run directory elsewhere; an empty path restores the real one.
void overrideRunDirectory(std::string path);

namespace detail {

// A test's view of the file operations: called after each step that makes a whole-file
// write durable, with "fsync-file" (the target's path), "link" and "rename" (the name
// made), and "fsync-dir" (the folder); with "remove-stale" (its path) for each temporary
// left by a process that is gone and removed now; and with "read" once a file is open for reading,
// before its first byte is read (a test may hold the reader there, as a hung network
// mount would). Nothing is called, and nothing costs, while unset.
using FileOpObserver = void (*)(const char* op, const std::string& path);
void observeFileOps(FileOpObserver observer);
// Tests turn O_TMPFILE off to take the path of file systems that refuse it.
void allowUnnamedTemporaries(bool allowed);

}  // namespace detail

}  // namespace vorlane
