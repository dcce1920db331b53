#include "ReplaceJob.h"

#include "batch/ReplaceCore.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>

#include "ListRun.h"
#include "MatchChoice.h"
#include "PairEditor.h"
#include "ProgressRelay.h"
#include "SaveName.h"
#include "WindowQueue.h"
#include "batch/ReplaceReport.h"
#include "batch/UnreadInputs.h"
#include "batch/WriteBehind.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"
#include "text/AtomicWrite.h"
#include "text/TextPrimitives.h"

namespace vorlane {

namespace {

constexpr const char* kPauseCaption = "暂停";
constexpr const char* kContinueCaption = "继续";
constexpr int kListedFailures = 20;

// Whole percents, rounded down: the labels are four half-width characters wide, so
// "100%" fits and a fraction would be cut off; 100% only once the last step has begun.
// A pair list that grew during the run can take the count past the bar's maximum.
QString percentLabel(int position, int maximum) {
    if (maximum <= 0) {
        return QString();
    }
    const long long percent =
        static_cast<long long>(std::clamp(position, 0, maximum)) * 100 / maximum;
    return QStringLiteral("%1%").arg(percent);
}

}  // namespace

ReplaceJob::ReplaceJob(QWidget* window)
    : QObject(window),
      files_(control<ListBox>(window, "列表框1")->entries()),
      finds_(control<ListBox>(window, "列表框2")->entries()),
      replacements_(control<ListBox>(window, "列表框6")->entries()),
      totalBar_(control<ProgressBar>(window, "进度条1")),
      fileBar_(control<ProgressBar>(window, "进度条2")),
      totalLabel_(control<QLabel>(window, "标签9")),
      fileLabel_(control<QLabel>(window, "标签10")),
      startButton_(control<QPushButton>(window, "按钮1")),
      pauseButton_(control<QPushButton>(window, "按钮3")),
      choice_(encodingChoiceOf(window)),
      match_(matchChoiceOf(window)),
      queue_(new WindowQueue(this)),
      progress_(new ProgressRelay(this)) {
    connect(progress_, &ProgressRelay::updated, this, &ReplaceJob::showProgress);
}

ReplaceJob::~ReplaceJob() {
    shutdown();
}

void ReplaceJob::startReplaceJob(bool dryRun) {
    // One run at a time: Start stays disabled from here until the run has ended and
    // its completion message has been closed.
    if (running()) {
        return;
    }
    // Without pairs a run would only copy every file; say what is missing instead.
    if (finds_->entryCount() == 0) {
        dialogs().message(QStringLiteral("请先在“替换”页添加替换对"));
        return;
    }
    // Nor is a run over no files any work done.
    if (files_->entryCount() == 0) {
        dialogs().message(utf8(kNoFilesMessage));
        return;
    }
    // A list that cannot run as the menu says (a pattern that does not compile, a pattern
    // in one pass) runs nothing rather than skip the pair and call the files done.
    auto table = std::make_shared<const PairTable>(listedPairs(*finds_, *replacements_),
                                                   kPairTextEncoding, match_->mode());
    if (const auto& problem = table->problem()) {
        dialogs().message(utf8(problem->message) + QStringLiteral("\n没有开始替换。"));
        return;
    }
    startPairs_ = std::move(table);
    startButton_->setEnabled(false);
    stopAsked_ = false;
    dryRun_ = dryRun;
    pauseButton_->setText(utf8(kPauseCaption));  // a new run starts unpaused
    totalLabel_->clear();
    fileLabel_->clear();
    for (int slot = 0; slot < ProgressRelay::kSlots; ++slot) {
        progress_->set(slot, slot == kTotalCaption || slot == kFileCaption ? -1 : 0);
    }
    progress_->start();
    worker_.start("vorlane-replace", [this] { replaceJobWorker(); });
}

void ReplaceJob::togglePauseReplaceJob() {
    if (pauseButton_->text() == utf8(kPauseCaption)) {
        pauseButton_->setText(utf8(kContinueCaption));
        worker_.pause();
    } else {
        pauseButton_->setText(utf8(kPauseCaption));
        worker_.resume();
    }
}

void ReplaceJob::stopReplaceJob() {
    // 终止 ends with a word of what was done; closing the window stops without one.
    if (running()) {
        stopAsked_ = true;
        worker_.stop();
    }
}

void ReplaceJob::shutdown() {
    worker_.stopAndJoin();
}

void ReplaceJob::showProgress() {
    auto show = [this](ProgressBar* bar, QLabel* label, int maximum, int position, int caption) {
        bar->setMaximumValue(maximum);
        bar->setPosition(position);
        const QString text = caption < 0 ? QString() : percentLabel(caption, maximum);
        if (label->text() != text) {
            label->setText(text);
            emit progressShown(label->objectName(), text);
        }
    };
    show(totalBar_, totalLabel_, progress_->value(kTotalMaximum), progress_->value(kTotalPosition),
         progress_->value(kTotalCaption));
    show(fileBar_, fileLabel_, progress_->value(kFileMaximum), progress_->value(kFilePosition),
         progress_->value(kFileCaption));
}

void ReplaceJob::replaceJobWorker() {
    failures_.clear();
    filesByEncoding_ = {};
    filesDone_ = 0;
    replacementsInAll_ = 0;
    unchangedFiles_ = 0;
    details_.clear();
    undone_ = UndoneEntries();
    notDone_ = 0;
    stoppedLines_.clear();
    // How files are taken is settled when the run starts.
    const std::optional<Encoding> forced = choice_->forced();
    progress_->set(kTotalMaximum, files_->entryCount());
    const int fileMaximum = finds_->entryCount();
    progress_->set(kFileMaximum, fileMaximum);

    const ReplaceCheckpoint checkpoint = [this] { return worker_.checkpoint(); };
    // The pairs are read when each file starts: a pair added during a run reaches the
    // files after it. An unchanged list keeps its converted forms and plans. The mode is
    // the one the run started with.
    std::shared_ptr<const PairTable> pairs = std::move(startPairs_);
    const MatchMode mode = pairs->mode();
    auto pairsNow = [this, &pairs, mode] {
        std::vector<Pair> snapshot = listedPairs(*finds_, *replacements_);
        if (pairs->pairs() != snapshot) {
            pairs = std::make_shared<PairTable>(std::move(snapshot), kPairTextEncoding, mode);
        }
        return pairs;
    };
    const auto beforePair = [this](int counter, int) {
        progress_->set(kFilePosition, counter);
        progress_->set(kFileCaption, counter);
    };
    // The list is taken entry by entry, as it stands when each one's turn comes: entries
    // the window deletes or adds meanwhile never make the run skip or repeat another.
    ListRunSource source(*files_, worker_, undone_, [this](const ListWalk::Step& step, int taken) {
        // The bar counts the files taken and those still in the list after them.
        progress_->set(kTotalMaximum, taken + step.ahead);
        progress_->set(kTotalPosition, taken);
        progress_->set(kTotalCaption, taken);
        progress_->set(kFilePosition, 0);
    });
    // Outputs are made durable in the background while the next files are replaced; a
    // file is counted and reported once its output is in place, in list order.
    WriteBehind behind;
    struct Unsettled {
        std::string inputPath;
        std::string outputKey;  // pathKey of the output, while its commit goes on
        FileReplaceResult result;
    };
    std::deque<Unsettled> unsettled;
    auto settle = [&](bool wait) {
        while (!unsettled.empty()) {
            Unsettled& first = unsettled.front();
            std::shared_future<WriteResult>& pending = first.result.pendingWrite;
            if (pending.valid()) {
                if (!wait &&
                    pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                    return;
                }
                if (const WriteResult written = pending.get(); !written.ok) {
                    first.result.fail(
                        FileProblem::cannotWrite(first.result.outputPath, written.error));
                }
            }
            const std::size_t failuresBefore = failures_.size();
            recordProblems(first.inputPath, first.result);
            recordFile(first.inputPath, &first.result, failuresBefore);
            unsettled.pop_front();
        }
    };
    // An input that is the output of an earlier file is read once that output is in place.
    auto waitForOutput = [&](const std::string& inputPath) {
        if (unsettled.empty()) {
            return;
        }
        const std::string key = pathKey(inputPath);
        for (const Unsettled& file : unsettled) {
            if (file.outputKey == key) {
                settle(true);
                return;
            }
        }
    };
    auto replace = [&](const std::string& inputPath, const std::string& outputPath) {
        waitForOutput(inputPath);
        const std::shared_ptr<const PairTable> table = pairsNow();
        if (const auto& problem = table->problem()) {
            // The list changed during the run into one that cannot run: the file fails,
            // and so does every later one until the list is right again.
            FileReplaceResult failed;
            FileProblem why =
                FileProblem::of(FileProblem::Kind::ListCannotRun, inputPath, problem->message);
            why.pair = problem->pair;
            failed.fail(std::move(why));
            return failed;
        }
        FileReplaceResult result = replaceFile(
            inputPath, [&outputPath] { return outputPath; }, *table, checkpoint, beforePair,
            &workText_, forced, dryRun_, &behind);
        // Pairs applied in one pass report only the first of them: a file that went
        // through every pair shows every pair begun.
        if (result.outcome == FileReplaceResult::Outcome::Written ||
            result.outcome == FileReplaceResult::Outcome::DryRun ||
            result.outcome == FileReplaceResult::Outcome::WriteFailed) {
            beforePair(table->count(), table->count());
        }
        return result;
    };
    auto record = [&](const std::string& inputPath, const FileReplaceResult& result) {
        // Files that were taken count by their encoding.
        using Kind = FileProblem::Kind;
        const std::optional<FileProblem>& problem = result.problem;
        const bool untaken =
            problem && (problem->notTaken() || problem->kind == Kind::WouldReplace ||
                        problem->kind == Kind::ListCannotRun);
        if (!untaken) {
            ++filesByEncoding_[static_cast<std::size_t>(result.encoding)];
        }
        std::string outputKey =
            result.pendingWrite.valid() ? pathKey(result.outputPath) : std::string();
        unsettled.push_back({inputPath, std::move(outputKey), result});
        settle(false);
    };
    const bool whole = driveFiles(source, writingTo(source, outputBeside, replace), record);
    const bool stopped = !whole;
    settle(true);  // a stop too: the files that were done get their outputs
    std::vector<ListWalk::Entry> rest = source.finish();
    if (stopped) {
        // Not done: the file in progress (unless the stop came between files) and every
        // entry still ahead in the list.
        if (!source.stopped() && source.current()) {
            rest.insert(rest.begin(), *source.current());
        }
        notDone_ = static_cast<int>(rest.size());
        stoppedLines_ = UndoneEntries::stoppedLines(rest);
    }
    queue_->post([this, stopped] { finishOnWindowThread(stopped); });
}

void ReplaceJob::recordProblems(const std::string& inputPath, const FileReplaceResult& result) {
    if (result.outcome == FileReplaceResult::Outcome::Stopped) {
        return;  // 终止 names the files it left
    }
    // In the words the command line uses too.
    for (const ProblemLine& problem : fileProblems(inputPath, result, dryRun_)) {
        failures_.push_back({problem.path, utf8(problem.reason)});
    }
}

void ReplaceJob::recordFile(const std::string& inputPath, const FileReplaceResult* result,
                            std::size_t failuresBefore) {
    ++filesDone_;
    QString line = pathToQString(inputPath) + QStringLiteral("：");
    if (failures_.size() > failuresBefore) {
        QStringList reasons;
        for (std::size_t k = failuresBefore; k < failures_.size(); ++k) {
            reasons << failures_[k].reason;
        }
        line += reasons.join(QStringLiteral("；"));
    } else if (result != nullptr && result->replacements > 0) {
        line += QStringLiteral("替换 %1 处").arg(result->replacements);
    } else {
        line += QStringLiteral("没有变化");
    }
    if (result != nullptr) {
        // Said, though the file went through: written as GB18030, finds it cannot hold.
        for (const std::string& notice : fileNotices(*result)) {
            line += QStringLiteral("；") + utf8(notice);
        }
    }
    if (result != nullptr && result->readOk &&
        (result->outcome == FileReplaceResult::Outcome::Written ||
         result->outcome == FileReplaceResult::Outcome::DryRun)) {
        replacementsInAll_ += result->replacements;
        unchangedFiles_ += result->replacements == 0 ? 1 : 0;
    }
    details_ << line;
}

QString ReplaceJob::completionMessage(bool stopped) const {
    QString text;
    if (stopped) {
        text = QStringLiteral("已终止：完成 %1 个，未处理 %2 个").arg(filesDone_).arg(notDone_);
    } else {
        text = dryRun_ ? QStringLiteral("试运行完成") : QStringLiteral("完成");
        text += QStringLiteral("\n共 %1 个文件，替换 %2 处，%3 个文件没有变化")
                    .arg(filesDone_)
                    .arg(replacementsInAll_)
                    .arg(unchangedFiles_);
    }
    // Files of more than one encoding: say how many were taken as each.
    QStringList taken;
    for (const Encoding encoding : {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8}) {
        if (const int count = filesByEncoding_[static_cast<std::size_t>(encoding)]; count > 0) {
            taken << QStringLiteral("%1 %2 个").arg(utf8(encodingLabel(encoding))).arg(count);
        }
    }
    if (taken.size() > 1) {
        text += QStringLiteral("\n\n文件的编码：") + taken.join(QStringLiteral("，"));
    }
    if (!failures_.empty()) {
        text += QStringLiteral("\n\n有 %1 个文件没有处理好：").arg(failures_.size());
        int listed = 0;
        for (const Failure& failure : failures_) {
            if (listed++ == kListedFailures) {
                text += QStringLiteral("\n……");
                break;
            }
            text += QStringLiteral("\n%1：%2").arg(pathToQString(failure.path), failure.reason);
        }
    }
    // Every listed file that was not done is named: those deleted before their turn here,
    // and after a stop those left in the list (in the details).
    const QStringList left = undone_.leftLines();
    if (!left.isEmpty()) {
        text += QStringLiteral("\n\n有 %1 个文件没有处理：\n").arg(left.size()) +
                firstLines(left, kListedFailures).join(QLatin1Char('\n'));
    }
    return text;
}

QString ReplaceJob::completionDetails() const {
    QStringList lines = details_;
    lines << stoppedLines_ << undone_.leftLines();
    return lines.join(QLatin1Char('\n'));
}

void ReplaceJob::finishOnWindowThread(bool stopped) {
    worker_.join();
    progress_->finish();
    if (!stopped || stopAsked_) {
        dialogs().messageWithDetails(completionMessage(stopped), completionDetails());
    }
    startButton_->setEnabled(true);
    emit finished();
}

}  // namespace vorlane
