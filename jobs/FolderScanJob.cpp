#include "FolderScanJob.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "ProgressRelay.h"
#include "WindowQueue.h"
#include "batch/FileProblem.h"
#include "files/Dialogs.h"
#include "files/ListBox.h"
#include "files/QtText.h"
#include "files/ScanChoice.h"

namespace vorlane {

namespace {
constexpr int kListedProblems = 10;
}  // namespace

FolderScanJob::FolderScanJob(QWidget* window)
    : QObject(window),
      window_(window),
      queue_(new WindowQueue(this)),
      progress_(new ProgressRelay(this)) {
    setObjectName(QStringLiteral("文件夹扫描"));
    connect(progress_, &ProgressRelay::updated, this,
            [this] { showCount(progress_->value(kFound)); });
}

FolderScanJob::~FolderScanJob() {
    worker_.stopAndJoin();
}

void FolderScanJob::fillListFromFolder(ListBox* list) {
    if (running()) {
        // A scan of the whole disk with sub-folders can take long: a second click is the
        // moment to offer a way out of it, not to start another one beside it.
        const QuestionAnswer answer = dialogs().question(
            QStringLiteral("正在查找文件"),
            QStringLiteral("上次选的文件夹还在查找中，已经找到 %1 个文件。\n要停止这次查找吗？")
                .arg(progress_->value(kFound)));
        if (answer == QuestionAnswer::Yes) {
            worker_.stop();
        }
        return;
    }
    // The list the user built stays as it is until a folder has been chosen.
    const std::string folder = dialogs().browseForFolder(QStringLiteral("请选择保存位置"));
    if (folder.empty()) {
        return;
    }
    list->clearEntries();
    // A run over this list that reaches its end meanwhile waits for what the scan finds:
    // 批量选择 during a run puts the new entries in the place of the old ones.
    list->entries()->setFilling(true);
    target_ = list;
    title_ = window_->windowTitle();
    const FolderScanSettings settings = scanChoiceOf(window_)->settings();
    progress_->set(kFound, 0);
    showCount(0);
    progress_->start();
    worker_.start("vorlane-scan", [this, folder, settings] { scanWorker(folder, settings); });
}

void FolderScanJob::scanWorker(const std::string& folder, const FolderScanSettings& settings) {
    result_ = scanFolder(folder, settings, [this](std::size_t found) {
        progress_->set(kFound, static_cast<int>(std::min<std::size_t>(found, INT_MAX)));
        return worker_.checkpoint();
    });
    queue_->post([this] { finishOnWindowThread(); });
}

void FolderScanJob::showCount(int found) {
    window_->setWindowTitle(title_ + QStringLiteral("— 正在查找文件，已找到 %1 个").arg(found));
}

void FolderScanJob::finishOnWindowThread() {
    worker_.join();
    progress_->finish();
    window_->setWindowTitle(title_);
    FolderScanResult result = std::move(result_);
    result_ = {};
    if (result.stopped) {
        if (target_) {
            target_->entries()->setFilling(false);
        }
        emit finished();
        return;
    }
    if (target_) {
        // One insertion for the lot: thousands of entries, one repaint.
        target_->addEntries(std::move(result.paths));
        target_->entries()->setFilling(false);
    }
    // A folder that could not be read leaves a hole in the list: said, never passed over.
    if (!result.problems.empty()) {
        QStringList lines;
        for (const WalkProblem& problem : result.problems) {
            if (lines.size() == kListedProblems) {
                lines << QStringLiteral("……");
                break;
            }
            lines << QStringLiteral("%1：%2").arg(pathToQString(problem.path),
                                                  utf8(describeFileError(problem.error)));
        }
        dialogs().message(QStringLiteral("有 %1 个文件夹无法读取，其中的文件没有列出：\n%2")
                              .arg(result.problems.size())
                              .arg(lines.join(QLatin1Char('\n'))));
    }
    emit finished();
}

}  // namespace vorlane
