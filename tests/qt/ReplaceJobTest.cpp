// The batch replace on a real worker thread over real files in a temporary folder.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ReadHold.h"
#include "WindowFixture.h"
#include "app/WindowLayout.h"
#include "files/ProgressBar.h"
#include "jobs/ReplaceJob.h"

using namespace vorlane;

namespace {

// A text big enough that applying a pair takes a visible while.
std::string bigText() {
    // At least 24u << 20 bytes of repeated CRLF lines, each starting with "ba", so a run's
    // progress can be seen and acted on before the file is done.
    std::string text;
    text.reserve(24 << 20);
    while (text.size() < (24u << 20)) {
        text += "ba\xD6\xD0\xCE\xC4xyz\r\n";
    }
    return text;
}

}  // namespace

class ReplaceJobTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    // Joins a name onto this test's temporary folder.
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

    static ReplaceJob* job(WindowFixture& w) { return w.window->findChild<ReplaceJob*>(); }
    // Appends raw bytes straight to the find list 列表框2 and the replacement list 列表框6. It goes
    // around the edit boxes and their checks, and the pair is never marked as a pattern.
    static void addPair(WindowFixture& w, const char* find, const char* replacement) {
        w.find<ListBox>("列表框2")->addEntry(Text(find));
        w.find<ListBox>("列表框6")->addEntry(Text(replacement));
    }
    // Adds full paths to the file list. A listed file need not exist.
    void listFiles(WindowFixture& w, std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
    }
    // Waits until the label shows the caption (a file or pair has begun).
    static bool waitForCaption(QSignalSpy& spy, const QString& label, const QString& caption) {
        // Walks the spy's rows from the first, waiting up to 20 s for each new emission. Rows are
        // never consumed, so a match recorded before the call still counts. The result is false
        // when no new row arrives in time.
        for (int seen = 0;; ++seen) {
            while (seen >= spy.count()) {
                if (!spy.wait(20000)) {
                    return false;
                }
            }
            if (spy.at(seen).at(0).toString() == label &&
                spy.at(seen).at(1).toString() == caption) {
                return true;
            }
        }
    }
    static bool runToEnd(WindowFixture& w) {
        // The spy is made before the click, so a run that ends quickly is not missed.
        QSignalSpy done(job(w), &ReplaceJob::finished);
        w.click("按钮1");
        return done.wait(60000);
    }

    // Deletes a row of 列表框1 as a double-click on it does.
    static void deleteRow(WindowFixture& w, int row) {
        auto* list = w.find<ListBox>("列表框1");
        list->setCurrentIndex(list->model()->index(row, 0));
        // Confirms the selection took before the signal deletes the selected row.
        QCOMPARE(list->selectedIndex(), row);
        emit list->doubleClickedList();
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    // 试运行 (in the 替换对 menu) goes through every file and writes nothing; its box and
    // a real run's carry the same summary, and the details give every file its line, in
    // list order: what was replaced, no change, or why it failed.
    void dryRunWritesNothingAndBothRunsReportEveryFile() {
        writeBytes(path("a.txt"), "\xB5\xC4\xB5\xC4 bbax");  // GBK 的的: 2, ba: 2
        writeBytes(path("b.txt"), "nothing");
        WindowFixture w;
        listFiles(w, {"a.txt", "b.txt", "gone.txt"});
        addPair(w, "\xB5\xC4", "\xB5\xD8");  // 的 → 地
        addPair(w, "ba", "ab");
        QAction* dryRun = w.window->findChild<QAction*>(QStringLiteral("试运行"));
        QVERIFY(dryRun != nullptr);
        QSignalSpy done(job(w), &ReplaceJob::finished);
        dryRun->trigger();
        QVERIFY(done.wait(60000));
        // Only the two inputs exist after the dry run: nothing was written, and the missing
        // gone.txt made no file.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));

        // a.txt gives 4: two 的, then "bbax" becomes "babx", where a new "ba" appears and becomes
        // "abbx". b.txt is the one file without change; gone.txt is the failure.
        const QString summary = QStringLiteral("共 3 个文件，替换 4 处，1 个文件没有变化");
        const QString failure = QString::fromStdString(path("gone.txt")) +
                                QStringLiteral("：无法读取（文件或文件夹不存在）");
        QCOMPARE(w.dialogs.messages().last(), QStringLiteral("试运行完成\n") + summary +
                                                  QStringLiteral("\n\n有 1 个文件没有处理好：\n") +
                                                  failure);
        const QStringList details{
            QString::fromStdString(path("a.txt")) + QStringLiteral("：替换 4 处"),
            QString::fromStdString(path("b.txt")) + QStringLiteral("：没有变化"),
            failure,
        };
        // The details join one line per file with newlines, in list order.
        QCOMPARE(w.dialogs.details.last(), details.join(QLatin1Char('\n')));

        QVERIFY(runToEnd(w));
        // The real run carries the same summary. Only the last detail line, the missing file's,
        // gains ，没有写出结果.
        QVERIFY(w.dialogs.messages().last().startsWith(QStringLiteral("完成\n") + summary));
        QCOMPARE(w.dialogs.details.last(),
                 details.join(QLatin1Char('\n')) + QStringLiteral("，没有写出结果"));
        QCOMPARE(readBytes(path("a.txt.bak.txt")), std::string("\xB5\xD8\xB5\xD8 abbx"));
    }

    void twoFilesThreePairsShowTheirStepsAndWriteBesideTheInputs() {
        writeBytes(path("a.txt"), "aabb ba");
        writeBytes(path("b.txt"), "bbac");
        WindowFixture w;
        listFiles(w, {"a.txt", "b.txt"});
        addPair(w, "ab", "b");
        addPair(w, "ba", "ab");
        addPair(w, "c", "\xD6\xD0");
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        QVERIFY(runToEnd(w));
        // Captions are shown coalesced, at most about 30 times a second: whatever was
        // shown came in order, and the last is the end of the run.
        QHash<QString, QStringList> byLabel;
        // Groups captions by label. 标签9 counts files (1/2 → 50%) and 标签10 counts pairs, truncated
        // to whole percents (2/3 → 66%).
        for (const QList<QVariant>& row : shown) {
            byLabel[row.at(0).toString()] << row.at(1).toString();
        }
        const QStringList files = {"50%", "100%"};
        const QStringList pairs = {"33%", "66%", "100%"};
        for (const auto& [label, steps] : {std::pair{"标签9", files}, std::pair{"标签10", pairs}}) {
            const QStringList seen = byLabel.value(label);
            // Coalescing may drop steps in between, so only the final 100% is required, and no
            // caption outside the expected steps may appear.
            QVERIFY2(!seen.isEmpty() && seen.last() == "100%", qPrintable(seen.join(' ')));
            for (const QString& caption : seen) {
                QVERIFY2(steps.contains(caption), qPrintable(caption));
            }
        }
        QCOMPARE(w.find<QLabel>("标签9")->text(), QStringLiteral("100%"));
        QCOMPARE(w.find<QLabel>("标签10")->text(), QStringLiteral("100%"));
        // 6 in all. In a.txt, "aabb ba" becomes "abb ba" and then "bb ba" under ab→b (2), then "bb
        // ab" (1). In b.txt, "bbac" becomes "babc" and then "abbc" (2), then c is replaced (1).
        QCOMPARE(w.dialogs.messages(),
                 QStringList{"完成\n共 2 个文件，替换 6 处，0 个文件没有变化"});
        // ab->b: "bb ba"; ba->ab cascades leftwards: "bb ab" (bba -> bab -> abb ...).
        QCOMPARE(readBytes(path("a.txt")), std::string("aabb ba"));
        QCOMPARE(readBytes(path("b.txt.bak.txt")), std::string("abb\xD6\xD0"));
        // The progress bar ends at 2, one step per file.
        QCOMPARE(w.find<ProgressBar>("进度条1")->position(), 2);
        QVERIFY(w.find<QPushButton>("按钮1")->isEnabled());
    }

    // The labels are four half-width characters wide: whatever they show must fit whole,
    // and a fraction never does ("33.3333%" wraps and is cut off).
    void percentLabelsShowWholePercentsThatFit_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<QStringList>("fileSteps");
        QTest::addColumn<QStringList>("pairSteps");
        // Percents are truncated, never rounded: 1/7 gives 14%, 6/7 gives 85%, 5/6 gives 83%.
        QTest::newRow("3 files, 7 pairs")
            << 3 << 7 << QStringList{"33%", "66%", "100%"}
            << QStringList{"14%", "28%", "42%", "57%", "71%", "85%", "100%"};
        QTest::newRow("6 files, 3 pairs")
            << 6 << 3 << QStringList{"16%", "33%", "50%", "66%", "83%", "100%"}
            << QStringList{"33%", "66%", "100%"};
        QTest::newRow("1 file, 1 pair") << 1 << 1 << QStringList{"100%"} << QStringList{"100%"};
    }
    void percentLabelsShowWholePercentsThatFit() {
        QFETCH(int, files);
        QFETCH(int, pairs);
        QFETCH(QStringList, fileSteps);
        QFETCH(QStringList, pairSteps);
        // The program's own font, as its entry sets it.
        const QFont before = QApplication::font();
        QApplication::setFont(songtiFont(12, false));
        // Restores the application font even when a check fails and returns early.
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        WindowFixture w;
        for (int i = 0; i < files; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            writeBytes(path(name), "ab\xD6\xD0 ba\r\n");
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        // Seven different finds, each replaced with q; only the first `pairs` of them are added.
        const char* finds[] = {"ab", "ba", "\xD6\xD0", "x", "y", "z", " "};
        for (int k = 0; k < pairs; ++k) {
            addPair(w, finds[k], "q");
        }
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        QVERIFY(runToEnd(w));
        const QHash<QString, QStringList> steps = {{"标签9", fileSteps}, {"标签10", pairSteps}};
        // Measures the caption in the label's own font against the width inside its margins.
        auto fits = [&w](const QString& label, const QString& caption) {
            const auto* box = w.find<QLabel>(label.toUtf8().constData());
            return QFontMetrics(box->font()).horizontalAdvance(caption) <=
                   box->contentsRect().width();
        };
        for (const QList<QVariant>& row : shown) {
            const QString label = row.at(0).toString();
            const QString caption = row.at(1).toString();
            QVERIFY2(steps.value(label).contains(caption), qPrintable(label + " " + caption));
        }
        // Every expected step must fit, not only those emitted, since coalescing may skip some in
        // a given run.
        for (const QString& label : steps.keys()) {
            QCOMPARE(w.find<QLabel>(label.toUtf8().constData())->text(), QStringLiteral("100%"));
            for (const QString& caption : steps.value(label)) {
                QVERIFY2(fits(label, caption), qPrintable(label + " " + caption));
            }
        }
        QCOMPARE(w.dialogs.messages().size(), 1);
        QVERIFY(w.dialogs.messages()[0].startsWith(QStringLiteral("完成\n共 ")));
    }

    // Outputs are committed in the background while the next files go on: an output the
    // run made itself and lists later is read whole, never before it is in place.
    void outputsOfThisRunAreReadOnceInPlace() {
        writeBytes(path("a.txt"), "xax");
        // Each insert lands at index 1 or 2, so the 20 f files sit between a.txt and its outputs.
        // The outputs are listed last, as inputs the run itself makes.
        std::vector<std::string> names{"a.txt", "a.txt.bak.txt", "a.txt.bak.txt.bak.txt"};
        for (int k = 0; k < 20; ++k) {
            const std::string name = "f" + std::to_string(k) + ".txt";
            writeBytes(path(name), "x" + std::to_string(k));
            names.insert(names.begin() + 1 + k % 2, name);
        }
        WindowFixture w;
        for (const std::string& name : names) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        addPair(w, "x", "y");
        addPair(w, "ya", "z");
        QVERIFY(runToEnd(w));
        // a.txt's "xax" becomes "yay" (2) and then "zy" (1). Each later output holds no x and no
        // ya, so it copies "zy" unchanged. With one replacement per f file, that makes 23
        // replacements and 2 files without change.
        QCOMPARE(readBytes(path("a.txt.bak.txt")), std::string("zy"));
        QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt")), std::string("zy"));
        QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt.bak.txt")), std::string("zy"));
        for (int k = 0; k < 20; ++k) {
            QCOMPARE(readBytes(path("f" + std::to_string(k) + ".txt.bak.txt")),
                     "y" + std::to_string(k));
        }
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("完成\n共 23 个文件，替换 23 处，2 个文件没有变化"));
    }

    void missingInputAndOutputsOfOutputs() {
        // The length argument keeps the bytes after the NUL, so n.txt holds all 8.
        writeBytes(path("n.txt"), std::string("keep\0cut", 8));
        writeBytes(path("n.txt.bak.txt"), "older output");
        writeBytes(path("missing.txt.bak.txt"), "an earlier result");
        WindowFixture w;
        listFiles(w, {"n.txt", "n.txt.bak.txt", "missing.txt"});
        addPair(w, "zz", "y");  // found nowhere: every output is its input
        QVERIFY(runToEnd(w));
        // n.txt's output would replace the listed n.txt.bak.txt before it is read: n.txt
        // is skipped, and the older output is read as it was.
        QCOMPARE(readBytes(path("n.txt.bak.txt")), std::string("older output"));
        QCOMPARE(readBytes(path("n.txt.bak.txt.bak.txt")), std::string("older output"));
        // A missing input gets no output: the earlier result stays as it was.
        QCOMPARE(readBytes(path("missing.txt.bak.txt")), std::string("an earlier result"));
        // The message names missing.txt, and names n.txt with the reason it got no output.
        const QString message = w.dialogs.messages().value(0);
        QVERIFY(message.startsWith(QStringLiteral("完成\n")));
        QVERIFY(message.contains(QStringLiteral("missing.txt")));
        QVERIFY2(message.contains(QString::fromStdString(path("n.txt")) + "：输出 "),
                 qPrintable(message));
        // The pairs label still reaches 100% after the skipped and missing files.
        QCOMPARE(w.find<QLabel>("标签10")->text(), QStringLiteral("100%"));
    }

    void failedWritesAndRunawayGrowthAreReported() {
        // a→aa is a pair whose replacement holds its find. The test expects grow.txt to get no
        // output and to be named in the message.
        writeBytes(path("grow.txt"), std::string(40, 'a'));
        writeBytes(path("ok.txt"), "b");
        QDir(dir_->path()).mkdir(QStringLiteral("ok.txt.bak.txt"));  // output blocked by a folder
        WindowFixture w;
        listFiles(w, {"grow.txt", "ok.txt"});
        addPair(w, "a", "aa");
        QVERIFY(runToEnd(w));
        QVERIFY(!QFile::exists(QString::fromStdString(path("grow.txt.bak.txt"))));
        const QString message = w.dialogs.messages().value(0);
        QVERIFY2(message.contains(QStringLiteral("grow.txt")), qPrintable(message));
        // ok.txt's blocked output path is named with 无法写入.
        QVERIFY(message.contains(QStringLiteral("ok.txt.bak.txt")));
        QVERIFY(message.contains(QStringLiteral("无法写入")));
    }

    void anOutputGoesBesideItsOwnInputWhenEntriesGoMeanwhile() {
        writeBytes(path("big.txt"), bigText());
        writeBytes(path("a.txt"), "ba");
        writeBytes(path("b.txt"), "bba");
        WindowFixture w;
        listFiles(w, {"big.txt", "a.txt", "b.txt"});
        addPair(w, "ba", "ab");
        QSignalSpy done(job(w), &ReplaceJob::finished);
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        w.click("按钮1");
        // 33% on 标签9 means the first of three files has begun.
        QVERIFY(waitForCaption(shown, "标签9", "33%"));
        // The first entry goes while its file is being replaced.
        w.find<ListBox>("列表框1")->deleteEntry(0);
        QVERIFY(done.wait(60000));
        QVERIFY(QFile::exists(QString::fromStdString(path("big.txt.bak.txt"))));
        // The deleted entry's file still gets its full output. ba→ab keeps the length, so the
        // output has the input's size.
        QCOMPARE(readBytes(path("big.txt.bak.txt")).size(), bigText().size());
        // Whether a.txt was reached after row 0 went is not fixed. If it has an output, that
        // output must be right.
        if (QFile::exists(QString::fromStdString(path("a.txt.bak.txt")))) {
            QCOMPARE(readBytes(path("a.txt.bak.txt")), std::string("ab"));
        }
        QCOMPARE(readBytes(path("b.txt.bak.txt")), std::string("bab"));
        QVERIFY(!QFile::exists(QStringLiteral(".bak.txt")));
    }

    // A run takes its list entry by entry: deleting an entry it has done, while it is on
    // another one, changes nothing for the rest. Every file still in the list gets its
    // output, and 完成 counts what was done.
    void deletingADoneEntryDuringARunChangesNothingForTheOthers() {
        WindowFixture w;
        for (int i = 0; i < 20; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            writeBytes(path(name), "ba " + std::to_string(i));
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        addPair(w, "ba", "ab");
        QSignalSpy done(job(w), &ReplaceJob::finished);
        // The worker stops the first time it opens f10.txt for reading, so f0 is surely done when
        // its row is deleted.
        ReadHold hold(path("f10.txt"));
        w.click("按钮1");
        QVERIFY(hold.waitUntilHeld());
        deleteRow(w, 0);  // f0, done long ago
        hold.release();
        QVERIFY(done.wait(60000));
        // All 20 outputs exist, f0's included. Each "ba k" becomes "ab k" with one replacement, 20
        // in all.
        for (int i = 0; i < 20; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt.bak.txt";
            QVERIFY2(QFile::exists(QString::fromStdString(path(name))), name.c_str());
            QCOMPARE(readBytes(path(name)), "ab " + std::to_string(i));
        }
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("完成\n共 20 个文件，替换 20 处，0 个文件没有变化"));
    }

    void pauseContinueEqualsAnUninterruptedRun() {
        writeBytes(path("big.txt"), bigText());
        WindowFixture w;
        listFiles(w, {"big.txt"});
        addPair(w, "ba", "ab");
        addPair(w, "\xD6\xD0", "z");
        // A first run without a pause gives the reference output, which is then removed.
        QVERIFY(runToEnd(w));
        const std::string uninterrupted = readBytes(path("big.txt.bak.txt"));
        QFile::remove(QString::fromStdString(path("big.txt.bak.txt")));

        QSignalSpy done(job(w), &ReplaceJob::finished);
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        w.click("按钮1");
        // 50% on 标签10 means the second of two pairs has begun on the big file.
        QVERIFY(waitForCaption(shown, "标签10", "50%"));
        w.click("按钮3");
        QCOMPARE(w.find<QPushButton>("按钮3")->text(), QStringLiteral("继续"));
        w.click("按钮1");  // Start while a run is going does nothing
        QVERIFY(!w.find<QPushButton>("按钮1")->isEnabled());
        // While paused, no finished signal arrives in 300 ms and no output is written.
        QVERIFY(!done.wait(300));
        QVERIFY(!QFile::exists(QString::fromStdString(path("big.txt.bak.txt"))));
        w.click("按钮3");
        QCOMPARE(w.find<QPushButton>("按钮3")->text(), QStringLiteral("暂停"));
        QVERIFY(done.wait(60000));
        // One finish, output equal byte for byte to the reference, and a second 完成 message
        // identical to the first.
        QCOMPARE(done.count(), 1);
        QCOMPARE(readBytes(path("big.txt.bak.txt")), uninterrupted);
        QCOMPARE(w.dialogs.messages().size(), 2);
        QCOMPARE(w.dialogs.messages()[0], w.dialogs.messages()[1]);
    }

    void stopDuringTheSecondFileLeavesItsOldOutput() {
        writeBytes(path("1.txt"), "ba");
        writeBytes(path("2.txt"), bigText());
        writeBytes(path("3.txt"), "ba");
        writeBytes(path("2.txt.bak.txt"), "from an earlier run");
        WindowFixture w;
        listFiles(w, {"1.txt", "2.txt", "3.txt"});
        addPair(w, "ba", "ab");
        QSignalSpy done(job(w), &ReplaceJob::finished);
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        w.click("按钮1");
        // 66% on 标签9 means the second of three files has begun; 按钮2 then stops the run.
        QVERIFY(waitForCaption(shown, "标签9", "66%"));
        w.click("按钮2");
        QVERIFY(done.wait(20000));
        QCOMPARE(readBytes(path("1.txt.bak.txt")), std::string("ab"));
        // Stopping inside 2.txt writes nothing for it, so the earlier run's output stays.
        QCOMPARE(readBytes(path("2.txt.bak.txt")), std::string("from an earlier run"));
        QVERIFY(!QFile::exists(QString::fromStdString(path("3.txt.bak.txt"))));
        // No "完成" after a stop: what was done and what was not.
        QCOMPARE(w.dialogs.messages(), QStringList{"已终止：完成 1 个，未处理 2 个"});
        // The label keeps the last caption it showed.
        QCOMPARE(w.find<QLabel>("标签9")->text(), QStringLiteral("66%"));
        // Counting hidden files too, there are exactly three inputs and two outputs, so the
        // stopped file left nothing behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 5);

        QVERIFY(runToEnd(w));  // a new start processes all three from the first
        QCOMPARE(readBytes(path("3.txt.bak.txt")), std::string("ab"));
    }

    void pairAddedDuringARunReachesLaterFilesOnly() {
        writeBytes(path("1.txt"), bigText());
        writeBytes(path("2.txt"), "xyz");
        WindowFixture w;
        listFiles(w, {"1.txt", "2.txt"});
        addPair(w, "ba", "ab");
        QSignalSpy done(job(w), &ReplaceJob::finished);
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        w.click("按钮1");
        // 标签10 at 100% means the only pair has begun on 1.txt. The pair added then reaches 2.txt
        // but not 1.txt, which keeps its xyz.
        QVERIFY(waitForCaption(shown, "标签10", "100%"));
        addPair(w, "xyz", "!");
        QVERIFY(done.wait(60000));
        QCOMPARE(readBytes(path("2.txt.bak.txt")), std::string("!"));
        QVERIFY(readBytes(path("1.txt.bak.txt")).find("xyz") != std::string::npos);
    }

    void pauseWithoutARunOnlyFlipsTheCaptionAndAStartResetsIt() {
        WindowFixture w;
        // With no run going, 按钮3 only turns its caption to 继续.
        w.click("按钮3");
        QCOMPARE(w.find<QPushButton>("按钮3")->text(), QStringLiteral("继续"));
        w.click("按钮2");  // stop with nothing running does nothing
        // No pairs: nothing to do but copy, so the user is told and nothing is written.
        w.click("按钮1");
        QCOMPARE(w.dialogs.messages(), QStringList{"请先在“替换”页添加替换对"});
        QVERIFY(!job(w)->running());
        addPair(w, "a", "b");
        // No files: nor is a run over none any work done.
        w.click("按钮1");
        QCOMPARE(w.dialogs.messages().last(), QStringLiteral("列表里没有文件"));
        QVERIFY(!job(w)->running());
        // Neither refused start wrote anything.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 0);
        writeBytes(path("a.txt"), "a");
        listFiles(w, {"a.txt"});
        QVERIFY(runToEnd(w));  // a run starts unpaused
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("完成\n共 1 个文件，替换 1 处，0 个文件没有变化"));
        // A start resets the caption to 暂停, although it showed 继续 before.
        QCOMPARE(w.find<QPushButton>("按钮3")->text(), QStringLiteral("暂停"));
    }

    void windowAndCommandLineGiveTheSameOutputs() {
        // Four texts, one of them empty, are each written twice. The w files run through the
        // window and the c files through the command-line tool.
        const std::string texts[] = {"bbac ba ba\r\n",
                                     "\xD6\xD0\xCE\xC4"
                                     "aab\xD6",
                                     "", "aaaa"};
        for (int i = 0; i < 4; ++i) {
            writeBytes(path("w" + std::to_string(i) + ".txt"), texts[i]);
            writeBytes(path("c" + std::to_string(i) + ".txt"), texts[i]);
        }
        WindowFixture w;
        listFiles(w, {"w0.txt", "w1.txt", "w2.txt", "w3.txt"});
        addPair(w, "ba", "ab");
        addPair(w, "aa", "a");
        addPair(w, "\xCE\xC4", "\t");
        QVERIFY(runToEnd(w));
        // The same three pairs as a pairs file, where backslash-t stands for the tab the window
        // pair uses.
        writeBytes(path("pairs.tsv"), "ba\tab\naa\ta\n\xCE\xC4\t\\t\n");
        // VORLANE_CLI is pasted in as a string literal; the command must exit with status 0.
        const std::string command = "cd '" + dir_->path().toStdString() +
                                    "' && '" VORLANE_CLI
                                    "' replace --pairs pairs.tsv c0.txt c1.txt c2.txt c3.txt";
        QCOMPARE(std::system(command.c_str()), 0);
        // Each command-line output equals the window's byte for byte.
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            QCOMPARE(readBytes(path("c" + n + ".txt.bak.txt")),
                     readBytes(path("w" + n + ".txt.bak.txt")));
        }
    }

    void closingTheWindowDuringARunStopsAndJoinsTheWorker() {
        writeBytes(path("1.txt"), bigText());
        auto w = std::make_unique<WindowFixture>();
        listFiles(*w, {"1.txt"});
        addPair(*w, "ba", "ab");
        QSignalSpy shown(job(*w), &ReplaceJob::progressShown);
        w->click("按钮1");
        // Waits until the pair has begun on the big file.
        QVERIFY(waitForCaption(shown, "标签10", "100%"));
        // The queued Yes answers the question the close raises.
        w->dialogs.answers.push_back(QuestionAnswer::Yes);
        QVERIFY(w->window->close());
        w->window->exitCleanup();
        // After exitCleanup returns, the job reports not running and holds no work text.
        QVERIFY(!job(*w)->running());
        QVERIFY(job(*w)->workText().empty());
        w.reset();
        // The file stopped mid-run gets no output.
        QVERIFY(!QFile::exists(QString::fromStdString(path("1.txt.bak.txt"))));
    }
};

QTEST_MAIN(ReplaceJobTest)
#include "ReplaceJobTest.moc"
