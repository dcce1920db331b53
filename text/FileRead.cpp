#include "FileRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "ByteSearch.h"
#include "FileOpObserver.h"

namespace vorlane {

namespace {

std::string zeroTerminated(std::string_view path) {
    return std::string(path);
}

// A descriptor opened without blocking (or standard input left so by someone else) may
// have nothing yet; wait for it rather than spin.
bool waitReadable(int fd, int& error) {
    pollfd wanted{fd, POLLIN, 0};
    while (::poll(&wanted, 1, -1) < 0) {
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    return true;
}

// Reads until end of file or until a NUL byte has been seen (nothing after it counts).
// A regular file is read into a buffer of its remaining size plus one byte, so the common
// case is one read for the content and one that confirms the end, with no spare
// zero-filling. `head` gets the first bytes (up to 4) as they are, NULs included: a
// byte-order mark of UTF-32 starts with them. Throws std::bad_alloc when memory runs out.
bool readAll(int fd, std::string& out, std::string& head, int& error) {
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at < info.st_size) {
            expected = static_cast<std::size_t>(info.st_size - at);
        }
    }
    std::size_t size = 0;
    std::size_t scanned = 0;
    if (expected > 0) {
        out.reserve(expected + 1);
        adviseHugePages(out.data(), out.capacity());
    }
    for (;;) {
        if (size == out.size()) {
            const std::size_t grow = size < expected     ? expected - size + 1
                                     : size < (1u << 20) ? (1u << 16)
                                                         : size / 2;
            out.resize(size + grow);
        }
        const ssize_t got = ::read(fd, out.data() + size, out.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitReadable(fd, error)) {
                continue;
            }
            if (error == 0) {
                error = errno;
            }
            out.clear();
            return false;
        }
        if (got == 0) {
            out.resize(size);
            return true;
        }
        size += static_cast<std::size_t>(got);
        if (head.size() < 4) {
            head.assign(out.data(), std::min<std::size_t>(size, 4));
        }
        const void* nul = std::memchr(out.data() + scanned, '\0', size - scanned);
        if (nul != nullptr) {
            out.resize(static_cast<const char*>(nul) - out.data());
            return true;
        }
        scanned = size;
    }
}

// readAll into a ReadResult; running out of memory is a failed read like any other.
void readInto(int fd, ReadResult& result) {
    try {
        std::string bytes;
        result.ok = readAll(fd, bytes, result.head, result.error);
        result.text = Text(std::move(bytes));
    } catch (const std::bad_alloc&) {
        result = ReadResult{};
        result.error = ENOMEM;
    }
}

// Opens a regular file for reading; anything else is refused with `error` set and -1.
// Looked at before it is opened: opening a device or a named pipe is not free of effects
// (a writer waiting on the pipe would be let go), so they are never opened.
int openRegular(std::string_view path, int& error, std::uint64_t& size) {
    const std::string name = zeroTerminated(path);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
        error = errno;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        return -1;
    }
    // It may have been swapped since: open without blocking and look again.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket or a device without its driver cannot be opened at all.
        error = errno == ENXIO ? kNotRegularFile : errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
    }
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    detail::reportFileOp("read", name);
    return fd;
}

}  // namespace

ReadResult readFileText(std::string_view path) {
    return PieceReader(path).readWhole();
}

PieceReader::PieceReader(std::string_view path) {
    fd_ = openRegular(path, error_, size_);
}

ReadResult PieceReader::readWhole() {
    ReadResult result;
    if (fd_ < 0 || ((end_ != 0 || atEnd_) && !rewind())) {
        result.error = error_;
        return result;
    }
    readInto(fd_, result);
    start_ = end_ = 0;
    atEnd_ = true;  // read to its end
    return result;
}

PieceReader::~PieceReader() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool PieceReader::rewind() {
    if (fd_ < 0) {
        return false;
    }
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = errno;
        return false;
    }
    start_ = end_ = 0;
    atEnd_ = false;
    head_.clear();
    return true;
}

std::size_t PieceReader::breakAfter(std::size_t from, const PieceBreaks& breaks) const {
    for (std::size_t at = from; at < end_; ++at) {
        if (breaks[static_cast<unsigned char>(buffer_[at])]) {
            return at + 1;
        }
    }
    return 0;
}

// Reads until the unread bytes hold `want` bytes and a break after them, or the text
// ends.
bool PieceReader::fill(std::size_t want, const PieceBreaks& breaks) {
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    std::size_t scanned = 0;  // no break from `want` up to here
    while (!atEnd_) {
        if (end_ > want) {
            if (breakAfter(std::max(want, scanned), breaks) != 0) {
                return true;
            }
            scanned = end_;
        }
        if (end_ == buffer_.size()) {
            buffer_.resize(std::max<std::size_t>(buffer_.size() * 2, want + (1u << 16)));
        }
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return false;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        if (head_.size() < 4) {
            const std::size_t take = std::min<std::size_t>(4 - head_.size(), got);
            head_.append(buffer_.data() + end_, take);
        }
        const void* nul = std::memchr(buffer_.data() + end_, '\0', static_cast<std::size_t>(got));
        end_ += static_cast<std::size_t>(got);
        if (nul != nullptr) {
            end_ = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data());
            atEnd_ = true;
        }
    }
    return true;
}

bool PieceReader::next(std::string_view& piece, std::size_t want, const PieceBreaks& breaks) {
    piece = {};
    if (fd_ < 0) {
        return false;
    }
    want = std::max<std::size_t>(want, 1);
    std::size_t stop = end_ - start_ > want ? breakAfter(start_ + want, breaks) : 0;
    if (stop == 0) {
        if (!fill(want, breaks)) {
            return false;
        }
        stop = end_ - start_ > want ? breakAfter(start_ + want, breaks) : 0;
    }
    if (stop == 0) {
        stop = end_;  // the text ends first
    }
    piece = std::string_view(buffer_.data() + start_, stop - start_);
    start_ = stop;
    return true;
}

ReadResult readDescriptor(int fd) {
    ReadResult result;
    readInto(fd, result);
    return result;
}

}  // namespace vorlane
