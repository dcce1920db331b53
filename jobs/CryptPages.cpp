#include "CryptPages.h"

#include "ProblemMessage.h"
#include "batch/CryptFile.h"
#include "batch/TakeFile.h"

#include <QRadioButton>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ListRun.h"
#include "ProgressRelay.h"
#include "SaveName.h"
#include "WindowQueue.h"
#include "batch/FileProblem.h"
#include "batch/UnreadInputs.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "files/TextBox.h"
#include "text/AtomicWrite.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/Notifier.h"
#include "text/Paths.h"
#include "text/Scrambler.h"

namespace vorlane {

namespace {

CryptPages::Outcome scramble(std::string_view plain) {
    return {scrambleText(plain, filePass)};
}
CryptPages::Outcome unscramble(std::string_view scrambled) {
    UnscrambleResult result = unscrambleChecked(scrambled, filePass);
    return {std::move(result.text), result.mismatch, result.notScrambled};
}

constexpr int kListedProblems = 20;
constexpr int kPositionSlot = 0;
constexpr int kMaximumSlot = 1;

std::atomic<bool> runDirectoryReadOnly{false};

// True when the folder exists and this user may not make files in it. A folder that is
// not there at all is left to the write, which reports it.
bool refusesWrites(const std::string& folder) {
    if (runDirectoryReadOnly.load()) {
        return true;
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

// $XDG_DATA_HOME when it is an absolute path (a relative one does not count), else
// ~/.local/share; empty when the user has no home.
std::string dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') {
        home = variable;
    } else if (const passwd* user = ::getpwuid(::geteuid());
               user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        home = user->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/share";
}

// Makes the missing folders of an absolute path, each readable by its user only: 0 or
// the error.
int makePrivateFolders(const std::string& path) {
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') {
            continue;
        }
        const std::string part = path.substr(0, end);
        struct stat info {};
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return ENOTDIR;
            }
            continue;
        }
        if (errno != ENOENT || (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

SingleModeFolder singleModeFolder() {
    const std::string run = runDirectory();
    if (!refusesWrites(run)) {
        return {run, true, 0};
    }
    const std::string base = dataHome();
    if (base.empty()) {
        return {"~/.local/share/Vorlane", false, ENOENT};
    }
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    folder += "/Vorlane";
    const int error = makePrivateFolders(folder);
    return {folder, false, error};
}

namespace detail {
void treatRunDirectoryAsReadOnly(bool readOnly) {
    runDirectoryReadOnly.store(readOnly);
}
}  // namespace detail

CryptPages::CryptPages(QWidget* window)
    : QObject(window),
      encrypt_{{control<QWidget>(window, "分组框13"), control<QWidget>(window, "分组框14"),
                control<QWidget>(window, "按钮18")},
               control<QRadioButton>(window, "单选框4"),
               control<QRadioButton>(window, "单选框5"),
               control<TextBox>(window, "编辑框8"),
               control<ListBox>(window, "列表框4"),
               control<ProgressBar>(window, "进度条5"),
               "加密.txt",
               "加密完成！",
               "已经加密并保存在:",
               "请选择需要加密的文本！",
               &scramble},
      decrypt_{{control<QWidget>(window, "分组框16"), control<QWidget>(window, "分组框17"),
                control<QWidget>(window, "按钮23")},
               control<QRadioButton>(window, "单选框7"),
               control<QRadioButton>(window, "单选框6"),
               control<TextBox>(window, "编辑框9"),
               control<ListBox>(window, "列表框5"),
               control<ProgressBar>(window, "进度条6"),
               "解密.txt",
               "解密完成！",
               "已经解密并保存在:",
               "请选择需要解密的文本！",
               &unscramble},
      choice_(encodingChoiceOf(window)),
      queue_(new WindowQueue(this)) {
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
    for (Page* page : {&encrypt_, &decrypt_}) {
        page->progress = new ProgressRelay(this);
        connect(page->progress, &ProgressRelay::updated, this, [page] {
            page->bar->setMaximumValue(page->progress->value(kMaximumSlot));
            page->bar->setPosition(page->progress->value(kPositionSlot));
        });
    }
}

CryptPages::~CryptPages() {
    // The workers use the relays and the queue, which go only after this body.
    encrypt_.worker.stop();
    decrypt_.worker.stop();
    encrypt_.worker.join();
    decrypt_.worker.join();
}

bool CryptPages::running() const {
    return encrypt_.worker.running() || decrypt_.worker.running();
}

bool CryptPages::shutdownBy(std::chrono::steady_clock::time_point deadline) {
    const bool encryptEnded = encrypt_.worker.stopAndJoinBy(deadline);
    const bool decryptEnded = decrypt_.worker.stopAndJoinBy(deadline);
    return encryptEnded && decryptEnded;
}

void CryptPages::runEncryptJob() {
    run(encrypt_);
}

void CryptPages::runDecryptJob() {
    run(decrypt_);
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

void CryptPages::run(Page& page) {
    // The checked radio button decides the mode, not the frame that happens to show. A
    // text too big for the memory there is said so; the window and its lists stay.
    try {
        if (page.multi->isChecked()) {
            runMulti(page);
        }
        if (page.single->isChecked()) {
            runSingle(page);
        }
    } catch (const std::bad_alloc&) {
        lock(page, false);
        dialogs().message(QStringLiteral("内存不足，无法处理：文本太大。"));
    }
}

void CryptPages::lock(Page& page, bool locked) {
    for (QWidget* control : page.locked) {
        control->setEnabled(!locked);
    }
}

void CryptPages::runMulti(Page& page) {
    if (page.worker.running()) {
        return;
    }
    // No files: nothing is written, and no word of a finished run.
    if (page.list->entryCount() == 0) {
        dialogs().message(utf8(kNoFilesMessage));
        return;
    }
    // 开始 and the mode stay locked until the run's message, so a second click cannot
    // start another run; the list may change, and the run takes it entry by entry.
    lock(page, true);
    page.bar->setPosition(0);
    page.bar->setMaximumValue(page.list->entryCount());
    page.progress->set(kPositionSlot, 0);
    page.progress->set(kMaximumSlot, page.list->entryCount());
    page.problems.clear();
    page.undone = UndoneEntries();
    page.outOfMemory = false;
    page.progress->start();
    page.worker.start(&page == &encrypt_ ? "vorlane-encrypt" : "vorlane-decrypt",
                      [this, &page] { multiWorker(page); });
}

void CryptPages::multiWorker(Page& page) {
    try {
        ListRunSource source(*page.list->entries(), page.worker, page.undone,
                             [&page](const ListWalk::Step& step, int taken) {
                                 page.progress->set(kMaximumSlot, taken + step.ahead);
                                 page.progress->set(kPositionSlot, taken);
                             });
        // The same checks in the same order as the command line's: a file that cannot be
        // taken or changed gets no output, and an earlier one stays as it was.
        auto crypt = [&](const std::string& input) {
            FileReplaceResult result = cryptFile(
                input, outputBeside(input), &page == &encrypt_, filePass,
                [&source](const std::string& output) { return source.wouldReplace(output); },
                [&page] { return page.worker.checkpoint(); });
            if (result.passMismatch) {
                // One box per such file, in the order of the files, before the run's own.
                queue_->post([] { notifyUser(kPassMismatchMessage); });
            }
            return result;
        };
        auto record = [&page](const std::string&, const FileReplaceResult& result) {
            if (result.problem) {
                const ProblemLine line = problemLine(*result.problem, Consequence::NoOutput);
                page.problems << QStringLiteral("%1：%2").arg(pathToQString(line.path),
                                                              utf8(line.reason));
            }
        };
        if (!driveFiles(source, crypt, record)) {
            return;  // the window is closing: the file in progress gets no output
        }
        source.finish();
    } catch (const std::bad_alloc&) {
        page.outOfMemory = true;
    }
    queue_->post([this, &page] { finishMulti(page); });
}

void CryptPages::finishMulti(Page& page) {
    page.worker.join();
    page.progress->finish();
    lock(page, false);
    if (page.outOfMemory) {
        dialogs().message(QStringLiteral("内存不足，无法处理：文本太大。"));
        emit finished();
        return;
    }
    QString message = utf8(page.doneMessage);
    if (!page.problems.isEmpty()) {
        message += QStringLiteral("\n\n有 %1 个问题：\n").arg(page.problems.size()) +
                   firstLines(page.problems, kListedProblems).join(QLatin1Char('\n'));
    }
    const QStringList left = page.undone.leftLines();
    if (!left.isEmpty()) {
        message += QStringLiteral("\n\n有 %1 个文件没有处理：\n").arg(left.size()) +
                   firstLines(left, kListedProblems).join(QLatin1Char('\n'));
    }
    dialogs().message(message);
    emit finished();
}

void CryptPages::runSingle(const Page& page) {
    const Outcome result = page.transform(page.text->encodedText());
    if (result.notScrambled) {
        dialogs().message(utf8(kNotScrambledMessage));
        return;
    }
    const SingleModeFolder folder = singleModeFolder();
    const std::string output = folder.runDirectory ? runDirectoryFile(page.outputName)
                                                   : folder.path + "/" + page.outputName;
    if (result.mismatch) {
        notifyUser(kPassMismatchMessage);
    }
    const WriteResult written =
        folder.error != 0 ? WriteResult{false, folder.error} : writeFileBytes(output, result.text);
    if (!written.ok) {
        dialogs().message(writeFailureMessage(output, written.error));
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
    Taken taken = takeFile(path, TakeOptions::text(choice_->forced()));
    if (!taken) {
        if (taken.problem->kind == FileProblem::Kind::CannotRead) {
            page.text->clearText();
        }
        dialogs().message(problemMessage(QStringLiteral("无法载入"), *taken.problem));
        return;
    }
    // Shown as the file's own text; its bytes, mark and all, come back exactly.
    page.text->setEncoding(taken.file->encoding());
    page.text->setEncodedText(taken.file->text());
}

}  // namespace vorlane
