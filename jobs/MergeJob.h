#pragma once

#include <QObject>

#include <QStringList>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ListRun.h"
#include "WorkerControl.h"
#include "text/FileRead.h"
#include "text/Text.h"

class QPushButton;

namespace vorlane {

class EntryListModel;
class ProgressRelay;
class WindowQueue;
class ProgressBar;

// The merge page: the listed files' contents back to back into one text on a worker
// thread, paused and continued between files, saved under a chosen name.
class MergeJob : public QObject {
    Q_OBJECT
  public:
    explicit MergeJob(QWidget* window);
    ~MergeJob() override;

    void startMergeJob();
    void togglePauseMergeJob();
    void saveMergedText();

    bool running() const { return worker_.running(); }
    void shutdown();
    // Stops a running worker and waits for it until `deadline`; false when it did not end.
    bool shutdownBy(std::chrono::steady_clock::time_point deadline) {
        return worker_.stopAndJoinBy(deadline);
    }
    // The merged text so far: the text before or after a whole file, never part of one.
    Text mergedText() const;
    void releaseMergedText();

  signals:
    void finished();

  private:
    void mergeJobWorker();
    // Worker side: remembers how the file's bytes show it is encoded.
    void noteEncoding(const Text& path, const Text& input);
    void finishOnWindowThread();

    EntryListModel* files_;
    ProgressBar* bar_;
    QPushButton* startButton_;
    QPushButton* pauseButton_;

    WindowQueue* queue_;  // the worker's calls to the window thread
    enum ProgressSlot { kMaximum, kPosition };
    ProgressRelay* progress_;  // the bar, as the worker reports it
    WorkerControl worker_;
    mutable std::mutex mergedMutex_;
    std::string merged_;  // grows in place: linear in the total size
    // What merged_ holds (under mergedMutex_): nothing merged yet, the part merged so far
    // of a run going on, the whole result, or nothing because a part could not be read.
    enum class Result { None, Merging, Merged, Failed };
    Result result_ = Result::None;
    UndoneEntries undone_;  // entries deleted before their turn
    QStringList unreadable_;
    // The listed files by the encoding their bytes show ("GBK", "UTF-8", …), in order.
    std::vector<std::pair<QString, QStringList>> encodings_;
    std::size_t droppedMarks_ = 0;  // files after the first whose byte-order mark was dropped
};

}  // namespace vorlane
