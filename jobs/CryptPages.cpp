#include "CryptPages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRadioButton>

#include <new>
#include <string>
#include <vector>

#include "SaveName.h"
#include "UnreadInputs.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "files/TextBox.h"
#include "text/FileIo.h"
#include "text/Scrambler.h"

namespace vorlane {

namespace {

Text scramble(std::string_view plain) {
    return scrambleText(plain, filePass);
}
Text unscramble(std::string_view scrambled) {
    return unscrambleText(scrambled, filePass);
}

constexpr int kListedProblems = 20;

}  // namespace

CryptPages::CryptPages(QWidget* window)
    : QObject(window),
      encrypt_{control<QWidget>(window, "选择夹1:加密"),
               control<QRadioButton>(window, "单选框4"),
               control<QRadioButton>(window, "单选框5"),
               control<TextBox>(window, "编辑框8"),
               control<ListBox>(window, "列表框4"),
               control<ProgressBar>(window, "进度条5"),
               "加密.txt",
               "加密完成！",
               "已经加密并保存在:",
               "请选择需要加密的文本！"},
      decrypt_{control<QWidget>(window, "选择夹1:解密"),
               control<QRadioButton>(window, "单选框7"),
               control<QRadioButton>(window, "单选框6"),
               control<TextBox>(window, "编辑框9"),
               control<ListBox>(window, "列表框5"),
               control<ProgressBar>(window, "进度条6"),
               "解密.txt",
               "解密完成！",
               "已经解密并保存在:",
               "请选择需要解密的文本！"},
      choice_(encodingChoiceOf(window)) {
    // An empty box takes typed text in the menu's encoding; a loaded file keeps its own.
    auto follow = [this] {
        for (const Page* page : {&encrypt_, &decrypt_}) {
            if (page->text->encodedText().empty()) {
                page->text->setEncoding(choice_->typedEncoding());
            }
        }
    };
    follow();
    connect(choice_, &EncodingChoice::changed, this, follow);
}

void CryptPages::runEncryptJob() {
    run(encrypt_, &scramble);
}

void CryptPages::runDecryptJob() {
    run(decrypt_, &unscramble);
}

void CryptPages::loadTextToEncrypt() {
    load(encrypt_);
}

void CryptPages::loadTextToDecrypt() {
    load(decrypt_);
}

void CryptPages::clearTextToEncrypt() {
    encrypt_.text->clearText();
    encrypt_.text->setEncoding(choice_->typedEncoding());
}

void CryptPages::clearTextToDecrypt() {
    decrypt_.text->clearText();
    decrypt_.text->setEncoding(choice_->typedEncoding());
}

void CryptPages::showAbout() {
    dialogs().message(QStringLiteral(
        "这里的“加密”只是把文字的顺序打乱，并掺入随机的填充字符，让人一眼看不出内容。\n\n"
        "它不是真正的加密：口令就保存在加密后的文本里，了解这种格式的人都能还原原文。"
        "请不要用它保护密码、隐私或其他重要的秘密。"));
}

void CryptPages::run(const Page& page, Transform transform) {
    // The checked radio button decides the mode, not the frame that happens to show. A
    // text too big for the memory there is said so; the window and its lists stay.
    try {
        if (page.multi->isChecked()) {
            runMulti(page, transform);
        }
        if (page.single->isChecked()) {
            runSingle(page, transform);
        }
    } catch (const std::bad_alloc&) {
        page.frame->setEnabled(true);
        dialogs().message(QStringLiteral("内存不足，无法处理：文本太大。"));
    }
}

void CryptPages::runMulti(const Page& page, Transform transform) {
    // Events are processed once per file so the window stays alive; the page's own
    // controls are locked meanwhile so a second click or a list change cannot disturb
    // the run.
    QPointer<QWidget> frame(page.frame);
    frame->setEnabled(false);
    const int count = page.list->entryCount();
    page.bar->setPosition(0);
    page.bar->setMaximumValue(count);
    QStringList problems;
    std::vector<std::string> listed;
    for (const Text& entry : page.list->entries()->entries()) {
        listed.emplace_back(entry.view());
    }
    UnreadInputs unread(listed);
    for (int i = 0; i < count; ++i) {
        page.bar->setPosition(page.bar->position() + 1);
        QCoreApplication::processEvents();
        if (frame.isNull()) {
            return;  // the window was closed meanwhile
        }
        const Text path = page.list->entryText(i);
        if (path.empty()) {
            continue;  // the entry has gone meanwhile: never a path of the current folder
        }
        const std::string output = std::string(path.view()) + ".bak.txt";
        unread.read(std::string(path.view()));
        if (unread.wouldReplace(output)) {
            problems << QStringLiteral("%1：%2").arg(pathToQString(path),
                                                     utf8(UnreadInputs::reason(output)));
            continue;
        }
        const ReadResult input = readFileText(path);
        if (!input.ok) {
            problems << QStringLiteral("%1：无法读取（%2），按空文本处理")
                            .arg(pathToQString(path), utf8(describeFileError(input.error)));
        }
        const WriteResult written = writeFileBytes(output, transform(input.text));
        if (!written.ok) {
            problems << QStringLiteral("%1：无法写入（%2）")
                            .arg(pathToQString(output), utf8(describeFileError(written.error)));
        }
    }
    frame->setEnabled(true);
    QString message = utf8(page.doneMessage);
    if (!problems.isEmpty()) {
        message += QStringLiteral("\n\n有 %1 个问题：\n").arg(problems.size());
        if (problems.size() > kListedProblems) {
            problems = problems.mid(0, kListedProblems) << QStringLiteral("……");
        }
        message += problems.join(QLatin1Char('\n'));
    }
    dialogs().message(message);
}

void CryptPages::runSingle(const Page& page, Transform transform) {
    const std::string output = runDirectoryFile(page.outputName);
    const WriteResult written = writeFileBytes(output, transform(page.text->encodedText()));
    if (!written.ok) {
        dialogs().message(writeFailureMessage(output, written.error) +
                          QStringLiteral("\n\n结果固定保存在程序所在的文件夹；"
                                         "请把程序放在自己可以写入的文件夹里运行。"));
        return;
    }
    dialogs().message(utf8(page.savedMessage) + pathToQString(output));
}

void CryptPages::load(const Page& page) {
    const std::string path = askFilePath(FileDialogKind::Open, kTxtFilter);
    if (path.empty()) {
        dialogs().message(utf8(page.pickMessage));
        return;
    }
    const ReadResult input = readFileText(path);
    if (!input.ok) {
        page.text->clearText();
        dialogs().message(QStringLiteral("无法读取文件：%1\n原因：%2")
                              .arg(pathToQString(path), utf8(describeFileError(input.error))));
        return;
    }
    const Detection taken = takeEncoding(input.text, input.head, choice_->forced());
    if (taken.refused) {
        dialogs().message(
            QStringLiteral("无法载入：%1\n%2").arg(pathToQString(path), utf8(taken.problem)));
        return;
    }
    // Shown as the file's own text; its bytes, mark and all, come back exactly.
    page.text->setEncoding(taken.encoding);
    page.text->setEncodedText(input.text);
}

}  // namespace vorlane
