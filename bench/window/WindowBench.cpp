// Measures the real window under the offscreen platform, with scripted dialogs:
//  - the longest gap between two deliveries of a 1 ms timer while the batch replace
//    works through a 10 MB GBK file (the window must stay responsive: goal < 50 ms);
//  - the split page's "取非汉字" on a 10 MB source (goal: about a second);
//  - the encrypt page's multi-file mode over 100 files of 1 MB (MB/s);
//  - 5,000 small files x 10 pairs, and 58 files x 2,000 pairs: the window's run against
//    vorlane-cli's on the same files, in turn, medians of five (goal <= 1.1), the longest gap
//    between window events (goal < 50 ms), and how long 终止 takes to hold (goal < 100 ms);
//  - a folder scan of 5,000 entries into a list.
// Usage: QT_QPA_PLATFORM=offscreen build/bench_window [corpus-folder]
// (make_corpus.py writes the files when no folder is given.)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/WindowLayout.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/FolderScan.h"
#include "files/ListBox.h"
#include "files/TextBox.h"
#include "jobs/CryptPages.h"
#include "jobs/FolderScanJob.h"
#include "jobs/ReplaceJob.h"
#include "text/AtomicWrite.h"

using namespace vorlane;

namespace {

class QuietDialogs final : public Dialogs {
  public:
    std::string nextPath;
    std::string nextFolder;
    void message(const QString&) override {}
    void messageWithDetails(const QString&, const QString&) override {}
    QuestionAnswer question(const QString&, const QString&) override { return QuestionAnswer::Yes; }
    std::string askFilePath(FileDialogKind, const QString&) override { return nextPath; }
    std::string browseForFolder(const QString&) override { return nextFolder; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

void click(QWidget* window, const char* name) {
    control<QAbstractButton>(window, name)->click();
}

// The longest gap between two deliveries of a 1 ms timer while `work` runs the event loop.
class GapProbe {
  public:
    GapProbe() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        sinceLast_.start();
        timer_.start();
    }
    qint64 longest() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

double secondsOf(const std::string& command) {
    QElapsedTimer timer;
    timer.start();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %.200s...\n", command.c_str());
    }
    return timer.elapsed() / 1000.0;
}

// A batch replace in the window over `files` with `pairs` (GBK), against vorlane-cli on the
// same files and a pairs file; then the same run stopped with 终止 after 300 ms.
void windowAgainstCommandLine(MainWindow& window, const char* name,
                              const std::vector<std::string>& files,
                              const std::vector<std::pair<std::string, std::string>>& pairs,
                              const std::string& pairsFile) {
    ListBox* list = control<ListBox>(&window, "列表框1");
    list->clearEntries();
    std::vector<Text> entries;
    for (const std::string& file : files) {
        entries.emplace_back(file);
    }
    list->addEntries(entries);
    control<ListBox>(&window, "列表框2")->clearEntries();
    control<ListBox>(&window, "列表框6")->clearEntries();
    std::vector<Text> finds;
    std::vector<Text> replacements;
    std::string tsv;
    for (const auto& [find, replacement] : pairs) {
        finds.emplace_back(find);
        replacements.emplace_back(replacement);
        tsv += find + "\t" + replacement + "\n";
    }
    control<ListBox>(&window, "列表框6")->addEntries(replacements);
    control<ListBox>(&window, "列表框2")->addEntries(finds);
    writeFileBytes(pairsFile, tsv);

    ReplaceJob* job = window.findChild<ReplaceJob*>();
    QEventLoop untilDone;
    QObject::connect(job, &ReplaceJob::finished, &untilDone, &QEventLoop::quit);
    // From the files' folder, by name: 5,000 full paths would pass the length a single
    // shell argument may have.
    const std::string folder = files.front().substr(0, files.front().rfind('/'));
    std::string command =
        "cd '" + folder + "' && '" + VORLANE_CLI + "' replace --pairs '" + pairsFile + "'";
    for (const std::string& file : files) {
        command += " '" + file.substr(folder.size() + 1) + "'";
    }
    // Window and command line in turn, five times each, and the medians: one run of each
    // says more about the machine's other work than about either.
    std::vector<double> windowRuns;
    std::vector<double> cliRuns;
    qint64 gap = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer runTime;
        GapProbe probe;
        runTime.start();
        click(&window, "按钮1");
        untilDone.exec();
        windowRuns.push_back(runTime.elapsed() / 1000.0);
        gap = std::max(gap, probe.longest());
        cliRuns.push_back(secondsOf(command));
    }
    auto median = [](std::vector<double> runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    const double windowSeconds = median(windowRuns);
    const double cliSeconds = median(cliRuns);

    // 终止 after 300 ms.
    qint64 stopLatency = -1;
    {
        QElapsedTimer sinceStop;
        QTimer::singleShot(300, [&] {
            sinceStop.start();
            click(&window, "按钮2");
        });
        click(&window, "按钮1");
        untilDone.exec();
        stopLatency = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    }
    std::printf(
        "%s: window %.3f s, vorlane-cli %.3f s (medians of 5, in turn), window / cli %.2f (goal <= "
        "1.1); longest gap "
        "%lld ms (goal < 50); 终止 held after %lld ms (goal < 100; -1: the run ended first)\n",
        name, windowSeconds, cliSeconds, windowSeconds / cliSeconds, static_cast<long long>(gap),
        static_cast<long long>(stopLatency));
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
    {
        // The result goes on screen in pieces between events: until the last one is in,
        // the longest stretch the window does not answer.
        GapProbe splitProbe;
        click(&window, "按钮11");
        const double clicked = splitTime.elapsed() / 1000.0;
        auto* result = control<TextBox>(&window, "编辑框7");
        while (result->loading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        std::printf(
            "split 取非汉字, 10 MB: click %.3f s, all on screen %.3f s, longest gap %lld ms "
            "(goal < 200 ms; kept %zu bytes)\n",
            clicked, splitTime.elapsed() / 1000.0, static_cast<long long>(splitProbe.longest()),
            result->encodedText().size());
    }

    // 3. Encrypting 100 files of 1 MB in multi mode.
    ListBox* list = control<ListBox>(&window, "列表框4");
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/mb/f%04d.txt", i);
        list->addEntry(Text(corpus + name));
    }
    control<QRadioButton>(&window, "单选框5")->click();
    QEventLoop cryptDone;
    QObject::connect(window.findChild<CryptPages*>(), &CryptPages::finished, &cryptDone,
                     &QEventLoop::quit);
    QElapsedTimer cryptTime;
    cryptTime.start();
    click(&window, "按钮18");
    cryptDone.exec();
    const double seconds = cryptTime.elapsed() / 1000.0;
    std::printf("encrypt 100 x 1 MB (multi mode): %.3f s, %.1f MB/s of plain text\n", seconds,
                100.0 / seconds);
    // 4. Many files, many pairs: the window against the command line.
    if (argc <= 1 && (std::system(("python3 '" + std::string(VORLANE_SOURCE_DIR) +
                                   "/bench/make_corpus.py' '" + corpus + "/small' 5000 3000 7")
                                      .c_str()) != 0 ||
                      std::system(("python3 '" + std::string(VORLANE_SOURCE_DIR) +
                                   "/bench/make_corpus.py' '" + corpus + "/chapters' 58 160000 8")
                                      .c_str()) != 0)) {
        std::fprintf(stderr, "could not write the corpus\n");
        return 1;
    }
    auto numbered = [&](const char* folder, int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/f%04d.txt", i);
            files.push_back(corpus + folder + name);
        }
        return files;
    };
    // Ten word pairs, and a table of 2,000 characters (level-1 GBK ideographs, each to
    // the next row's character at the same place).
    std::vector<std::pair<std::string, std::string>> words;
    const char* wordPairs[][2] = {{"\xB5\xC4", "\xB5\xD8"}, {"\xC1\xCB", "\xD7\xD3"},
                                  {"\xCA\xC7", "\xCE\xAA"}, {"\xD2\xBB", "\xB6\xFE"},
                                  {"\xB2\xBB", "\xC3\xBB"}, {"\xD4\xDA", "\xD3\xDA"},
                                  {"\xC8\xCB", "\xC8\xEB"}, {"\xD3\xD0", "\xCE\xDE"},
                                  {"\xCB\xFB", "\xCB\xFD"}, {"\xD5\xE2", "\xC4\xC7"}};
    for (const auto& pair : wordPairs) {
        words.emplace_back(pair[0], pair[1]);
    }
    std::vector<std::pair<std::string, std::string>> table;
    for (int lead = 0xB0; lead < 0xD7 && table.size() < 2000; lead += 2) {
        for (int trail = 0xA1; trail < 0xFF && table.size() < 2000; ++trail) {
            table.emplace_back(std::string{static_cast<char>(lead), static_cast<char>(trail)},
                               std::string{static_cast<char>(lead + 1), static_cast<char>(trail)});
        }
    }
    windowAgainstCommandLine(window, "5,000 files x 10 pairs", numbered("/small", 5000), words,
                             corpus + "/words.tsv");
    windowAgainstCommandLine(window, "58 files x 2,000 pairs", numbered("/chapters", 58), table,
                             corpus + "/table.tsv");

    // 5. A folder scan of 5,000 entries.
    dialogs->nextFolder = corpus + "/small";
    {
        GapProbe probe;
        QElapsedTimer scanTime;
        scanTime.start();
        // The scan runs on its own thread: the list is filled when it ends.
        QEventLoop ended;
        QObject::connect(window.findChild<FolderScanJob*>(QStringLiteral("文件夹扫描")),
                         &FolderScanJob::finished, &ended, &QEventLoop::quit);
        click(&window, "按钮4");
        ended.exec();
        std::printf("folder scan, %d entries: %.3f s, longest gap %lld ms\n",
                    control<ListBox>(&window, "列表框1")->entryCount(), scanTime.elapsed() / 1000.0,
                    static_cast<long long>(probe.longest()));
    }
    window.exitCleanup();
    return 0;
}
