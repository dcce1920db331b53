#include "MergeJob.h"

#include "batch/TakeFile.h"

#include <QPushButton>

#include <algorithm>
#include <new>
#include <optional>

#include "ListRun.h"
#include "ProgressRelay.h"
#include "SaveName.h"
#include "WindowQueue.h"
#include "batch/Chapters.h"
#include "batch/FileProblem.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "text/Detection.h"
#include "text/Encoding.h"
#include "text/FileRead.h"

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
    // Nothing to merge: said so, and the result of an earlier run stays as it was.
    if (files_->entryCount() == 0) {
        dialogs().message(utf8(kNoFilesMessage));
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
        result_ = Result::Merging;
    }
    unreadable_.clear();
    encodings_.clear();
    droppedMarks_ = 0;
    undone_ = UndoneEntries();
    progress_->set(kMaximum, files_->entryCount());
    progress_->set(kPosition, 0);
    // A part that cannot be read leaves no merged result at all: a text with a file
    // missing from its middle is no merge of the list. The rest are still looked at, so
    // that every such part is named.
    bool failed = false;
    auto fail = [this, &failed](const Text& path, const QString& why) {
        unreadable_ << QStringLiteral("%1：%2").arg(pathToQString(path), why);
        if (!failed) {
            failed = true;
            std::lock_guard lock(mergedMutex_);
            std::string().swap(merged_);
        }
    };
    // Entry by entry, as the list stands when each one's turn comes: entries added during
    // the run are merged in their turn, those deleted before it are named.
    ListRunSource source(
        *files_, worker_, undone_,
        [this](const ListWalk::Step& step, int taken) {
            progress_->set(kMaximum, taken + step.ahead);
        },
        /*writes=*/false);
    auto merge = [&](const std::string& path) {
        FileReplaceResult result;
        // Taken as bytes: a NUL refuses the part rather than cut the merge short. After a
        // failure there is no result any more, but every part is still taken, as the
        // command line's merge takes it, so that each part that cannot be is named.
        Taken input = takeFile(path, TakeOptions::asBytes());
        if (!input) {
            result.fail(std::move(*input.problem));
            return result;
        }
        if (failed) {
            return result;
        }
        noteEncoding(Text(path), input.file->text());
        try {
            std::lock_guard lock(mergedMutex_);
            // A UTF-8 byte-order mark only at the very start: one in the middle is no text.
            droppedMarks_ +=
                appendMerged(merged_, input.file->text().view(), merged_.empty()) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            result.fail(FileProblem::of(FileProblem::Kind::OutOfMemory, path));
        }
        return result;
    };
    auto record = [&](const std::string& path, const FileReplaceResult& result) {
        if (result.problem) {
            fail(Text(path), utf8(describe(*result.problem)));
        }
        progress_->set(kPosition, source.taken());
    };
    if (!driveFiles(source, merge, record)) {
        return;  // the window is closing
    }
    source.finish();
    {
        std::lock_guard lock(mergedMutex_);
        result_ = failed ? Result::Failed : Result::Merged;
    }
    queue_->post([this] { finishOnWindowThread(); });
}

void MergeJob::noteEncoding(const Text& path, const Text& input) {
    const Detection detected = detectEncoding(input);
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
    QString message;
    if (!unreadable_.isEmpty()) {
        message = QStringLiteral("合并没有完成：有 %1 个文件无法读取，没有合并结果。\n%2")
                      .arg(unreadable_.size())
                      .arg(firstLines(unreadable_, kListedProblems).join(QLatin1Char('\n')));
    } else {
        message = QStringLiteral("合并完成！请保存出去！");
        if (droppedMarks_ > 0) {
            message += QStringLiteral("\n\n") + utf8(droppedMarksNote(droppedMarks_));
        }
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
    }
    const QStringList left = undone_.leftLines();
    if (!left.isEmpty()) {
        message += QStringLiteral("\n\n有 %1 个文件没有合并：\n").arg(left.size()) +
                   firstLines(left, kListedProblems).join(QLatin1Char('\n'));
    }
    dialogs().message(message);
    startButton_->setEnabled(true);
    emit finished();
}

void MergeJob::saveMergedText() {
    // Nothing merged is nothing to save: no empty file in place of a result.
    const auto noResult = [this] {
        std::lock_guard lock(mergedMutex_);
        return result_ == Result::None || result_ == Result::Failed ? std::optional(result_)
                                                                    : std::nullopt;
    };
    const auto sayNoResult = [](Result result) {
        dialogs().message(result == Result::None
                              ? QStringLiteral("还没有合并结果，请先合并。")
                              : QStringLiteral("上次合并有文件无法读取，没有合并结果可以保存。"));
    };
    if (const std::optional<Result> none = noResult()) {
        sayNoResult(*none);
        return;
    }
    const std::string name = askFilePath(FileDialogKind::Save, kTxtFilter);
    if (name.empty()) {
        return;
    }
    // A run may have failed while the dialog was open.
    if (const std::optional<Result> none = noResult()) {
        sayNoResult(*none);
        return;
    }
    // Written under the lock, so a save during a run holds whole files only.
    std::lock_guard lock(mergedMutex_);
    saveWithTxtName(name, merged_);
}

}  // namespace vorlane
