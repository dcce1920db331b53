#include "FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "ByteSearch.h"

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

bool writeAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::atomic<detail::FileOpObserver> fileOpObserver{nullptr};
std::atomic<bool> unnamedTemporariesAllowed{true};

void observe(const char* op, const std::string& path) {
    if (const detail::FileOpObserver observer = fileOpObserver.load(std::memory_order_relaxed)) {
        observer(op, path);
    }
}

// An unnamed file is given a name through its /proc/self/fd entry; without /proc it
// could only be linked with AT_EMPTY_PATH, which needs a privilege we cannot count on,
// and a temporary we could not name would lose the write. Then named temporaries it is.
bool unnamedTemporaries() {
    static const bool procFd = ::access("/proc/self/fd", X_OK) == 0;
    return procFd && unnamedTemporariesAllowed.load(std::memory_order_relaxed);
}

// The host as it stands in a temporary's name: letters, digits and '-' of its first
// label, at most 32 of them.
const std::string& hostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        std::string kept;
        if (::gethostname(name, sizeof name - 1) == 0) {
            for (const char c : std::string_view(name)) {
                if (c == '.' || kept.size() == 32) {
                    break;
                }
                if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-') {
                    kept.push_back(c);
                }
            }
        }
        return kept.empty() ? std::string("host") : kept;
    }();
    return tag;
}

// The start of a temporary's name for `target` in `folder`, up to its six random letters:
// the target's name hidden behind a dot, then the host and the process that made it
// (".NAME.vorlane-HOST-PID-"), so that a later write can tell a temporary whose maker is
// gone. A long name is cut to leave room within a file name's 255 bytes.
std::string temporaryStem(const std::string& folder, const std::string& target) {
    const std::string tail = ".vorlane-" + hostTag() + "-" + std::to_string(::getpid()) + "-";
    std::string name = std::filesystem::path(target).filename().string();
    const std::size_t room = 255 - 1 - tail.size() - 6;
    if (name.size() > room) {
        name.resize(room);
    }
    return folder + "/." + name + tail;
}

// A name for a temporary in `folder` that nothing else is likely to pick: the stem and
// six letters mixed from the process, the clock and a counter (a clash only costs
// another try).
std::string temporaryName(const std::string& folder, const std::string& target) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t mixed =
        (static_cast<std::uint64_t>(::getpid()) << 32) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;  // splitmix64's finish
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    mixed ^= mixed >> 31;
    std::string name = temporaryStem(folder, target);
    for (int i = 0; i < 6; ++i) {
        name += letters[mixed % (sizeof letters - 1)];
        mixed /= sizeof letters - 1;
    }
    return name;
}

// The process that made a temporary of this host, from its name; 0 when the name is not
// one of ours (or another host's).
pid_t temporaryMaker(std::string_view name) {
    const std::size_t at = name.rfind(".vorlane-");
    if (name.empty() || name[0] != '.' || at == std::string_view::npos) {
        return 0;
    }
    std::string_view rest = name.substr(at + 9);  // HOST-PID-XXXXXX
    if (rest.size() < 10 || rest[rest.size() - 7] != '-') {
        return 0;
    }
    for (const char c : rest.substr(rest.size() - 6)) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return 0;
        }
    }
    rest.remove_suffix(7);
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || rest.substr(0, dash) != hostTag()) {
        return 0;
    }
    const std::string_view digits = rest.substr(dash + 1);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

// A process killed between naming a finished temporary and renaming it over its target
// leaves the name behind. The first write of a process into a folder removes such
// temporaries of this host whose maker is gone: regular files of this user only, never
// one of a live process (a pid taken again by another process keeps its temporary).
void removeStaleTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::unordered_set<std::string> looked;
    {
        std::lock_guard lock(mutex);
        if (!looked.insert(folder).second) {
            return;
        }
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t maker = temporaryMaker(entry->d_name);
        if (maker <= 0 || maker == self || ::kill(maker, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
            observe("remove-stale", folder + "/" + entry->d_name);
        }
    }
    ::closedir(dir);
}

// Makes the folder's new entry durable. A file system that cannot sync a folder says
// EINVAL; a folder we may write in but not open for reading cannot be synced either.
// Neither makes the write a failure: its content is synced and in place.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    ::close(fd);
    if (error == 0) {
        observe("fsync-dir", folder);
    }
    return error;
}

std::mutex runDirectoryMutex;
std::string runDirectoryOverride;

}  // namespace

