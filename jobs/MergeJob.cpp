#include "MergeJob.h"

#include <QPushButton>

#include <algorithm>
#include <new>

#include "ProgressRelay.h"
#include "SaveName.h"
#include "WindowQueue.h"
#include "batch/Chapters.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "text/Encoding.h"
#include "text/FileIo.h"

namespace vorlane {

namespace {
constexpr const char* kPauseCaption = "停止合并";
constexpr const char* kContinueCaption = "继续合并";
constexpr int kListedProblems = 20;
}  // namespace

MergeJob::MergeJob(QWidget* window)
    : QObject(window),
      files_(control<ListBox>(window, "列表框3")->entries()),
      bar_(control<ProgressBar>(window, "进度条4")),
      startButton_(control<QPushButton>(window, "按钮15")),
      pauseButton_(control<QPushButton>(window, "按钮16")),
      queue_(new WindowQueue(this)),
      progress_(new ProgressRelay(this)) {
    connect(progress_, &ProgressRelay::updated, this, [this] {
        bar_->setMaximumValue(progress_->value(kMaximum));
        bar_->setPosition(progress_->value(kPosition));
    });
}

MergeJob::~MergeJob() {
    shutdown();
}

void MergeJob::startMergeJob() {
    // One run at a time: "合并" stays disabled until the run's message has been closed.
    if (running()) {
        return;
    }
    startButton_->setEnabled(false);
    progress_->start();
    worker_.start("vorlane-merge", [this] { mergeJobWorker(); });
}

void MergeJob::togglePauseMergeJob() {
    if (pauseButton_->text() == utf8(kPauseCaption)) {
        worker_.pause();
        pauseButton_->setText(utf8(kContinueCaption));
    } else {
        worker_.resume();
        pauseButton_->setText(utf8(kPauseCaption));
    }
}

void MergeJob::shutdown() {
    worker_.stopAndJoin();
}

Text MergeJob::mergedText() const {
    std::lock_guard lock(mergedMutex_);
    return Text(merged_);
}

void MergeJob::releaseMergedText() {
    std::lock_guard lock(mergedMutex_);
    std::string().swap(merged_);
}

void MergeJob::mergeJobWorker() {
    {
        std::lock_guard lock(mergedMutex_);
        merged_.clear();
    }
    unreadable_.clear();
    encodings_.clear();
    const int maximum = files_->entryCount();
    progress_->set(kMaximum, maximum);
    progress_->set(kPosition, 0);
    const int count = files_->entryCount();
    for (int index = 0; index < count; ++index) {
        if (!worker_.checkpoint()) {
            return;  // the window is closing
        }
        const Text path = files_->entryText(index);
        const ReadResult input = readFileText(path);
        if (!input.ok) {
            unreadable_ << QStringLiteral("%1：%2").arg(pathToQString(path),
                                                        utf8(describeFileError(input.error)));
        } else {
            noteEncoding(path, input);
        }
        try {
            std::lock_guard lock(mergedMutex_);
            // A UTF-8 byte-order mark only at the very start: one in the middle is no text.
            appendMerged(merged_, input.text.view(), merged_.empty());
        } catch (const std::bad_alloc&) {
            // The merged text does not fit in memory: this file is left out, said so.
            unreadable_ << QStringLiteral("%1：内存不足，无法处理").arg(pathToQString(path));
        }
        progress_->set(kPosition, index + 1);
    }
    queue_->post([this] { finishOnWindowThread(); });
}

void MergeJob::noteEncoding(const Text& path, const ReadResult& input) {
    const Detection detected = detectEncoding(input.text, input.head);
    const QString label = detected.refused ? QStringLiteral("UTF-16 或 UTF-32")
                                           : utf8(encodingLabel(detected.encoding));
    auto group = std::find_if(encodings_.begin(), encodings_.end(),
                              [&label](const auto& known) { return known.first == label; });
    if (group == encodings_.end()) {
        group = encodings_.insert(encodings_.end(), {label, {}});
    }
    group->second << pathToQString(path);
}

void MergeJob::finishOnWindowThread() {
    worker_.join();
    progress_->finish();
    QString message = QStringLiteral("合并完成！请保存出去！");
    // Bytes are merged as they are: files of different encodings make a mixed text.
    if (encodings_.size() > 1) {
        message += QStringLiteral("\n\n这些文件的编码不同，合并结果里混有几种编码：");
        for (const auto& [label, files] : encodings_) {
            QStringList shown = files.mid(0, 3);
            if (files.size() > 3) {
                shown << QStringLiteral("……");
            }
            message += QStringLiteral("\n%1 %2 个：%3")
                           .arg(label)
                           .arg(files.size())
                           .arg(shown.join(QStringLiteral("、")));
        }
    }
    if (!unreadable_.isEmpty()) {
        QStringList shown = unreadable_.mid(0, kListedProblems);
        if (unreadable_.size() > kListedProblems) {
            shown << QStringLiteral("……");
        }
        message += QStringLiteral("\n\n有 %1 个文件无法读取，没有合并进来：\n%2")
                       .arg(unreadable_.size())
                       .arg(shown.join(QLatin1Char('\n')));
    }
    dialogs().message(message);
    startButton_->setEnabled(true);
    emit finished();
}

void MergeJob::saveMergedText() {
    const std::string name = askFilePath(FileDialogKind::Save, kTxtFilter);
    if (name.empty()) {
        return;
    }
    // Written under the lock, so a save during a run holds whole files only.
    std::lock_guard lock(mergedMutex_);
    saveWithTxtName(name, merged_);
}

}  // namespace vorlane
