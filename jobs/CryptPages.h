#pragma once

#include <QObject>

#include <string_view>

#include "text/Text.h"

class QRadioButton;

namespace vorlane {

class EncodingChoice;
class TextBox;
class ListBox;
class ProgressBar;

// The encrypt and decrypt pages: scramble or unscramble the edit box's text into a fixed
// file in the run directory (single mode), or every listed file into its path +
// ".bak.txt" (multi mode), under the fixed pass phrase for user texts.
class CryptPages : public QObject {
    Q_OBJECT
  public:
    explicit CryptPages(QWidget* window);

    void runEncryptJob();
    void runDecryptJob();
    void loadTextToEncrypt();
    void loadTextToDecrypt();
    void clearTextToEncrypt();
    void clearTextToDecrypt();
    void showAbout();

  private:
    // One of the two mirror-image pages.
    struct Page {
        QWidget* frame;  // the page, whose controls are locked during a multi-mode run
        QRadioButton* single;
        QRadioButton* multi;
        TextBox* text;
        ListBox* list;
        ProgressBar* bar;
        const char* outputName;    // "加密.txt" or "解密.txt"
        const char* doneMessage;   // multi mode
        const char* savedMessage;  // single mode, followed by the output path
        const char* pickMessage;   // cancelled file choice
    };
    using Transform = Text (*)(std::string_view);

    void run(const Page& page, Transform transform);
    void runMulti(const Page& page, Transform transform);
    void runSingle(const Page& page, Transform transform);
    void load(const Page& page);

    Page encrypt_;
    Page decrypt_;
    EncodingChoice* choice_;
};

}  // namespace vorlane
