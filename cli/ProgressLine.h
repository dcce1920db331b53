#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

// Shows files done, bytes and rate on the error stream when it is a terminal, at most ten
// times a second; nothing at all otherwise.
namespace vorlane::cli {

class ProgressLine {
  public:
    ProgressLine(std::size_t total, std::FILE* err);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Safe from several threads.
    void update(std::size_t done, std::uint64_t bytes);

  private:
    std::size_t total_;
    std::FILE* err_;
    bool enabled_;
    bool shown_ = false;
    std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace vorlane::cli
