// Measures the real window under the offscreen platform, with scripted dialogs:
//  - the longest gap between two deliveries of a 1 ms timer while the batch replace
//    works through a 10 MB GBK file (the window must stay responsive: goal < 50 ms);
//  - the split page's "取非汉字" on a 10 MB source (goal: about a second);
//  - the encrypt page's multi-file mode over 100 files of 1 MB (MB/s).
// Usage: QT_QPA_PLATFORM=offscreen build/bench_window [corpus-folder]
// (make_corpus.py writes the files when no folder is given.)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/WindowLayout.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/ListBox.h"
#include "files/TextBox.h"
#include "jobs/ReplaceJob.h"
#include "text/FileIo.h"

using namespace vorlane;

namespace {

class QuietDialogs final : public Dialogs {
  public:
    std::string nextPath;
    void message(const QString&) override {}
    QuestionAnswer question(const QString&, const QString&) override { return QuestionAnswer::Yes; }
    std::string askFilePath(FileDialogKind, const QString&) override { return nextPath; }
    std::string browseForFolder(const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

void click(QWidget* window, const char* name) {
    control<QAbstractButton>(window, name)->click();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setFont(songtiFont(12, false));
    QTemporaryDir scratch;
    std::string corpus = argc > 1 ? argv[1] : scratch.path().toStdString();
    if (argc <= 1) {
        const std::string source = std::string(VORLANE_SOURCE_DIR) + "/bench/make_corpus.py";
        if (std::system(("python3 '" + source + "' '" + corpus + "/big' 1 10485760 5").c_str()) !=
                0 ||
            std::system(("python3 '" + source + "' '" + corpus + "/mb' 100 1048576 6").c_str()) !=
                0) {
            std::fprintf(stderr, "could not write the corpus\n");
            return 1;
        }
    }
    auto* dialogs = new QuietDialogs;
    installDialogs(std::unique_ptr<Dialogs>(dialogs));
    MainWindow window;
    window.show();

    // 1. Event gaps during a 10 MB batch replace.
    const std::string big = corpus + "/big/f0000.txt";
    control<ListBox>(&window, "列表框1")->addEntry(Text(big));
    const char* pairs[][2] = {{"\xB5\xC4", "\xB5\xD8"}, {"\xC1\xCB", "\xD7\xD3"}, {"ba", "ab"}};
    for (const auto& pair : pairs) {
        control<ListBox>(&window, "列表框2")->addEntry(Text(pair[0]));
        control<ListBox>(&window, "列表框6")->addEntry(Text(pair[1]));
    }
    ReplaceJob* job = window.findChild<ReplaceJob*>();
    QEventLoop untilDone;
    QObject::connect(job, &ReplaceJob::finished, &untilDone, &QEventLoop::quit);
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceLast.restart());
        ++ticks;
    });
    QElapsedTimer runTime;
    runTime.start();
    sinceLast.start();
    probe.start();
    click(&window, "按钮1");
    untilDone.exec();
    probe.stop();
    std::printf(
        "batch replace, 10 MB, 3 pairs: %.3f s; window events: %d timer ticks, "
        "longest gap %lld ms (goal < 50 ms)\n",
        runTime.elapsed() / 1000.0, ticks, static_cast<long long>(longestGap));

    // 2. The split page on a 10 MB source.
    dialogs->nextPath = big;
    click(&window, "按钮10");
    control<QRadioButton>(&window, "单选框2")->click();
    QElapsedTimer splitTime;
    splitTime.start();
    click(&window, "按钮11");
    QCoreApplication::processEvents();
    std::printf("split 取非汉字, 10 MB: %.3f s (kept %zu bytes)\n", splitTime.elapsed() / 1000.0,
                control<TextBox>(&window, "编辑框7")->encodedText().size());

    // 3. Encrypting 100 files of 1 MB in multi mode.
    ListBox* list = control<ListBox>(&window, "列表框4");
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/mb/f%04d.txt", i);
        list->addEntry(Text(corpus + name));
    }
    control<QRadioButton>(&window, "单选框5")->click();
    QElapsedTimer cryptTime;
    cryptTime.start();
    click(&window, "按钮18");
    const double seconds = cryptTime.elapsed() / 1000.0;
    std::printf("encrypt 100 x 1 MB (multi mode): %.3f s, %.1f MB/s of plain text\n", seconds,
                100.0 / seconds);
    window.exitCleanup();
    return 0;
}
