#pragma once

#include <string>
#include <string_view>

// Small questions about paths, and the program's own folder. Paths are the file system's
// bytes.
namespace vorlane {

// Whether something other than a folder is at `path` (a named pipe counts).
bool fileExists(std::string_view path);
// Whether `path` is a regular file (after following links): what readFileText reads.
bool isRegularFile(std::string_view path);
bool deleteFile(std::string_view path);

// The folder of the running executable, absolute, without a trailing separator.
std::string runDirectory();
// Joins the run directory and a fixed name with the platform's separator.
std::string runDirectoryFile(std::string_view name);
// Tests point the run directory elsewhere; an empty path restores the real one.
void overrideRunDirectory(std::string path);

}  // namespace vorlane
