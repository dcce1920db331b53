/*
 * Converts every entry of the list into one chosen encoding and line-end style on a worker thread,
 * each output written beside its input. startConvertJob asks for the target, fills options_ and
 * targetLabel_, primes the progress relay and starts the worker. convertJobWorker walks the list
 * through ListRunSource and driveFiles, converting each file with convertFile and tallying each
 * result in recordFile. The worker then posts finishOnWindowThread, which joins the thread and
 * shows the summary. Progress crosses threads only through the relay's slots, which showProgress
 * reads on the window thread.
 */
#include "ConvertJob.h"

#include "batch/ReplaceReport.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ListRun.h"
#include "ProgressRelay.h"
#include "WindowQueue.h"
#include "batch/FileProblem.h"
#include "batch/UnreadInputs.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/EntryListModel.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/QtText.h"

namespace vorlane {

namespace {

// Caps the failure lines and unprocessed entries listed in the summary; the rest appear only in
// the details.
constexpr int kListedFailures = 20;

struct Target {
    const char* caption;
    Encoding encoding;
    bool byteOrderMark;
};
// The dialog's first choice indexes this table directly, so its order is the order of the offered
// captions.
constexpr Target kTargets[] = {
    {"UTF-8（无 BOM）", Encoding::Utf8, false},
    {"UTF-8（带 BOM）", Encoding::Utf8, true},
    {"GBK", Encoding::Gbk, false},
    {"GB18030", Encoding::Gb18030, false},
};

struct LineEndChoice {
    const char* caption;
    LineEnds lineEnds;
};
// Keep is the one entry that adds nothing to targetLabel_.
constexpr LineEndChoice kLineEnds[] = {
    {"保持原样", LineEnds::Keep},
    {"CR LF（Windows）", LineEnds::CrLf},
    {"LF（Linux、macOS）", LineEnds::Lf},
};

}  // namespace

ConvertJob::ConvertJob(QWidget* window)
    : QObject(window),
      files_(control<ListBox>(window, "列表框1")->entries()),
      totalBar_(control<ProgressBar>(window, "进度条1")),
      totalLabel_(control<QLabel>(window, "标签9")),
      choice_(encodingChoiceOf(window)),
      queue_(new WindowQueue(this)),
      progress_(new ProgressRelay(this)) {
    setObjectName(QStringLiteral("转换编码"));
    // The relay's updates arrive here, so the bar and label are only touched on the window thread.
    connect(progress_, &ProgressRelay::updated, this, &ConvertJob::showProgress);
}

ConvertJob::~ConvertJob() {
    // The worker's lambda captures this, so it must have ended before any member goes.
    worker_.stopAndJoin();
}

void ConvertJob::startConvertJob() {
    // A second start while a run is going is ignored, not queued.
    if (running()) {
        return;
    }
    if (files_->entryCount() == 0) {
        dialogs().message(QStringLiteral("列表里没有文件，请先在“选择”页选择要转换的文件"));
        return;
    }
    ChoiceGroup targets{QStringLiteral("转换为"), {}, 0};
    for (const Target& target : kTargets) {
        targets.items << utf8(target.caption);
    }
    ChoiceGroup lineEnds{QStringLiteral("换行符"), {}, 0};
    for (const LineEndChoice& choice : kLineEnds) {
        lineEnds.items << utf8(choice.caption);
    }
    const std::optional<std::vector<int>> chosen =
        dialogs().choose(QStringLiteral("转换编码"), {targets, lineEnds});
    // A cancelled dialog or an unexpected number of answers starts nothing.
    if (!chosen || chosen->size() != 2) {
        return;
    }
    // Keeps a stray index inside its table: index 7 with four targets picks entry 3, and -1 picks
    // entry 0.
    const auto pick = [](int index, int count) { return std::clamp(index, 0, count - 1); };
    const Target& target = kTargets[pick((*chosen)[0], static_cast<int>(std::size(kTargets)))];
    const LineEndChoice& ends =
        kLineEnds[pick((*chosen)[1], static_cast<int>(std::size(kLineEnds)))];
    options_ = ConvertOptions{};
    options_.to = target.encoding;
    options_.byteOrderMark = target.byteOrderMark;
    options_.lineEnds = ends.lineEnds;
    // How files are taken is settled when the run starts, as for the batch replace.
    options_.from = choice_->forced();
    targetLabel_ = utf8(target.caption);
    if (ends.lineEnds != LineEnds::Keep) {
        targetLabel_ += QStringLiteral("，换行符 ") + utf8(ends.caption);
    }
    totalLabel_->clear();
    // Only a first guess; the worker replaces the maximum with taken plus ahead as the list
    // changes.
    progress_->set(kMaximum, files_->entryCount());
    progress_->set(kPosition, 0);
    progress_->start();
    worker_.start("vorlane-convert", [this] { convertJobWorker(); });
}

void ConvertJob::showProgress() {
    const int maximum = progress_->value(kMaximum);
    // A maximum of 0 or below forces the position to 0.
    const int position = std::clamp(progress_->value(kPosition), 0, std::max(maximum, 0));
    totalBar_->setMaximumValue(maximum);
    totalBar_->setPosition(position);
    // The product is taken in long long so position * 100 cannot overflow; 37 of 120 gives 3700 /
    // 120 = 30%. An empty label avoids dividing by zero.
    totalLabel_->setText(
        maximum <= 0 ? QString()
                     : QStringLiteral("%1%").arg(static_cast<long long>(position) * 100 / maximum));
}

void ConvertJob::convertJobWorker() {
    // Reset on the worker thread; the window thread reads them only after the join in
    // finishOnWindowThread.
    filesDone_ = 0;
    converted_ = 0;
    unchanged_ = 0;
    failures_.clear();
    details_.clear();
    undone_ = UndoneEntries();
    // Entry by entry, as the batch replace takes the same list.
    ListRunSource source(*files_, worker_, undone_, [this](const ListWalk::Step& step, int taken) {
        // The maximum follows the list as it changes: 5 taken with 12 still ahead shows 17.
        progress_->set(kMaximum, taken + step.ahead);
        progress_->set(kPosition, taken);
    });
    driveFiles(source,
               writingTo(source, outputBeside,
                         [this](const std::string& input, const std::string& output) {
                             return convertFile(input, output, options_);
                         }),
               [this](const std::string& input, const FileReplaceResult& result) {
                   recordFile(input, result);
               });
    source.finish();
    const bool stopped = source.stopped();
    // Dialogs and the finished signal must come from the window thread, so the end is posted
    // there.
    queue_->post([this, stopped] { finishOnWindowThread(stopped); });
}

void ConvertJob::recordFile(const std::string& inputPath, const FileReplaceResult& result) {
    using Outcome = FileReplaceResult::Outcome;
    ++filesDone_;
    const QString path = pathToQString(inputPath);
    const QString from = utf8(encodingLabel(result.encoding));
    switch (result.outcome) {
        case Outcome::Written:
            ++converted_;
            details_ << QStringLiteral("%1：已转换，%2 → %3，写到 %4")
                            .arg(path, from, targetLabel_, pathToQString(result.outputPath));
            return;
        case Outcome::Unchanged:
            ++unchanged_;
            details_ << QStringLiteral("%1：没有变化，已是 %2，没有写出").arg(path, targetLabel_);
            return;
        default: {
            // In the words the command line uses too.
            QStringList why;
            for (const ProblemLine& problem : fileProblems(inputPath, result)) {
                // A problem of the input itself is given bare; one about another path is prefixed
                // with that path.
                why << (problem.path == inputPath
                            ? utf8(problem.reason)
                            : pathToQString(problem.path) + QStringLiteral("：") +
                                  utf8(problem.reason));
            }
            // A failure with no listed problem still gets a generic reason, so every failure line
            // names why.
            failures_ << path + QStringLiteral("：") +
                             (why.isEmpty() ? QStringLiteral("没有转换")
                                            : why.join(QStringLiteral("；")));
            // The failure line also goes into the details, keeping one details line per file.
            details_ << failures_.back();
            return;
        }
    }
}

QString ConvertJob::completionMessage() const {
    QString text =
        QStringLiteral("转换完成：%1\n共 %2 个文件：转换 %3 个，没有变化 %4 个，没有转换 %5 个")
            .arg(targetLabel_)
            .arg(filesDone_)
            .arg(converted_)
            .arg(unchanged_)
            .arg(failures_.size());
    if (!failures_.isEmpty()) {
        text += QStringLiteral("\n\n没有转换的文件（没有写出结果）：");
        for (int i = 0; i < failures_.size(); ++i) {
            // With 25 failures, the first 20 are listed and then a pointer to the details.
            if (i == kListedFailures) {
                text += QStringLiteral("\n……（全部见详细信息）");
                break;
            }
            text += QLatin1Char('\n') + failures_[i];
        }
    }
    const QStringList left = undone_.leftLines();
    if (!left.isEmpty()) {
        text += QStringLiteral("\n\n有 %1 个文件没有处理：\n").arg(left.size()) +
                firstLines(left, kListedFailures).join(QLatin1Char('\n'));
    }
    return text;
}

void ConvertJob::finishOnWindowThread(bool stopped) {
    // Joining first makes the worker's counters and lists safe to read here.
    worker_.join();
    progress_->finish();
    // A stopped run shows no summary but still emits finished.
    if (!stopped) {
        dialogs().messageWithDetails(
            completionMessage(),
            (QStringList(details_) << undone_.leftLines()).join(QLatin1Char('\n')));
    }
    emit finished();
}

}  // namespace vorlane
