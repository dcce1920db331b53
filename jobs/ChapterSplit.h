#pragma once

#include <QObject>
#include <QString>

#include <string>

namespace vorlane {

class EncodingChoice;
struct ChapterPlan;

// 按章节分割… of the split page: a novel cut into one file a chapter by its heading
// lines, after its table of contents (with what looks wrong in it) has been shown and
// confirmed. The files go into a new folder beside the novel; merging them in name order
// gives the novel's bytes back.
class ChapterSplit : public QObject {
    Q_OBJECT
  public:
    explicit ChapterSplit(QWidget* window);

    void splitByChapters();

    // The table of contents as the dialog shows it: one row a chapter (number, line,
    // characters, title) and a line under it for each warning.
    static QString contentsTable(const ChapterPlan& plan);

  private:
    EncodingChoice* choice_;
};

}  // namespace vorlane
