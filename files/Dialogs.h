#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

// Every modal box the program shows goes through this interface: the window installs
// the real boxes, tests install a scripted stand-in that answers from a queue.
namespace vorlane {

enum class FileDialogKind { Open, Save };
enum class QuestionAnswer { Yes, No, Failed };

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
};

// The installed implementation; installing replaces the previous one.
Dialogs& dialogs();
void installDialogs(std::unique_ptr<Dialogs> implementation);

}  // namespace vorlane
