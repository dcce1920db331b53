#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <string>

#include "WorkerControl.h"
#include "files/FolderScan.h"

namespace vorlane {

class ListBox;
class ProgressRelay;
class WindowQueue;

// The scan behind every 批量选择/多个选择 button: asks for a folder, scans it on a worker
// thread as the 文件 menu says, shows in the window's title how many files it has found so
// far, and fills the list in one insertion when the scan is done. One scan at a time.
class FolderScanJob : public QObject {
    Q_OBJECT
  public:
    explicit FolderScanJob(QWidget* window);
    ~FolderScanJob() override;

    // The click of a 批量选择/多个选择 button. The list is emptied once a folder has been
    // chosen; a click while a scan runs offers to stop that scan instead.
    void fillListFromFolder(ListBox* list);

    bool running() const { return worker_.running(); }
    // Stops a running scan and waits for it until `deadline`; false when it did not end.
    bool shutdownBy(std::chrono::steady_clock::time_point deadline) {
        return worker_.stopAndJoinBy(deadline);
    }

  signals:
    // Window thread: the scan ended and the list holds what it found (nothing when it was
    // stopped).
    void finished();

  private:
    void scanWorker(const std::string& folder, const FolderScanSettings& settings);
    void finishOnWindowThread();
    void showCount(int found);

    QWidget* window_;
    QString title_;  // the window's own title, shown again when the scan ends
    QPointer<ListBox> target_;
    WindowQueue* queue_;  // the worker's calls to the window thread
    enum ProgressSlot { kFound };
    ProgressRelay* progress_;  // the count found so far
    FolderScanResult result_;  // the worker's until it has posted its end
    WorkerControl worker_;
};

}  // namespace vorlane
