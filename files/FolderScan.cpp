#include "FolderScan.h"

#include <QCoreApplication>
#include <QPointer>

#include <string>
#include <vector>

#include "Dialogs.h"
#include "FolderListing.h"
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
