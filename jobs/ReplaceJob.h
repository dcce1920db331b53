#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ListRun.h"
#include "WorkerControl.h"
#include "text/Text.h"

class QLabel;
class QPushButton;

namespace vorlane {

class EncodingChoice;
class MatchChoice;
class PairTable;
class ProgressRelay;
class EntryListModel;
class WindowQueue;
class ProgressBar;
struct FileReplaceResult;

// The batch replace of the select page: the pair list applied as the 匹配方式 says (pair
// after pair in list order, or in one pass) to every listed file, each result written to
// the input path + ".bak.txt". One worker thread per run; the window thread only
// starts, pauses, continues and stops it and shows what it reports.
class ReplaceJob : public QObject {
    Q_OBJECT
  public:
    explicit ReplaceJob(QWidget* window);
    ~ReplaceJob() override;

    // `dryRun`: the whole run but the writing; its box starts with "试运行完成".
    void startReplaceJob(bool dryRun = false);
    void togglePauseReplaceJob();
    void stopReplaceJob();

    bool running() const { return worker_.running(); }
    // Stops a running worker and waits for it to end.
    void shutdown();
    // Stops a running worker and waits for it until `deadline`; false when it did not end.
    bool shutdownBy(std::chrono::steady_clock::time_point deadline) {
        return worker_.stopAndJoinBy(deadline);
    }
    // The text of the file processed last (the job's working text).
    const Text& workText() const { return workText_; }
    void releaseWorkText() { workText_ = Text(); }

  signals:
    // The run has ended (normally or stopped) and its thread has been joined.
    void finished();
    // A percentage label has just been given a new caption (for observers and tests).
    void progressShown(const QString& label, const QString& caption);

  private:
    struct Failure {
        std::string path;
        QString reason;
    };

    void replaceJobWorker();
    void finishOnWindowThread(bool stopped);
    // Window thread: shows what the worker last reported.
    void showProgress();
    void recordProblems(const std::string& inputPath, const FileReplaceResult& result);
    // Counts the file in the run's summary and gives it its line of the details.
    void recordFile(const std::string& inputPath, const FileReplaceResult* result,
                    std::size_t failuresBefore);
    // What 完成 says, or after a stop "已终止：完成 N 个，未处理 M 个"; and its details.
    QString completionMessage(bool stopped) const;
    QString completionDetails() const;

    EntryListModel* files_;
    EntryListModel* finds_;
    EntryListModel* replacements_;
    ProgressBar* totalBar_;
    ProgressBar* fileBar_;
    QLabel* totalLabel_;
    QLabel* fileLabel_;
    QPushButton* startButton_;
    QPushButton* pauseButton_;
    EncodingChoice* choice_;
    MatchChoice* match_;

    WindowQueue* queue_;  // the worker's calls to the window thread
    // The bars and the positions their labels show (-1: empty), as the worker reports them.
    enum ProgressSlot {
        kTotalMaximum,
        kTotalPosition,
        kTotalCaption,
        kFileMaximum,
        kFilePosition,
        kFileCaption,
    };
    ProgressRelay* progress_;
    WorkerControl worker_;

    // Job state, owned by the worker while it runs.
    Text workText_;
    std::vector<Failure> failures_;
    std::array<int, 3> filesByEncoding_{};  // files taken as gbk, gb18030, utf-8
    bool dryRun_ = false;                   // set before the worker starts
    bool stopAsked_ = false;                // 终止 was pressed (window thread)
    // The pairs as the run found them when it started, checked, in the run's mode.
    std::shared_ptr<const PairTable> startPairs_;
    // The summary: files gone through, replacements in all, files that no pair changed;
    // and one line of details a file.
    int filesDone_ = 0;
    std::uint64_t replacementsInAll_ = 0;
    int unchangedFiles_ = 0;
    QStringList details_;
    // The listed files the run did not do: deleted before their turn; after a stop, the
    // file in progress and those still ahead (how many, and their lines of the details).
    UndoneEntries undone_;
    int notDone_ = 0;
    QStringList stoppedLines_;
};

}  // namespace vorlane
