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
    // A duplicate is an entry that is the whole path, byte for byte (letter case counts):
    // a.txt is not a.txt.bak.txt, and no path is found across two neighbouring entries.
    for (const Text& entry : selectList_->entries()->entries()) {
        if (entry.view() == path) {
            dialogs().message(QStringLiteral("此文件已经存在！"));
            return;
        }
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
