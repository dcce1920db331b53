#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

#include "ListRun.h"
#include "WorkerControl.h"
#include "batch/Convert.h"

class QLabel;

namespace vorlane {

class EncodingChoice;
class EntryListModel;
class ProgressBar;
class ProgressRelay;
class WindowQueue;

// 编码 → 转换编码…: the files of the select page's list converted into one encoding, each
// written beside its input as the batch replace writes its outputs, on a worker thread;
// nothing is lost or guessed (a file that cannot be converted whole gets no output).
class ConvertJob : public QObject {
    Q_OBJECT
  public:
    explicit ConvertJob(QWidget* window);
    ~ConvertJob() override;

    // Asks for the target and the line ends, then starts the run.
    void startConvertJob();

    bool running() const { return worker_.running(); }
    // Stops a running worker and waits for it until `deadline`; false when it did not end.
    bool shutdownBy(std::chrono::steady_clock::time_point deadline) {
        return worker_.stopAndJoinBy(deadline);
    }

  signals:
    // The run has ended (normally or stopped) and its thread has been joined.
    void finished();

  private:
    void convertJobWorker();
    // Counts the file and gives it its line of the details.
    void recordFile(const std::string& inputPath, const FileReplaceResult& result);
    QString completionMessage() const;
    void finishOnWindowThread(bool stopped);
    void showProgress();

    EntryListModel* files_;
    ProgressBar* totalBar_;
    QLabel* totalLabel_;
    EncodingChoice* choice_;
    WindowQueue* queue_;
    enum ProgressSlot { kMaximum, kPosition };
    ProgressRelay* progress_;
    WorkerControl worker_;

    // Set before the worker starts.
    ConvertOptions options_;
    QString targetLabel_;
    // The summary, owned by the worker while it runs.
    int filesDone_ = 0;
    int converted_ = 0;
    int unchanged_ = 0;
    QStringList failures_;  // "path：why", one a file that got no output
    QStringList details_;   // one line a file
    UndoneEntries undone_;  // entries deleted before their turn
};

}  // namespace vorlane
