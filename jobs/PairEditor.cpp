#include "PairEditor.h"

#include <string>

#include "SaveName.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/QtText.h"
#include "files/TextLineEdit.h"
#include "text/FileIo.h"

namespace vorlane {

PairEditor::PairEditor(QWidget* window)
    : QObject(window),
      finds_(control<ListBox>(window, "列表框2")),
      replacements_(control<ListBox>(window, "列表框6")),
      findInput_(control<TextLineEdit>(window, "编辑框4")),
      replacementInput_(control<TextLineEdit>(window, "编辑框5")),
      choice_(encodingChoiceOf(window)) {
    // The lists keep every pair in one encoding; what may be typed follows the menu.
    auto follow = [this] {
        for (TextLineEdit* input : {findInput_, replacementInput_}) {
            input->setEncoding(kPairTextEncoding, choice_->pairAccepting());
        }
    };
    follow();
    connect(choice_, &EncodingChoice::changed, this, follow);
}

void PairEditor::addPair() {
    if (findInput_->encodedText().empty() || replacementInput_->encodedText().empty()) {
        dialogs().message(QStringLiteral("您没有选择需要替换的文字！"));
        return;
    }
    finds_->addEntry(findInput_->encodedText());
    replacements_->addEntry(replacementInput_->encodedText());
    findInput_->setEncodedText({});
    replacementInput_->setEncodedText({});
}

void PairEditor::clearPairInputs() {
    replacementInput_->setEncodedText({});
    findInput_->setEncodedText({});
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
    // GBK, as the lists have always been saved; UTF-8 while the menu says so.
    const Encoding encoding = choice_->forced() == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Gbk;
    std::string content;
    for (const Text& find : finds_->entries()->entries()) {
        const EncodeResult converted = convertText(find, kPairTextEncoding, encoding);
        if (!converted.ok) {
            dialogs().message(QStringLiteral("查找内容“%1”里的%2无法用 %3 编码保存，没有保存。"
                                             "可以在“编码”菜单里选 UTF-8 后再保存。")
                                  .arg(textToQString(kPairTextEncoding, find),
                                       describeCharacter(converted.badCharacter),
                                       utf8(encodingLabel(encoding))));
            return;
        }
        content += converted.bytes;
        content += "\r\n";
    }
    saveWithTxtName(name, content);
}

void PairEditor::showPairHelp() {
    dialogs().message(
        QStringLiteral("第一个栏显示的是要被替换的内容，第二个栏显示的是被替换后的内容。"));
}

}  // namespace vorlane
