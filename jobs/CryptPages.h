#pragma once

#include <QObject>
#include <QStringList>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "ListRun.h"
#include "WorkerControl.h"
#include "text/Text.h"

class QRadioButton;

namespace vorlane {

class EncodingChoice;
class TextBox;
class ListBox;
class ProgressBar;
class ProgressRelay;
class WindowQueue;

// Where single-mode results go: the run directory unless this user may not write there
// (the portable layout), otherwise the user's data folder ($XDG_DATA_HOME/Vorlane, else
// ~/.local/share/Vorlane, made private to the user when missing), which is what an
// installed copy uses.
struct SingleModeFolder {
    std::string path;
    bool runDirectory = true;
    int error = 0;  // the data folder could not be made
};
SingleModeFolder singleModeFolder();

namespace detail {
// Tests: the run directory counts as one this user cannot write (a test run as root can
// write anywhere that is not mounted read-only).
void treatRunDirectoryAsReadOnly(bool readOnly);
}  // namespace detail

// The encrypt and decrypt pages: scramble or unscramble the edit box's text into a fixed
// file in the run directory (single mode), or every listed file into its path +
// ".bak.txt" on a worker thread (multi mode), under the fixed pass phrase for user texts.
class CryptPages : public QObject {
    Q_OBJECT
  public:
    explicit CryptPages(QWidget* window);
    ~CryptPages() override;

    void runEncryptJob();
    void runDecryptJob();
    void loadTextToEncrypt();
    void loadTextToDecrypt();
    void clearTextToEncrypt();
    void clearTextToDecrypt();
    void showAbout();

    // A multi-mode run of either page is going on.
    bool running() const;
    // Stops the runs of both pages and waits for them until `deadline`; false when one
    // did not end (it is inside a file operation that never returns).
    bool shutdownBy(std::chrono::steady_clock::time_point deadline);

    // What a transformation made of one text.
    struct Outcome {
        Text text;
        bool mismatch = false;      // another pass phrase: the text is empty
        bool notScrambled = false;  // no text this program scrambled: nothing to write
    };
    using Transform = Outcome (*)(std::string_view);

  signals:
    // A multi-mode run has ended and its message has been closed.
    void finished();

  private:
    // One of the two mirror-image pages, with its multi-mode run.
    struct Page {
        // Locked during a multi-mode run: the single-mode frame, the mode buttons' frame
        // and 开始. The list and its buttons stay free, as on the other pages.
        std::array<QWidget*, 3> locked;
        QRadioButton* single;
        QRadioButton* multi;
        TextBox* text;
        ListBox* list;
        ProgressBar* bar;
        const char* outputName;    // "加密.txt" or "解密.txt"
        const char* doneMessage;   // multi mode
        const char* savedMessage;  // single mode, followed by the output path
        const char* pickMessage;   // cancelled file choice
        Transform transform;
        // Worker side until the worker has been joined.
        QStringList problems{};
        UndoneEntries undone{};  // entries deleted before their turn
        bool outOfMemory = false;
        ProgressRelay* progress = nullptr;  // the bar, as the worker reports it
        WorkerControl worker{};
    };

    void run(Page& page);
    void runMulti(Page& page);
    void runSingle(const Page& page);
    void multiWorker(Page& page);
    void lock(Page& page, bool locked);
    void finishMulti(Page& page);
    void load(const Page& page);

    Page encrypt_;
    Page decrypt_;
    EncodingChoice* choice_;
    WindowQueue* queue_;  // the workers' calls to the window thread
};

}  // namespace vorlane
