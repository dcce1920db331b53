/*
 * Lists a folder's names through POSIX opendir and readdir with fnmatch wildcards, and builds the
 * full paths a plain folder scan puts into a list.
 */
#include "FolderListing.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <memory>

#include "text/TextPrimitives.h"

namespace vorlane {

std::string folderWithSeparator(std::string_view folder) {
    std::string base(folder);
    // A slash is added only where none ends the folder: "/a" and "/a/" both give "/a/".
    if (textRight(base, 1).view() != "/") {
        base += '/';
    }
    return base;
}

std::vector<std::string> folderNames(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(std::string(folder).c_str()), &::closedir);
    if (!dir) {
        return names;
    }
    const std::string wildcard(pattern);
    const bool everything = wildcard == "*.*" || wildcard == "*";
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // With FNM_PERIOD a wildcard cannot match a leading dot; "*" and "*.*" skip fnmatch and
        // take every name.
        if (everything || ::fnmatch(wildcard.c_str(), name.c_str(), FNM_PERIOD) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> txtPathsInFolder(std::string_view folder) {
    const std::string base = folderWithSeparator(folder);
    std::vector<std::string> paths;
    for (const std::string& name : folderNames(base, "*.*")) {
        std::string path = base + name;
        // The test looks anywhere in the full path, as the scan's settings describe.
        if (findText(path, ".txt") != -1) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

}  // namespace vorlane
