#include "FolderScan.h"

#include <dirent.h>
#include <fnmatch.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ListBox.h"
#include "text/TextPrimitives.h"

namespace vorlane {

namespace {

// The names of one folder, read in one go; the directory handle is closed before the
// caller sees the first name, whatever happens afterwards.
std::vector<std::string> folderNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return names;
    }
    const bool everything = pattern == "*.*" || pattern == "*";
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (everything || ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void scanFolderIntoList(std::string_view folder, std::string_view pattern, ListBox* list) {
    if (folder.empty()) {
        dialogs().message(QStringLiteral("目录名不能为空"));
        return;
    }
    std::string base(folder);
    if (textRight(base, 1).view() != "/") {
        base += '/';
    }
    const std::vector<std::string> names =
        folderNames(base, pattern.empty() ? std::string("*.*") : std::string(pattern));
    QPointer<ListBox> target(list);
    for (const std::string& name : names) {
        QCoreApplication::processEvents();
        if (target.isNull()) {
            return;  // the window went away while events were processed
        }
        const std::string path = base + name;
        if (findText(path, ".txt") != -1) {
            target->addEntry(Text(path));
        }
    }
}

void fillListFromFolder(ListBox* list) {
    list->clearEntries();
    const std::string folder = dialogs().browseForFolder(QStringLiteral("请选择保存位置"));
    scanFolderIntoList(folder, {}, list);
}

}  // namespace vorlane
