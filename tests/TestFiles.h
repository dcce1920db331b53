#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Whole-file reads and writes for tests, with the standard library only, so a test never
// checks the program's own file code with itself.
namespace vorlane::testing {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vorlane::testing
