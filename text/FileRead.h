#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Text.h"

// Whole-file and piecewise reads of regular files, and reads of an open descriptor. Paths
// are the file system's bytes. Nothing here shows a message: results tell the caller what
// happened.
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

}  // namespace vorlane
