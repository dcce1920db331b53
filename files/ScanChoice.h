#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "FolderScan.h"

namespace vorlane {

// What the window's 文件 menu says about the folders every 批量选择/多个选择 scans:
// whether sub-folders are entered (包括子文件夹) and which files are taken (文件筛选…).
// It lasts while the window is open; nothing is stored. Window thread only: a scan takes
// its settings when it starts, and a change meets the next scan.
class ScanChoice : public QObject {
    Q_OBJECT
  public:
    explicit ScanChoice(QObject* parent = nullptr);

    bool includesSubfolders() const { return subfolders_; }
    void setIncludesSubfolders(bool on);
    // The masks as they were typed, trimmed; empty when there are none.
    QString maskText() const { return maskText_; }
    void setMaskText(const QString& text);

    FolderScanSettings settings() const;

    // The click of 文件筛选…: an input box holding the masks; cancelling keeps them.
    void askForMasks();

  signals:
    void changed();

  private:
    bool subfolders_ = false;
    QString maskText_;
};

// The masks of one typed line, as file-system bytes: separated by spaces and semicolons
// (half- or full-width). A backslash keeps the character after it inside the mask and
// stays in front of it, where the mask syntax reads it as that character itself: `a\ b`
// is one mask for the name "a b".
std::vector<std::string> splitMasks(const QString& text);

// The window's choice, found from any of its widgets.
ScanChoice* scanChoiceOf(const QObject* window);

}  // namespace vorlane
