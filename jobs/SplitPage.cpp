#include "SplitPage.h"

#include <QRadioButton>

#include <climits>

#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/FilePickers.h"
#include "files/GbkLineEdit.h"
#include "files/GbkTextBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "text/Extraction.h"
#include "text/FileIo.h"

namespace vorlane {

SplitPage::SplitPage(QWidget* window)
    : QObject(window),
      pathBox_(control<GbkLineEdit>(window, "编辑框6")),
      output_(control<GbkTextBox>(window, "编辑框7")),
      nonChinese_(control<QRadioButton>(window, "单选框2")),
      front_(control<QRadioButton>(window, "单选框3")),
      bar_(control<ProgressBar>(window, "进度条3")) {}

void SplitPage::chooseSplitFile() {
    const std::string path = askFilePath(FileDialogKind::Open, kTxtFilter);
    pathBox_->setText(pathToQString(path));
    if (path.empty()) {
        dialogs().message(QStringLiteral("未选择文件！"));
        return;
    }
    ReadResult input = readFileText(path);
    source_ = std::move(input.text);
    if (!input.ok) {
        dialogs().message(QStringLiteral("无法读取文件：%1\n原因：%2")
                              .arg(pathToQString(path), utf8(describeFileError(input.error))));
    }
}

void SplitPage::runSplit() {
    bar_->setPosition(0);
    output_->clearText();
    if (nonChinese_->isChecked()) {
        // Shown in one go rather than one character at a time: the end state is the same
        // (every kept character, the bar at its maximum) and a long text takes a second,
        // not minutes.
        const Text kept = extractNonChineseJoined(source_);
        bar_->setMaximumValue(static_cast<int>(std::min<std::size_t>(kept.size(), INT_MAX)));
        output_->setGbkText(kept);
        bar_->setPosition(bar_->maximumValue());
    }
    if (front_->isChecked()) {
        const std::optional<QString> typed = dialogs().inputText(
            QStringLiteral("输入要查找的内容！"), QStringLiteral("取一段内容的前面"), QString());
        const GbkEncodeResult delimiter = qStringToGbk(typed.value_or(QString()));
        if (!delimiter.ok) {
            dialogs().message(gbkRefusalMessage(delimiter.badCharacter));
            return;
        }
        output_->setGbkText(frontOfDelimiter(source_, delimiter.bytes));
    }
}

void SplitPage::showSplitHelp() {
    dialogs().message(
        QStringLiteral("文本分割采用两种方式！ 一种是提取非汉字！ 另一种是采用取某个字段的前段。"));
}

}  // namespace vorlane
