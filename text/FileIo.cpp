#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace vorlane {

namespace {

std::string zeroTerminated(std::string_view path) {
    return std::string(path);
}

// Reads until end of file or until a NUL byte has been seen (nothing after it counts).
bool readAll(int fd, std::string& out, int& error) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        out.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::size_t scanned = 0;
    for (;;) {
        const std::size_t chunk = out.size() < (1u << 20) ? (1u << 16) : (1u << 22);
        const std::size_t before = out.size();
        out.resize(before + chunk);
        const ssize_t got = ::read(fd, out.data() + before, chunk);
        if (got < 0) {
            if (errno == EINTR) {
                out.resize(before);
                continue;
            }
            error = errno;
            out.clear();
            return false;
        }
        out.resize(before + static_cast<std::size_t>(got));
        if (got == 0) {
            return true;
        }
        const void* nul = std::memchr(out.data() + scanned, '\0', out.size() - scanned);
        if (nul != nullptr) {
            out.resize(static_cast<const char*>(nul) - out.data());
            return true;
        }
        scanned = out.size();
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

std::mutex runDirectoryMutex;
std::string runDirectoryOverride;

}  // namespace

ReadResult readFileText(std::string_view path) {
    ReadResult result;
    const int fd = ::open(zeroTerminated(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    std::string bytes;
    result.ok = readAll(fd, bytes, result.error);
    ::close(fd);
    result.text = Text(std::move(bytes));
    return result;
}

WriteResult writeFileBytes(std::string_view path, std::string_view bytes) {
    (void)newFileMode();  // settle the creation mode before any thread races on umask
    WriteResult result;
    const std::string target(path);
    const std::filesystem::path targetPath(target);
    std::string folder = targetPath.parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = folder + "/." + targetPath.filename().string() + ".vorlane-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    struct stat existing {};
    const mode_t mode = (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
                            ? (existing.st_mode & 07777)
                            : newFileMode();
    int error = 0;
    bool ok = ::fchmod(fd, mode) == 0 || (error = errno, false);
    ok = ok && writeAll(fd, bytes, error);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(pattern.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        result.error = error;
        return result;
    }
    result.ok = true;
    return result;
}

bool fileExists(std::string_view path) {
    struct stat info {};
    return ::stat(zeroTerminated(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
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
        default:
            return std::string("系统错误：") + std::strerror(error);
    }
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

}  // namespace vorlane
