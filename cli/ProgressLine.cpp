/*
 * Keeps one status line on the error stream, redrawn in place: whether the stream is a terminal is
 * decided once at construction, update draws under a mutex at most every 100 ms, and the
 * destructor clears a line once one was drawn.
 */
#include "ProgressLine.h"

#include <unistd.h>

namespace vorlane::cli {

ProgressLine::ProgressLine(std::size_t total, std::FILE* err)
    : total_(total), err_(err), enabled_(::isatty(::fileno(err)) == 1) {}

ProgressLine::~ProgressLine() {
    if (shown_) {
        std::fputs("\r\033[K", err_);
    }
}

void ProgressLine::update(std::size_t done, std::uint64_t bytes) {
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Reaching the total skips the throttle, so the final count is always drawn.
    if (done < total_ && now - last_ < std::chrono::milliseconds(100)) {
        return;
    }
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    std::fprintf(err_, "\r\033[K%zu/%zu files  %.1f MB  %.1f MB/s", done, total_, megabytes,
                 seconds > 0 ? megabytes / seconds : 0.0);
    shown_ = true;
}

}  // namespace vorlane::cli
