#pragma once

#include <string>

// The seam through which tests watch the file operations of the text core: the reads and
// the durable whole-file writes report each step here.
namespace vorlane {

namespace detail {

// A test's view of the file operations: called after each step that makes a whole-file
// write durable, with "fsync-file" (the target's path), "link" and "rename" (the name
// made), and "fsync-dir" (the folder); with "remove-stale" (its path) for each temporary
// left by a process that is gone and removed now; and with "read" once a file is open for reading,
// before its first byte is read (a test may hold the reader there, as a hung network
// mount would). Nothing is called, and nothing costs, while unset.
using FileOpObserver = void (*)(const char* op, const std::string& path);
void observeFileOps(FileOpObserver observer);

// Reports one step to the observer, if one is set.
void reportFileOp(const char* op, const std::string& path);

}  // namespace detail

}  // namespace vorlane