namespace {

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
    observe("read", name);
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

AtomicFileWriter::AtomicFileWriter(std::string_view path) : target_(path) {
    (void)newFileMode();  // settle the creation mode before any thread races on umask
    folder_ = std::filesystem::path(target_).parent_path().string();
    if (folder_.empty()) {
        folder_ = ".";
    }
    removeStaleTemporaries(folder_);
    struct stat existing {};
    const mode_t mode = (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
                            ? (existing.st_mode & 07777)
                            : newFileMode();
    if (unnamedTemporaries()) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return;
        }
    }
    if (!unnamed_) {
        temporary_ = temporaryStem(folder_, target_) + "XXXXXX";
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            temporary_.clear();
            return;
        }
    }
    if (::fchmod(fd_, mode) != 0) {
        error_ = errno;
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool AtomicFileWriter::append(std::string_view bytes) {
    if (error_ != 0 || fd_ < 0) {
        return false;
    }
    return writeAll(fd_, bytes, error_);
}

// Links the unnamed temporary in as the target. A link cannot replace an existing
// target, so then it is linked under a temporary name that is renamed over the target
// at once: a kill between those two calls is the one moment that leaves a name behind.
bool AtomicFileWriter::placeUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        observe("link", target_);
        return true;
    }
    if (errno != EEXIST) {
        error_ = errno;
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporaryName(folder_, target_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            break;
        }
        const int failed = errno;
        temporary_.clear();
        if (failed != EEXIST || attempt == 100) {
            error_ = failed;
            return false;
        }
    }
    observe("link", temporary_);
    return placeNamed();
}

bool AtomicFileWriter::placeNamed() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        return false;  // abandon() removes the temporary
    }
    temporary_.clear();
    observe("rename", target_);
    return true;
}

WriteResult AtomicFileWriter::commit() {
    WriteResult result;
    if (error_ == 0 && fd_ >= 0) {
        // The data reaches the disk before any name points at it: otherwise a power cut
        // could leave the target empty or short under its final name.
        if (::fsync(fd_) != 0) {
            error_ = errno;
        } else {
            observe("fsync-file", target_);
            const bool placed = unnamed_ ? placeUnnamed() : placeNamed();
            // After a successful fsync, close has nothing left to report.
            ::close(fd_);
            fd_ = -1;
            if (placed) {
                error_ = syncFolder(folder_);
                result.ok = error_ == 0;
                result.error = error_;
                return result;
            }
        }
    }
    result.error = error_;
    abandon();
    return result;
}

WriteBehind::WriteBehind(std::size_t depth)
    : depth_(std::max<std::size_t>(depth, 1)), thread_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::shared_future<WriteResult> WriteBehind::commit(std::unique_ptr<AtomicFileWriter> writer) {
    std::promise<WriteResult> promise;
    std::shared_future<WriteResult> result = promise.get_future().share();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < depth_; });
        waiting_.emplace_back(std::move(writer), std::move(promise));
    }
    changed_.notify_all();
    return result;
}

void WriteBehind::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) {
            return;  // ending, and nothing left to commit
        }
        auto [writer, promise] = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        changed_.notify_all();  // room for one more
        promise.set_value(writer->commit());
        writer.reset();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

WriteResult writeFileBytes(std::string_view path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.append(bytes);
    return writer.commit();
}

bool fileExists(std::string_view path) {
    struct stat info {};
    return ::stat(zeroTerminated(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool isRegularFile(std::string_view path) {
    struct stat info {};
    return ::stat(zeroTerminated(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool deleteFile(std::string_view path) {
    return ::unlink(zeroTerminated(path).c_str()) == 0;
}

std::string describeFileError(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case EACCES:
        case EPERM:
            return "没有访问权限";
        case EROFS:
            return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case ENOTDIR:
            return "路径中有一段不是文件夹";
        case ENAMETOOLONG:
            return "路径太长";
        case EIO:
            return "读写出错";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EFBIG:
            return "文件太大";
        case kNotRegularFile:
            return "不是普通文件";
        default:
            return std::string("系统错误：") + std::strerror(error);
    }
}

std::string cannotRead(int error) {
    return "无法读取（" + describeFileError(error) + "）";
}

std::string cannotWrite(int error) {
    return "无法写入（" + describeFileError(error) + "）";
}

std::string runDirectory() {
    {
        std::lock_guard lock(runDirectoryMutex);
        if (!runDirectoryOverride.empty()) {
            return runDirectoryOverride;
        }
    }
    static const std::string own = [] {
        std::error_code error;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            return std::filesystem::current_path().string();
        }
        return exe.parent_path().string();
    }();
    return own;
}

std::string runDirectoryFile(std::string_view name) {
    std::string path = runDirectory();
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path.append(name);
    return path;
}

void overrideRunDirectory(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::lock_guard lock(runDirectoryMutex);
    runDirectoryOverride = std::move(path);
}

namespace detail {

void observeFileOps(FileOpObserver observer) {
    fileOpObserver.store(observer, std::memory_order_relaxed);
}

void allowUnnamedTemporaries(bool allowed) {
    unnamedTemporariesAllowed.store(allowed, std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace vorlane
