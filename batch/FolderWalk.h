#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/GlobSet.h"

// The one walk through a folder that every command taking files uses: which files it
// takes (GlobSet), whether it goes into sub-folders, hidden names, symbolic links. Order:
// natural order within a folder (第2章 before 第10章), a folder's files before its
// sub-folders, depth first; each file once.
namespace vorlane {

struct WalkOptions {
    bool recursive = false;    // into sub-folders
    bool hidden = false;       // names starting with '.' too
    bool followLinks = false;  // links to folders are entered, links to files taken
    GlobSet masks = GlobSet::defaultForFolders();
    // Asked at every entry met; false ends the walk there (it may block, as a pause does).
    std::function<bool()> goOn;
};

struct WalkProblem {
    std::string path;
    int error = 0;      // errno, or 0 for a loop
    bool loop = false;  // a link back to a folder of the walk: not entered again
};

// Calls `file` with each path taken, in order; `problem` with each folder that could not
// be read and each loop met (both may be empty). Paths are `folder` + '/' + the names.
void walkFolder(std::string_view folder, const WalkOptions& options,
                const std::function<void(std::string&& path)>& file,
                const std::function<void(const WalkProblem&)>& problem = {});

}  // namespace vorlane
