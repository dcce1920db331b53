#include "FilePickers.h"

#include "Controls.h"
#include "ListBox.h"
#include "QtText.h"
#include "text/TextPrimitives.h"

namespace vorlane {

std::string askFilePath(FileDialogKind kind, const char* filter) {
    return dialogs().askFilePath(kind, QString::fromUtf8(filter));
}

FilePickers::FilePickers(QWidget* window)
    : QObject(window),
      selectList_(control<ListBox>(window, "列表框1")),
      mergeList_(control<ListBox>(window, "列表框3")),
      encryptList_(control<ListBox>(window, "列表框4")),
      decryptList_(control<ListBox>(window, "列表框5")) {}

void FilePickers::pickSingleFile() {
    const std::string path = askFilePath(FileDialogKind::Open, kTxtDocumentFilter);
    if (findText(path, ".txt") == -1) {
        dialogs().message(QStringLiteral("您没有选择文件！"));
        return;
    }
    // The duplicate test looks for the path anywhere in the entries joined back to back,
    // so a longer entry that contains it counts as a duplicate as well.
    std::string all;
    for (const Text& entry : selectList_->entries()->entries()) {
        all += entry.view();
    }
    if (findText(all, path) != -1 && selectList_->entryCount() > 0) {
        dialogs().message(QStringLiteral("此文件已经存在！"));
        return;
    }
    selectList_->addEntry(Text(path));
}

void FilePickers::pickMergeFile() {
    const std::string path = askFilePath(FileDialogKind::Open, kTxtFilter);
    if (path.empty()) {
        dialogs().message(QStringLiteral("没有选择文本！"));
        return;
    }
    mergeList_->addEntry(Text(path));
}

void FilePickers::deleteListedFile() {
    selectList_->deleteEntry(selectList_->selectedIndex());
}

void FilePickers::clearEncryptList() {
    encryptList_->clearEntries();
}

void FilePickers::clearDecryptList() {
    decryptList_->clearEntries();
}

}  // namespace vorlane
