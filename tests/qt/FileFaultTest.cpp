// The window's jobs when files fail them: inputs that are folders or vanish during a
// run, outputs on a full or read-only disk, saves into folders that are missing or are
// files. Every case: a message naming the file and the reason, the run goes on with the
// other files, inputs are untouched, and no output is half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/TextBox.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"
#include "tests/faults/SmallDisk.h"
#include "text/Paths.h"

using namespace vorlane;
using faults::SmallDisk;

namespace {

// The names in `folder` that are temporary files of an atomic write.
QStringList leftovers(const std::string& folder) {
    return QDir(QString::fromStdString(folder))
        .entryList({QStringLiteral(".*.vorlane-*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class FileFaultTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

    // A named pipe among the inputs: it must be refused at once, never waited on.
    void makeFifo(const std::string& name) { QCOMPARE(::mkfifo(path(name).c_str(), 0644), 0); }

    static void addPair(WindowFixture& w, const char* find, const char* replacement) {
        w.find<ListBox>("列表框2")->addEntry(Text(find));
        w.find<ListBox>("列表框6")->addEntry(Text(replacement));
    }
    static void list(WindowFixture& w, const char* box, const std::vector<std::string>& paths) {
        for (const std::string& p : paths) {
            w.find<ListBox>(box)->addEntry(Text(p));
        }
    }
    static bool runReplace(WindowFixture& w) {
        QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
        w.click("按钮1");
        return done.wait(60000);
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { overrideRunDirectory(""); }

    void replaceGoesOnPastFoldersAndInputsThatVanish() {
        makeFifo("first.txt");
        writeBytes(path("gone.txt"), "ba");
        QDir(dir_->path()).mkdir(QStringLiteral("folder.txt"));
        writeBytes(path("last.txt"), "bba");
        WindowFixture w;
        list(w, "列表框1",
             {path("first.txt"), path("gone.txt"), path("folder.txt"), path("last.txt")});
        addPair(w, "ba", "ab");
        QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
        // A listed file that has gone by the time the run reaches it.
        QVERIFY(QFile::remove(QString::fromStdString(path("gone.txt"))));
        w.click("按钮1");
        QVERIFY(done.wait(60000));

        QCOMPARE(readBytes(path("last.txt.bak.txt")), std::string("bab"));
        QCOMPARE(readBytes(path("last.txt")), std::string("bba"));
        const QString message = w.dialogs.messages().value(0);
        QVERIFY2(message.startsWith(QStringLiteral("完成\n共 ")) &&
                     message.contains(QStringLiteral("\n\n有 3 个文件没有处理好：")),
                 qPrintable(message));
        // The named pipe is refused at once, never waited on.
        QVERIFY2(message.contains(QString::fromStdString(path("first.txt")) +
                                  QStringLiteral("：无法读取（不是普通文件）")),
                 qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(path("gone.txt")) +
                                  QStringLiteral("：无法读取（文件或文件夹不存在）")),
                 qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(path("folder.txt")) +
                                  QStringLiteral("：无法读取（这是一个文件夹，不是文件）")),
                 qPrintable(message));
        QVERIFY(QFileInfo(QString::fromStdString(path("folder.txt"))).isDir());
        QVERIFY(leftovers(dir_->path().toStdString()).isEmpty());
    }

    // 64 KiB of room: a 24 KiB input whose result is three times as long cannot be
    // written; the old output stays whole and the next file is still done.
    void replaceOnAFullDiskKeepsTheOldOutputAndGoesOn() {
        SmallDisk disk(64);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        const std::string big(24 << 10, 'a');
        writeBytes(disk.file("big.txt"), big);
        writeBytes(disk.file("big.txt.bak.txt"), "older");
        writeBytes(disk.file("small.txt"), "xa");
        WindowFixture w;
        list(w, "列表框1", {disk.file("big.txt"), disk.file("small.txt")});
        addPair(w, "a", "bbb");
        QVERIFY(runReplace(w));
        const QString message = w.dialogs.messages().value(0);
        QVERIFY2(message.contains(QString::fromStdString(disk.file("big.txt.bak.txt")) +
                                  QStringLiteral("：无法写入（磁盘空间不足）")),
                 qPrintable(message));
        QCOMPARE(readBytes(disk.file("big.txt.bak.txt")), std::string("older"));
        QCOMPARE(readBytes(disk.file("small.txt.bak.txt")), std::string("xbbb"));
        QCOMPARE(readBytes(disk.file("big.txt")), big);
        QVERIFY(leftovers(disk.path()).isEmpty());
    }

    // A part that cannot be read leaves no merged result: every such part is named.
    void mergeNamesEveryUnreadablePartAndMakesNoResult() {
        writeBytes(path("a.txt"), "A");
        makeFifo("held.txt");
        QDir(dir_->path()).mkdir(QStringLiteral("folder.txt"));
        writeBytes(path("gone.txt"), "never merged");
        writeBytes(path("b.txt"), "B");
        WindowFixture w;
        list(
            w, "列表框3",
            {path("a.txt"), path("held.txt"), path("folder.txt"), path("gone.txt"), path("b.txt")});
        MergeJob* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        QVERIFY(QFile::remove(QString::fromStdString(path("gone.txt"))));
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        QCOMPARE(job->mergedText(), Text());
        const QString message = w.dialogs.messages().value(0);
        QVERIFY2(message.startsWith(
                     QStringLiteral("合并没有完成：有 3 个文件无法读取，没有合并结果。\n")),
                 qPrintable(message));
        QVERIFY(message.contains(QString::fromStdString(path("held.txt")) +
                                 QStringLiteral("：无法读取（不是普通文件）")));
        QVERIFY(message.contains(QString::fromStdString(path("folder.txt")) +
                                 QStringLiteral("：无法读取（这是一个文件夹，不是文件）")));
        QVERIFY(message.contains(QString::fromStdString(path("gone.txt")) +
                                 QStringLiteral("：无法读取（文件或文件夹不存在）")));
    }

    void mergeSavesThatCannotBeWrittenSaySo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing/out"
                                        << "文件或文件夹不存在";
        QTest::newRow("folder is a file") << "a.txt/out"
                                          << "路径中有一段不是文件夹";
        QTest::newRow("name is a folder") << "folder.txt"
                                          << "这是一个文件夹，不是文件";
    }
    void mergeSavesThatCannotBeWrittenSaySo() {
        QFETCH(QString, chosen);
        QFETCH(QString, reason);
        writeBytes(path("a.txt"), "A");
        QDir(dir_->path()).mkdir(QStringLiteral("folder.txt"));
        WindowFixture w;
        list(w, "列表框3", {path("a.txt")});
        QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        w.dialogs.filePaths.push_back(path(chosen.toStdString()));
        w.click("按钮17");
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("无法写入文件：")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(readBytes(path("a.txt")), std::string("A"));
        QVERIFY(leftovers(dir_->path().toStdString()).isEmpty());
    }

    void mergeSaveOnAFullDiskKeepsTheOldFile() {
        SmallDisk disk(64);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        const std::string chunk(40 << 10, 'm');  // two of them do not fit
        writeBytes(path("m.txt"), chunk);
        writeBytes(disk.file("out.txt"), "older");
        WindowFixture w;
        list(w, "列表框3", {path("m.txt"), path("m.txt")});
        QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        w.dialogs.filePaths.push_back(disk.file("out.txt"));
        w.click("按钮17");
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.contains(QStringLiteral("磁盘空间不足")), qPrintable(message));
        QCOMPARE(readBytes(disk.file("out.txt")), std::string("older"));
        QVERIFY(leftovers(disk.path()).isEmpty());
    }

    // The single mode writes into the run directory: full, it says so and keeps what was
    // there.
    void cryptIntoARunDirectoryThatCannotTakeIt() {
        SmallDisk disk(64);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        writeBytes(disk.file("加密.txt"), "older");
        overrideRunDirectory(disk.path());
        WindowFixture w;
        // 40 KiB of text scrambles to 80 KiB: more than the disk holds.
        w.find<TextBox>("编辑框8")->setEncodedText(Text(std::string(40 << 10, 'p')));
        w.click("按钮18");
        QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("无法写入文件：")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("磁盘空间不足")));
        QCOMPARE(readBytes(disk.file("加密.txt")), std::string("older"));

