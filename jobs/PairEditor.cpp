#include "PairEditor.h"

#include <string>

#include "SaveName.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/FilePickers.h"
#include "files/GbkLineEdit.h"
#include "files/ListBox.h"
#include "text/FileIo.h"

namespace vorlane {

PairEditor::PairEditor(QWidget* window)
    : QObject(window),
      finds_(control<ListBox>(window, "列表框2")),
      replacements_(control<ListBox>(window, "列表框6")),
      findInput_(control<GbkLineEdit>(window, "编辑框4")),
      replacementInput_(control<GbkLineEdit>(window, "编辑框5")) {}

void PairEditor::addPair() {
    if (findInput_->gbkText().empty() || replacementInput_->gbkText().empty()) {
        dialogs().message(QStringLiteral("您没有选择需要替换的文字！"));
        return;
    }
    finds_->addEntry(findInput_->gbkText());
    replacements_->addEntry(replacementInput_->gbkText());
    findInput_->setGbkText({});
    replacementInput_->setGbkText({});
}

void PairEditor::clearPairInputs() {
    replacementInput_->setGbkText({});
    findInput_->setGbkText({});
}

void PairEditor::deletePair() {
    replacements_->deleteEntry(finds_->selectedIndex());
    finds_->deleteEntry(finds_->selectedIndex());
}

void PairEditor::saveFindList() {
    const std::string name = askFilePath(FileDialogKind::Save, kTxtDocumentFilter);
    if (name.empty()) {
        return;
    }
    std::string content;
    for (const Text& find : finds_->entries()->entries()) {
        content += find.view();
        content += "\r\n";
    }
    saveWithTxtName(name, content);
}

void PairEditor::showPairHelp() {
    dialogs().message(
        QStringLiteral("第一个栏显示的是要被替换的内容，第二个栏显示的是被替换后的内容。"));
}

}  // namespace vorlane
