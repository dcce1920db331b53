/*
 * Answers file questions through POSIX stat and unlink, and finds the program's folder: a test
 * override under a mutex wins, else the directory of /proc/self/exe, else the current directory.
 */
#include "Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace vorlane {

namespace {

// The POSIX calls need a NUL-terminated string, which a string_view need not be, so each call
// copies the path.
std::string zeroTerminated(std::string_view path) {
    return std::string(path);
}

std::mutex runDirectoryMutex;
std::string runDirectoryOverride;

}  // namespace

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

std::string runDirectory() {
    {
        std::lock_guard lock(runDirectoryMutex);
        if (!runDirectoryOverride.empty()) {
            return runDirectoryOverride;
        }
    }
    // Evaluated once per process; the override is checked before it on every call, so setting or
    // clearing one later still takes effect.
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
    // Trailing slashes go but a lone '/' stays, so runDirectoryFile adds exactly one: '/tmp/x//'
    // becomes '/tmp/x'.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::lock_guard lock(runDirectoryMutex);
    runDirectoryOverride = std::move(path);
}

}  // namespace vorlane
