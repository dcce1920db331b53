#include "SplitPage.h"

#include "ProblemMessage.h"
#include "batch/TakeFile.h"

#include <QAction>
#include <QRadioButton>

#include <climits>
#include <new>

#include "SaveName.h"
#include "batch/FileProblem.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "files/TextBox.h"
#include "files/TextLineEdit.h"
#include "text/Detection.h"
#include "text/Extraction.h"
#include "text/FileRead.h"

namespace vorlane {

SplitPage::SplitPage(QWidget* window)
    : QObject(window),
      pathBox_(control<TextLineEdit>(window, "编辑框6")),
      output_(control<TextBox>(window, "编辑框7")),
      nonChinese_(control<QRadioButton>(window, "单选框2")),
      front_(control<QRadioButton>(window, "单选框3")),
      bar_(control<ProgressBar>(window, "进度条3")),
      choice_(encodingChoiceOf(window)) {
    auto* saveAs = new QAction(QStringLiteral("另存为"), output_);
    saveAs->setObjectName(QStringLiteral("另存为"));
    output_->addAction(saveAs);
    connect(saveAs, &QAction::triggered, this, &SplitPage::saveSplitResult);
}

void SplitPage::chooseSplitFile() {
    const std::string path = askFilePath(FileDialogKind::Open, kTxtFilter);
    pathBox_->setText(pathToQString(path));
    if (path.empty()) {
        dialogs().message(QStringLiteral("未选择文件！"));
        return;
    }
    Taken taken = takeFile(path, TakeOptions::text(choice_->forced()));
    if (!taken) {
        source_ = Text();
        sourceMark_.clear();
        dialogs().message(problemMessage(QStringLiteral("无法分割"), *taken.problem));
        return;
    }
    // Cut by the file's own characters; a byte-order mark is no part of the text.
    TakenFile& file = *taken.file;
    sourceEncoding_ = file.encoding();
    sourceMark_ = file.mark();
    source_ = file.bomLength() == 0 ? file.takeText() : Text(file.body());
}

void SplitPage::runSplit() {
    // A text too big for the memory there is said so; the window stays.
    try {
        split();
    } catch (const std::bad_alloc&) {
        output_->clearText();
        dialogs().message(QStringLiteral("内存不足，无法处理：文本太大。"));
    }
}

void SplitPage::split() {
    // The delimiter is asked for first: a cancelled box leaves the page as it was.
    std::optional<QString> typed;
    if (front_->isChecked()) {
        typed = dialogs().inputText(QStringLiteral("输入要查找的内容！"),
                                    QStringLiteral("取一段内容的前面"), QString());
        if (!typed) {
            return;
        }
    }
    bar_->setPosition(0);
    output_->clearText();
    output_->setEncoding(sourceEncoding_);
    resultMark_ = sourceMark_;
    if (nonChinese_->isChecked()) {
        // Shown in one go rather than one character at a time: the end state is the same
        // (every kept character, the bar at its maximum) and a long text takes a second,
        // not minutes.
        const Text kept = extractNonChineseJoined(source_, sourceEncoding_);
        bar_->setMaximumValue(static_cast<int>(std::min<std::size_t>(kept.size(), INT_MAX)));
        output_->setEncodedText(kept);
        bar_->setPosition(bar_->maximumValue());
    }
    if (typed) {
        // The delimiter is looked for in the file's own encoding.
        const EncodeResult delimiter = qStringToText(sourceEncoding_, *typed);
        if (!delimiter.ok) {
            dialogs().message(refusalMessage(sourceEncoding_, delimiter.badCharacter));
            return;
        }
        output_->setEncodedText(frontOfDelimiter(source_, delimiter.bytes, sourceEncoding_));
    }
}

void SplitPage::saveSplitResult() {
    const std::string name = askFilePath(FileDialogKind::Save, kTxtFilter);
    if (name.empty()) {
        return;
    }
    // A UTF-8 source's byte-order mark goes in front again, as the batch replace keeps it
    // in its outputs: the saved file is taken in the same encoding as its source.
    const Text result = output_->encodedText();
    saveWithTxtName(name, resultMark_ + std::string(result.view()));
}

void SplitPage::showSplitHelp() {
    dialogs().message(
        QStringLiteral("文本分割采用两种方式！ 一种是提取非汉字！ 另一种是采用取某个字段的前段。"));
}

}  // namespace vorlane
