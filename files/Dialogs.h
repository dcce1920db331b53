#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Every modal box the program shows goes through this interface: the window installs
// the real boxes, tests install a scripted stand-in that answers from a queue.
namespace vorlane {

enum class FileDialogKind { Open, Save };
enum class QuestionAnswer { Yes, No, Failed };

// One row of exclusive choices in a choice dialog: a caption, the items, the one chosen
// when the dialog opens.
struct ChoiceGroup {
    QString caption;
    QStringList items;
    int chosen = 0;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A message with an OK button and no title.
    virtual void message(const QString& text) = 0;
    // The same with a longer text behind a "显示详细信息" button.
    virtual void messageWithDetails(const QString& text, const QString& details) = 0;
    // A Yes/No question with a title and no icon.
    virtual QuestionAnswer question(const QString& title, const QString& text) = 0;
    // The one file dialog: `filter` is "description|pattern". Returns the chosen path as
    // the file system's bytes, or an empty string when cancelled.
    virtual std::string askFilePath(FileDialogKind kind, const QString& filter) = 0;
    // A folder browser showing `prompt`; the chosen folder's path bytes, or empty.
    virtual std::string browseForFolder(const QString& prompt) = 0;
    // A text input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& prompt, const QString& title,
                                             const QString& initial) = 0;
    // A small dialog of a few groups of exclusive choices with 确定 and 取消: the chosen
    // item of each group, in order, or nullopt when cancelled. Unless an implementation
    // shows one, it answers like a cancel.
    virtual std::optional<std::vector<int>> choose(const QString& title,
                                                   const std::vector<ChoiceGroup>& groups) {
        (void)title;
        (void)groups;
        return std::nullopt;
    }
    // A question with 确定 (Yes) and 取消 (No), a title, and a longer text behind a
    // "显示详细信息" button. Unless an implementation shows one, it answers like a cancel.
    virtual QuestionAnswer confirmWithDetails(const QString& title, const QString& text,
                                              const QString& details) {
        (void)title;
        (void)text;
        (void)details;
        return QuestionAnswer::Failed;
    }
};

// How a file dialog shows a "description|pattern" filter: "description (pattern)", the
// toolkit's form, from which it also takes the pattern. A description that ends in a
// pattern of its own in parentheses ("Txt文本 本件(*.Txt)") loses that ending, so the type
// is named once and the pattern shown is the one that filters: "Txt文本 本件 (*.txt)".
QString shownFileFilter(const QString& filter);

// The installed implementation; installing replaces the previous one.
Dialogs& dialogs();
void installDialogs(std::unique_ptr<Dialogs> implementation);

}  // namespace vorlane
