/*
 * Lists the names inside one folder and sorts them in a natural order in which runs of digits
 * compare as numbers. folderNames reads the directory with opendir and readdir, keeps the names
 * the wildcard lets through, and sorts them with naturalLess. txtPathsInFolder joins each of those
 * names to the folder with folderWithSeparator and keeps the paths that contain ".txt".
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
    if (textRight(base, 1).view() != "/") {
        base += '/';
    }
    return base;
}

// Walks both strings at the same pace. Where both stand on a digit, the whole digit runs are
// compared as numbers; anything else is compared by unsigned byte, so bytes from 0x80 up sort
// after ASCII.
bool naturalLess(std::string_view a, std::string_view b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Runs of digits compare as numbers: 2 before 10, 02 with 2 by value.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            std::size_t startA = i;
            std::size_t startB = j;
            // Leading zeros are dropped, but one digit always stays, so "000" compares as "0".
            // Numbers then compare by digit count first and digit by digit after that, so a run of
            // any length never overflows: "10" has 2 digits and sorts after "9".
            while (startA + 1 < endA && a[startA] == '0') {
                ++startA;
            }
            while (startB + 1 < endB && b[startB] == '0') {
                ++startB;
            }
            const std::string_view numberA = a.substr(startA, endA - startA);
            const std::string_view numberB = b.substr(startB, endB - startB);
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // One side has run out, so the one with less left sorts first: "ch" comes before "ch1".
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j;
    }
    return a < b;  // equal by value ("02" and "2"): byte order decides
}

std::vector<std::string> folderNames(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(std::string(folder).c_str()), &::closedir);
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (!dir) {
        return names;
    }
    const std::string wildcard(pattern);
    // "*" and "*.*" skip fnmatch, so they take every name, including names that start with '.' and
    // names with no dot. Any other pattern goes through fnmatch with FNM_PERIOD, where a leading
    // '.' must be matched by a '.' in the pattern.
    const bool everything = wildcard == "*.*" || wildcard == "*";
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (everything || ::fnmatch(wildcard.c_str(), name.c_str(), FNM_PERIOD) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

std::vector<std::string> txtPathsInFolder(std::string_view folder) {
    const std::string base = folderWithSeparator(folder);
    std::vector<std::string> paths;
    for (const std::string& name : folderNames(base, "*.*")) {
        std::string path = base + name;
        // folderNames does not tell files from folders, so a sub-folder is listed whenever it
        // passes the same test.
        if (findText(path, ".txt") != -1) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

}  // namespace vorlane
