#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/FolderWalk.h"
#include "text/Text.h"

namespace vorlane {

// How a 批量选择/多个选择 scans a folder: what the 文件 menu says when the scan starts.
struct FolderScanSettings {
    bool subfolders = false;
    // File masks as file-system bytes (`*.txt`, `!**/草稿/**`); empty: no masks given.
    std::vector<std::string> masks;

    // Both at their defaults: the scan the window has always made.
    bool plain() const { return !subfolders && masks.empty(); }
};

struct FolderScanResult {
    std::vector<Text> paths;
    // Folders below the chosen one that could not be read: their files are missing.
    std::vector<WalkProblem> problems;
    bool stopped = false;  // ended early: `paths` is not the whole folder
};

// The full paths a scan of `folder` lists, in the order the list shows them.
// Plain settings: every entry directly inside `folder` whose full path contains ".txt"
// (letter case counting), sub-folders listed by the same test but never entered.
// Otherwise the folder walk: into sub-folders when asked, the files the masks take (with
// no masks: *.txt, and not *.bak.txt, the program's own outputs), no hidden names, no
// links followed; natural order, a folder's files before its sub-folders.
// `found` is told the count at each entry met; when it answers false the scan ends. It is
// called on the calling thread, which may be any thread: nothing here touches a widget.
FolderScanResult scanFolder(std::string_view folder, const FolderScanSettings& settings,
                            const std::function<bool(std::size_t found)>& found);

}  // namespace vorlane