        // Read-only, it is an installed copy's folder: the result goes to the data folder.
        QVERIFY(disk.makeReadOnly());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->path()));
        w.find<TextBox>("编辑框8")->setEncodedText(Text("short"));
        w.click("按钮18");
        qunsetenv("XDG_DATA_HOME");
        message = w.dialogs.messages().last();
        QCOMPARE(message, "已经加密并保存在:" + QString::fromStdString(path("Vorlane/加密.txt")));
        QCOMPARE(readBytes(disk.file("加密.txt")), std::string("older"));
        QVERIFY(leftovers(disk.path()).isEmpty());
    }

    void cryptManyFilesOnAFullDiskGoesOn() {
        SmallDisk disk(64);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        const std::string big(28 << 10, 'q');
        writeBytes(disk.file("big.txt"), big);
        writeBytes(disk.file("small.txt"), "ab");
        WindowFixture w;
        list(w, "列表框4", {disk.file("big.txt"), disk.file("small.txt")});
        w.find<QRadioButton>("单选框5")->click();
        w.click("按钮18");
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialogs.messages().isEmpty(), 20000);  // the worker's run
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("加密完成！")), qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(disk.file("big.txt.bak.txt")) +
                                  QStringLiteral("：无法写入（磁盘空间不足）")),
                 qPrintable(message));
        QVERIFY(!QFile::exists(QString::fromStdString(disk.file("big.txt.bak.txt"))));
        QCOMPARE(readBytes(disk.file("small.txt.bak.txt")).size(), 2u * 2 + 120);
        QCOMPARE(readBytes(disk.file("big.txt")), big);
        QVERIFY(leftovers(disk.path()).isEmpty());
    }
};

QTEST_MAIN(FileFaultTest)
#include "FileFaultTest.moc"
