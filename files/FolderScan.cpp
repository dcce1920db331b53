#include "FolderScan.h"

#include <string>
#include <vector>

#include "Dialogs.h"
#include "batch/FolderListing.h"
#include "ListBox.h"
#include "text/TextPrimitives.h"

namespace vorlane {

void scanFolderIntoList(std::string_view folder, std::string_view pattern, ListBox* list) {
    if (folder.empty()) {
        dialogs().message(QStringLiteral("目录名不能为空"));
        return;
    }
    const std::string base = folderWithSeparator(folder);
    const std::vector<std::string> names = folderNames(base, pattern.empty() ? "*.*" : pattern);
    // One insertion for the lot: thousands of entries, one repaint.
    std::vector<Text> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        const std::string path = base + name;
        if (findText(path, ".txt") != -1) {
            paths.emplace_back(path);
        }
    }
    list->addEntries(std::move(paths));
}

void fillListFromFolder(ListBox* list) {
    // The list the user built stays as it is until a folder has been chosen.
    const std::string folder = dialogs().browseForFolder(QStringLiteral("请选择保存位置"));
    if (folder.empty()) {
        return;
    }
    list->clearEntries();
    scanFolderIntoList(folder, {}, list);
}

}  // namespace vorlane
