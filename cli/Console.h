#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The streams a command line run talks through: standard input as a descriptor, standard
// output and error as streams. main() gives the process's own; tests give files or
// memory, so that a run needs no process of its own.
namespace vorlane::cli {

constexpr int kOk = 0;
constexpr int kFileFailed = 1;
constexpr int kUsage = 2;
constexpr int kTooLarge = 3;

struct Console {
    int in = 0;
    std::FILE* out = stdout;
    std::FILE* err = stderr;

    // "vorlane-cli: PROBLEM" and the pointer to --help on standard error; kUsage.
    int usage(const std::string& problem) const;
    // "vorlane-cli: PATH: REASON" on standard error.
    void fail(const std::string& path, const std::string& reason) const;
    // "vorlane-cli: MESSAGE" on standard error.
    void say(const std::string& message) const;
    // `bytes` on standard output, flushed; false when they could not be written.
    bool write(std::string_view bytes) const;
};

}  // namespace vorlane::cli
