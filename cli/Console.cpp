/*
 * Formats each message on the error stream behind the program's name and writes results to the
 * output stream; usage also returns kUsage, so a command can return its result at once.
 */
#include "Console.h"

namespace vorlane::cli {

int Console::usage(const std::string& problem) const {
    std::fprintf(err, "vorlane-cli: %s\nTry 'vorlane-cli --help'.\n", problem.c_str());
    return kUsage;
}

void Console::fail(const std::string& path, const std::string& reason) const {
    std::fprintf(err, "vorlane-cli: %s: %s\n", path.c_str(), reason.c_str());
}

void Console::say(const std::string& message) const {
    std::fprintf(err, "vorlane-cli: %s\n", message.c_str());
}

bool Console::write(std::string_view bytes) const {
    // Empty bytes skip the write but still flush, so the result depends on the flush alone.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        return false;
    }
    return std::fflush(out) == 0;
}

}  // namespace vorlane::cli
