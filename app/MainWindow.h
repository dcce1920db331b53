#pragma once

#include <QHash>
#include <QMainWindow>

namespace vorlane {

class TabControl;
class FilePickers;
class PairEditor;
class CryptPages;
class MergeJob;
class ReplaceJob;
class ConvertJob;
class ChapterSplit;
class SplitPage;
class FolderScanJob;
class GreetingPage;

// The program's one window: menu, tab control with its eight pages, every control of
// the layout tables, and the wiring of each control event to its handler.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    TabControl* tabControl() const { return tabs_; }
    GreetingPage* greetingPage() const { return greeting_; }
    // Stops and joins every worker, then releases the program-wide texts. Runs once.
    void exitCleanup();

    static constexpr int kOuterWidth = 450;
    static constexpr int kOuterHeight = 274;
    static constexpr int kLeft = 50;
    static constexpr int kTop = 50;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void buildControls();
    void buildFileMenu();
    void buildEncodingMenu();
    void buildPairsMenu();
    void addChapterSplit();
    // One run writing beside the listed files at a time: the batch replace or a conversion.
    void startReplace(bool dryRun);
    void startConversion();
    void wireEvents();
    void onWindowCreated();
    void fitOuterSize();
    QWidget* widget(const char* name) const;

    TabControl* tabs_ = nullptr;
    QHash<QString, QWidget*> byName_;
    FilePickers* pickers_ = nullptr;
    PairEditor* pairs_ = nullptr;
    CryptPages* crypt_ = nullptr;
    MergeJob* merge_ = nullptr;
    ReplaceJob* replace_ = nullptr;
    ConvertJob* convert_ = nullptr;
    ChapterSplit* chapters_ = nullptr;
    SplitPage* split_ = nullptr;
    FolderScanJob* scan_ = nullptr;
    GreetingPage* greeting_ = nullptr;
    bool activatedOnce_ = false;
    bool framed_ = false;
    bool cleanedUp_ = false;
};

}  // namespace vorlane
