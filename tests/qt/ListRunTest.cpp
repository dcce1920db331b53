// A run follows its list by entry, not by position: the batch replace, the merge and the
// multi-file encryption, each on its real worker thread over real files, while the list
// is changed through the window's own controls. The worker is held at a known file (the
// file-operation seam) while the list changes, so every row is the same run every time.
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ReadHold.h"
#include "WindowFixture.h"
#include "files/ProgressBar.h"
#include "jobs/CryptPages.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"
#include "text/Paths.h"

using namespace vorlane;

namespace {

// What each job's page is made of, for the rows that are alike on every page.
struct Page {
    const char* list;
    const char* start;
    const char* pause;  // nullptr: the page has no pause
    const char* pick;   // adds one file; nullptr: none on the page
    const char* scan;   // 批量选择 / 多个选择
    const char* clear;  // nullptr: none on the page
};

const Page& pageOf(const QString& job) {
    static const Page replace{"列表框1", "按钮1", "按钮3", "按钮5", "按钮4", nullptr};
    static const Page merge{"列表框3", "按钮15", "按钮16", "按钮13", "按钮14", nullptr};
    static const Page encrypt{"列表框4", "按钮18", nullptr, nullptr, "按钮24", "按钮25"};
    return job == QLatin1String("replace") ? replace
           : job == QLatin1String("merge") ? merge
                                           : encrypt;
}

}  // namespace

class ListRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    QString shown(const std::string& name) const { return QString::fromStdString(path(name)); }

    // The signal that says the job's run has ended and its message has been shown.
    // Long enough that a stop always finds the run inside it.
    static std::string bigText() {
        std::string big;
        while (big.size() < (8u << 20)) {
            big += "ba\xD6\xD0\xCE\xC4xyz\r\n";
        }
        return big;
    }
    static std::unique_ptr<QSignalSpy> endOf(WindowFixture& w, const QString& job) {
        if (job == QLatin1String("replace")) {
            return std::make_unique<QSignalSpy>(w.window->findChild<ReplaceJob*>(),
                                                &ReplaceJob::finished);
        }
        if (job == QLatin1String("merge")) {
            return std::make_unique<QSignalSpy>(w.window->findChild<MergeJob*>(),
                                                &MergeJob::finished);
        }
        return std::make_unique<QSignalSpy>(w.window->findChild<CryptPages*>(),
                                            &CryptPages::finished);
    }
    // Deletes a row of 列表框1 as a double-click on it does.
    static void deleteRow(WindowFixture& w, int row) {
        auto* list = w.find<ListBox>("列表框1");
        list->setCurrentIndex(list->model()->index(row, 0));
        emit list->doubleClickedList();
    }
    // The file of a name of the rows: f0…f5 and g beside each other, n0 and n1 in "new".
    std::string fileOf(const QString& name) const {
        return path((name.startsWith(QLatin1Char('n')) ? "new/" : "") + name.toStdString() +
                    ".txt");
    }
    static std::string content(const QString& name) {
        return "[" + name.toStdString() + "]ba " + name.toStdString();
    }
    // Whether the run did the file: its output, or its part of the merged text.
    bool outputOf(WindowFixture& w, const QString& job, const QString& name) const {
        if (job == QLatin1String("merge")) {
            const std::string merged(w.window->findChild<MergeJob*>()->mergedText().view());
            return merged.find("[" + name.toStdString() + "]") != std::string::npos;
        }
        return QFile::exists(QString::fromStdString(fileOf(name) + ".bak.txt"));
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        overrideRunDirectory(dir_->path().toStdString());
    }
    void cleanup() { overrideRunDirectory(""); }

    // Six files f0…f5 are listed and the run is held while it reads f2 (f0 and f1 done,
    // f2 in progress); then the list is changed through the page's controls, and the run
    // goes on. Every entry in the list when its turn comes is done, once, in list order;
    // every entry deleted before its turn is named "已从列表中删除"; 完成 counts the files
    // done. "new" is a folder of n0 and n1 for 批量选择 / 多个选择.
    void aRunTakesEveryEntryInTheListWhenItsTurnComes_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("paused");  // the change is made while the run is paused
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("left");
        const QStringList all{"f0", "f1", "f2", "f3", "f4", "f5"};
        const QStringList scanned{"f0", "f1", "f2", "n0", "n1"};
        const QStringList old{"f3", "f4", "f5"};
        QTest::newRow("replace: delete a done entry")
            << "replace"
            << "delete 0" << false << all << QStringList{};
        QTest::newRow("replace: delete a done entry, paused")
            << "replace"
            << "delete 1" << true << all << QStringList{};
        QTest::newRow("replace: delete the entry in progress")
            << "replace"
            << "delete 2" << false << all << QStringList{};
        QTest::newRow("replace: delete an entry not reached")
            << "replace"
            << "delete 4" << false << QStringList{"f0", "f1", "f2", "f3", "f5"}
            << QStringList{"f4"};
        QTest::newRow("replace: delete a done and an unreached one")
            << "replace"
            << "delete 0, delete 4" << false << QStringList{"f0", "f1", "f2", "f3", "f4"}
            << QStringList{"f5"};
        QTest::newRow("replace: add one")
            << "replace"
            << "pick" << false << (QStringList(all) << "g") << QStringList{};
        QTest::newRow("replace: 批量选择") << "replace"
                                           << "scan" << false << scanned << old;
        QTest::newRow("replace: 批量选择, paused") << "replace"
                                                   << "scan" << true << scanned << old;
        QTest::newRow("merge: add one")
            << "merge"
            << "pick" << false << (QStringList(all) << "g") << QStringList{};
        QTest::newRow("merge: 批量选择") << "merge"
                                         << "scan" << false << scanned << old;
        QTest::newRow("merge: 批量选择, paused") << "merge"
                                                 << "scan" << true << scanned << old;
        QTest::newRow("encrypt: 多个选择") << "encrypt"
                                           << "scan" << false << scanned << old;
        QTest::newRow("encrypt: 清空全部")
            << "encrypt"
            << "clear" << false << QStringList{"f0", "f1", "f2"} << old;
    }
    void aRunTakesEveryEntryInTheListWhenItsTurnComes() {
        QFETCH(QString, job);
        QFETCH(QString, change);
        QFETCH(bool, paused);
        QFETCH(QStringList, done);
        QFETCH(QStringList, left);
        const Page& page = pageOf(job);
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("new")));
        const QStringList names{"f0", "f1", "f2", "f3", "f4", "f5", "g", "n0", "n1"};
        for (const QString& name : names) {
            writeBytes(fileOf(name), content(name));
        }
        WindowFixture w;
        for (const QString& name : names.mid(0, 6)) {
            w.find<ListBox>(page.list)->addEntry(Text(fileOf(name)));
        }
        if (job == QLatin1String("replace")) {
            w.find<ListBox>("列表框2")->addEntry(Text("ba"));
            w.find<ListBox>("列表框6")->addEntry(Text("ab"));
        }
        if (job == QLatin1String("encrypt")) {
            w.find<QRadioButton>("单选框5")->click();
        }
        const auto ended = endOf(w, job);
        {
            ReadHold hold(fileOf(QStringLiteral("f2")));
            w.click(page.start);
            QVERIFY(hold.waitUntilHeld());
            if (paused) {
                w.click(page.pause);
            }
            for (const QString& step : change.split(QStringLiteral(", "))) {
                if (step.startsWith(QLatin1String("delete "))) {
                    deleteRow(w, step.mid(7).toInt());
                } else if (step == QLatin1String("pick")) {
                    w.dialogs.filePaths.push_back(fileOf(QStringLiteral("g")));
                    w.click(page.pick);
                } else if (step == QLatin1String("scan")) {
                    w.dialogs.folders.push_back(path("new"));
                    QVERIFY(w.scanWith(page.scan));
                } else if (step == QLatin1String("clear")) {
                    w.click(page.clear);
                }
            }
            hold.release();
            if (paused) {
                // Held between files: nothing after f2 is begun until 继续.
                QVERIFY(!ended->wait(300));
                for (const QString& name : done.mid(done.indexOf(QStringLiteral("f2")) + 1)) {
                    QVERIFY2(!outputOf(w, job, name), qPrintable(name));
                }
                w.click(page.pause);
            }
            QVERIFY(ended->wait(20000));
        }
        QCOMPARE(w.dialogs.messages().size(), 1);
        const QString message = w.dialogs.messages().last();
        for (const QString& name : names) {
            QVERIFY2(outputOf(w, job, name) == done.contains(name), qPrintable(name));
        }
        if (job == QLatin1String("merge")) {
            // Once each, in list order.
            std::string merged;
            for (const QString& name : done) {
                merged += content(name);
            }
            QCOMPARE(w.window->findChild<MergeJob*>()->mergedText(), Text(merged));
            QVERIFY2(message.startsWith(QStringLiteral("合并完成！请保存出去！")),
                     qPrintable(message));
        } else if (job == QLatin1String("replace")) {
            QVERIFY2(message.startsWith(
                         QStringLiteral("完成\n共 %1 个文件，替换 %1 处，").arg(done.size())),
                     qPrintable(message));
            QCOMPARE(w.find<ProgressBar>("进度条1")->position(), done.size());
            QCOMPARE(w.find<ProgressBar>("进度条1")->maximumValue(), done.size());
        } else {
            QVERIFY2(message.startsWith(QStringLiteral("加密完成！")), qPrintable(message));
            QCOMPARE(w.find<ProgressBar>("进度条5")->position(), done.size());
        }
        // Every entry deleted before its turn is named, and nothing else is.
        QCOMPARE(message.count(QStringLiteral("已从列表中删除")), left.size());
        for (const QString& name : left) {
            QVERIFY2(message.contains(QString::fromStdString(fileOf(name)) +
                                      QStringLiteral("：已从列表中删除")),
                     qPrintable(message));
        }
    }

    // 批量选择 empties the list at once and fills it when its scan ends: a run that comes
    // to the end of the emptied list meanwhile waits for the scan's files and does them.
    // (The scan is played by hand here, as FolderScanJob does it, to hold it open.)
    void aRunAtTheEndOfAListBeingFilledWaitsForIt() {
        for (const QString name : {"f0", "f1", "n0", "n1"}) {
            writeBytes(path(name.toStdString() + ".txt"), content(name));
        }
        WindowFixture w;
        EntryListModel* list = w.find<ListBox>("列表框1")->entries();
        list->addEntries({Text(path("f0.txt")), Text(path("f1.txt"))});
        w.find<ListBox>("列表框2")->addEntry(Text("ba"));
        w.find<ListBox>("列表框6")->addEntry(Text("ab"));
        QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
        {
            ReadHold hold(path("f0.txt"));
            w.click("按钮1");
            QVERIFY(hold.waitUntilHeld());
            list->clearEntries();
            list->setFilling(true);
        }
        QVERIFY(!done.wait(300));  // at the end of the list, waiting for the scan
        list->addEntries({Text(path("n0.txt")), Text(path("n1.txt"))});
        list->setFilling(false);
        QVERIFY(done.wait(20000));
        for (const char* name : {"f0", "n0", "n1"}) {
            QVERIFY2(QFile::exists(shown(std::string(name) + ".txt.bak.txt")), name);
        }
        QVERIFY(!QFile::exists(shown("f1.txt.bak.txt")));
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("完成\n共 3 个文件")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("有 1 个文件没有处理：\n") + shown("f1.txt") +
                                  QStringLiteral("：已从列表中删除")),
                 qPrintable(message));
    }

    // 终止, running or paused: the files done keep their outputs, the one in progress and
    // those after it get none, and the run ends with what it did and what it did not.
    void stopSaysWhatWasDoneAndWhatWasNot_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void stopSaysWhatWasDoneAndWhatWasNot() {
        QFETCH(bool, paused);
        writeBytes(path("1.txt"), "ba");
        writeBytes(path("2.txt"), bigText());
        writeBytes(path("3.txt"), "ba");
        writeBytes(path("2.txt.bak.txt"), "from an earlier run");
        WindowFixture w;
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        w.find<ListBox>("列表框2")->addEntry(Text("ba"));
        w.find<ListBox>("列表框6")->addEntry(Text("ab"));
        QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
        {
            ReadHold hold(path("2.txt"));
            w.click("按钮1");
            QVERIFY(hold.waitUntilHeld());
            if (paused) {
                w.click("按钮3");
            }
            w.click("按钮2");
            hold.release();
            QVERIFY(done.wait(20000));
        }
        QCOMPARE(readBytes(path("1.txt.bak.txt")), std::string("ab"));
        QCOMPARE(readBytes(path("2.txt.bak.txt")), std::string("from an earlier run"));
        QVERIFY(!QFile::exists(shown("3.txt.bak.txt")));
        QCOMPARE(w.dialogs.messages(), QStringList{"已终止：完成 1 个，未处理 2 个"});
        QCOMPARE(w.dialogs.details.last(),
                 QStringList({shown("1.txt") + "：替换 1 处", shown("2.txt") + "：已终止，没有处理",
                              shown("3.txt") + "：已终止，没有处理"})
                     .join(QLatin1Char('\n')));
        QVERIFY(w.find<QPushButton>("按钮1")->isEnabled());
    }

    // Closing the window stops a run without a word: only 终止 asks for the account.
    void closingStopsWithoutTheStopMessage() {
        writeBytes(path("1.txt"), bigText());
        auto w = std::make_unique<WindowFixture>();
        w->find<ListBox>("列表框1")->addEntry(Text(path("1.txt")));
        w->find<ListBox>("列表框2")->addEntry(Text("ba"));
        w->find<ListBox>("列表框6")->addEntry(Text("ab"));
        ReadHold hold(path("1.txt"));
        w->click("按钮1");
        QVERIFY(hold.waitUntilHeld());
        w->dialogs.answers.push_back(QuestionAnswer::Yes);
        QVERIFY(w->window->close());
        hold.release();
        w->window->exitCleanup();
        QCoreApplication::processEvents();
        QCOMPARE(w->dialogs.messages(), QStringList{});
        w.reset();
    }
};

QTEST_MAIN(ListRunTest)
#include "ListRunTest.moc"
