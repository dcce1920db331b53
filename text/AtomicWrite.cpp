#include "AtomicWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

#include "FileOpObserver.h"

namespace vorlane {

namespace {

using detail::reportFileOp;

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

std::atomic<bool> unnamedTemporariesAllowed{true};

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
            reportFileOp("remove-stale", folder + "/" + entry->d_name);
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
        reportFileOp("fsync-dir", folder);
    }
    return error;
}

}  // namespace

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
        reportFileOp("link", target_);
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
    reportFileOp("link", temporary_);
    return placeNamed();
}

bool AtomicFileWriter::placeNamed() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        return false;  // abandon() removes the temporary
    }
    temporary_.clear();
    reportFileOp("rename", target_);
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
            reportFileOp("fsync-file", target_);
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

WriteResult writeFileBytes(std::string_view path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.append(bytes);
    return writer.commit();
}

namespace detail {

void allowUnnamedTemporaries(bool allowed) {
    unnamedTemporariesAllowed.store(allowed, std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace vorlane
