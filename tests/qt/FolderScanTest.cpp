// The four folder-scan buttons on real folders, and the 文件 menu that says how they scan.
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/ScanChoice.h"

using namespace vorlane;
namespace fs = std::filesystem;

namespace {

// A small library: chapters at the top and in two volumes, drafts, an earlier output, a
// hidden file and folder, names with a space and with a bracket.
void writeLibrary(const std::string& root) {
    // Parents come before their sub-folders in this list because create_directory makes one level
    // only, so 卷2 must exist before 卷2/子.
    for (const char* folder : {"卷2", "卷2/子", "卷2/草稿", "卷10", ".git"}) {
        fs::create_directory(root + "/" + folder);
    }
    // Each file is written after its folder exists. The set mixes hidden names, an output name
    // ending in .bak.txt, a file that is not .txt, and names with a space and with a bracket.
    for (const char* name :
         {"第10章.txt", "第2章.txt", "第2章.txt.bak.txt", "readme.md", "[草稿.txt", "my notes.txt",
          ".隐藏.txt", "卷2/第1章.txt", "卷2/子/x.txt", "卷2/草稿/废稿.txt", "卷10/第1章.txt",
          ".git/config.txt"}) {
        writeBytes(root + "/" + name, "x");
    }
}

// The list's paths below `root`, or the whole path where one is not below it.
QStringList relativeEntries(const ListBox* list, const std::string& root) {
    // Uses a prefix test, since rfind from position 0 matches only at the start. For root /r,
    // /r/卷2/x.txt becomes 卷2/x.txt, while /r2/a.txt is kept whole because the test includes the
    // slash.
    QStringList shown;
    for (const QString& path : entriesOf(list)) {
        const std::string bytes = path.toStdString();
        shown << (bytes.rfind(root + "/", 0) == 0
                      ? QString::fromStdString(bytes.substr(root.size() + 1))
                      : path);
    }
    return shown;
}

// trigger flips the checkable item, so it is triggered only when its state differs; the masks are
// queued before the filter item opens its input dialog, which takes them from the queue.
void setScan(WindowFixture& w, bool subfolders, const QString& masks) {
    auto* item = w.window->findChild<QAction*>(QStringLiteral("包括子文件夹"));
    if (item->isChecked() != subfolders) {
        item->trigger();
    }
    w.dialogs.inputs.push_back(masks);
    w.window->findChild<QAction*>(QStringLiteral("文件筛选…"))->trigger();
}

}  // namespace

class FolderScanTest : public QObject {
    Q_OBJECT

  private slots:
    // Under the default scan only one level is read and case matters, so B.TXT is left out; any
    // name holding .txt qualifies, so notes.txt.bak and the folder dir.txt come in, while
    // readme.md, sub and deep.txt do not.
    void listsTxtPathsDirectlyInTheFolder() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* name : {"a.txt", "B.TXT", "notes.txt.bak", "readme.md"}) {
            writeBytes(root + "/" + name, "x");
        }
        fs::create_directory(root + "/sub");
        writeBytes(root + "/sub/inner.txt", "x");
        fs::create_directory(root + "/dir.txt");  // a folder passes the name test, unentered
        writeBytes(root + "/dir.txt/deep.txt", "x");

        WindowFixture w;
        ListBox* list = w.find<ListBox>("列表框1");
        // This entry is gone after the scan, because the scan replaces the list rather than adding
        // to it.
        list->addEntry(Text("/old/entry.txt"));
        w.dialogs.folders.push_back(root);
        QVERIFY(w.scanWith("按钮4"));
        // Exactly one folder dialog is opened.
        QCOMPARE(w.dialogs.calls, QStringList{"folder:请选择保存位置"});
        QCOMPARE(entriesOf(list), (QStringList{QString::fromStdString(root + "/a.txt"),
                                               QString::fromStdString(root + "/dir.txt"),
                                               QString::fromStdString(root + "/notes.txt.bak")}));

        // A trailing separator is not doubled.
        w.dialogs.folders.push_back(root + "/");
        // The root with a trailing slash still yields paths with a single slash and the same three
        // entries.
        QVERIFY(w.scanWith("按钮4"));
        QCOMPARE(list->entryCount(), 3);
        QCOMPARE(list->entryText(0), Text(root + "/a.txt"));
    }

    void folderWhosePathHoldsTxtListsEverything() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/old.txt files";
        fs::create_directory(folder);
        writeBytes(folder + "/readme.md", "x");
        writeBytes(folder + "/B.TXT", "x");
        WindowFixture w;
        w.dialogs.folders.push_back(folder);
        // The folder's own path holds .txt, so under the default rule every file in it is listed,
        // B.TXT and readme.md alike.
        QVERIFY(w.scanWith("按钮14"));
        QCOMPARE(entriesOf(w.find<ListBox>("列表框3")),
                 (QStringList{QString::fromStdString(folder + "/B.TXT"),
                              QString::fromStdString(folder + "/readme.md")}));
    }

    void cancelEmptyAndMissingFolders() {
        QTemporaryDir dir;
        WindowFixture w;
        ListBox* encrypt = w.find<ListBox>("列表框4");
        encrypt->addEntry(Text("/x.txt"));
        // No folder is queued, so the dialog comes back as cancelled.
        w.click("按钮24");  // cancelled: the list the user built stays, nothing is said
        QCOMPARE(entriesOf(encrypt), QStringList{"/x.txt"});
        QVERIFY(w.dialogs.messages().isEmpty());
        QVERIFY(!w.scanJob()->running());

        ListBox* decrypt = w.find<ListBox>("列表框5");
        decrypt->addEntry(Text("/x.txt"));
        w.dialogs.folders.push_back(dir.path().toStdString());  // empty folder
        // An empty folder and a missing one both leave the list emptied and show no message under
        // the one-level default; unreadableFolderIsSaid covers a missing folder with sub-folders
        // on.
        QVERIFY(w.scanWith("按钮26"));
        w.dialogs.folders.push_back(dir.path().toStdString() + "/missing");
        QVERIFY(w.scanWith("按钮26"));
        QCOMPARE(decrypt->entryCount(), 0);
        QVERIFY(w.dialogs.messages().isEmpty());
    }

    void chaptersComeInNaturalOrder() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* name : {"第10章.txt", "第2章.txt", "第1章.txt", "第02章.txt", "a.txt"}) {
            writeBytes(root + "/" + name, "x");
        }
        WindowFixture w;
        w.dialogs.folders.push_back(root);
        QVERIFY(w.scanWith("按钮14"));
        // Runs of digits compare by value, giving 1, 2, 10; 02 and 2 tie in value, and 02 comes
        // first; a.txt comes before the chapters.
        QCOMPARE(relativeEntries(w.find<ListBox>("列表框3"), root),
                 (QStringList{"a.txt", "第1章.txt", "第02章.txt", "第2章.txt", "第10章.txt"}));
    }

    // Every button follows the 文件 menu: sub-folders, masks, and their defaults.
    void scanFollowsTheFileMenu_data() {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QStringList>("expected");
        // One level under the default rule: the hidden .隐藏.txt and the earlier output are listed,
        // readme.md is not, and the sub-folders are not entered.
        QTest::newRow("defaults: one level, paths holding .txt, hidden and outputs too")
            << false << "" << QStringList{".隐藏.txt", "[草稿.txt",         "my notes.txt",
                                          "第2章.txt", "第2章.txt.bak.txt", "第10章.txt"};
        // With sub-folders on, hidden files and folders such as .git are skipped and outputs are
        // dropped; 卷2 comes before 卷10 by natural order.
        QTest::newRow("sub-folders: *.txt without outputs, files before folders, depth first")
            << true << ""
            << QStringList{"[草稿.txt",     "my notes.txt", "第2章.txt",         "第10章.txt",
                           "卷2/第1章.txt", "卷2/子/x.txt", "卷2/草稿/废稿.txt", "卷10/第1章.txt"};
        // Naming *.txt brings the .bak.txt output back, and the exclusion removes only
        // 卷2/草稿/废稿.txt; [草稿.txt at the top is no folder named 草稿, so it stays.
        QTest::newRow("sub-folders and a mask leaving out the drafts")
            << true << "*.txt !**/草稿/**"
            << QStringList{"[草稿.txt",  "my notes.txt",  "第2章.txt",    "第2章.txt.bak.txt",
                           "第10章.txt", "卷2/第1章.txt", "卷2/子/x.txt", "卷10/第1章.txt"};
        // *.txt takes [草稿.txt, my notes.txt and the chapters, !第* drops the chapters and the
        // output, then 第2章.txt takes that one back, since the last matching mask decides.
        QTest::newRow("a later mask wins; semicolons, full-width too")
            << false << "*.txt；!第*;第2章.txt"
            << QStringList{"[草稿.txt", "my notes.txt", "第2章.txt"};
        QTest::newRow("one level with a mask") << false << "*.md" << QStringList{"readme.md"};
        QTest::newRow("an escaped space, an unclosed bracket taken as itself")
            << false << "my\\ notes.txt [草稿.txt" << QStringList{"[草稿.txt", "my notes.txt"};
        // With only an exclusion, every file not excluded is taken: all .txt files go,
        // .git/config.txt among them, which leaves readme.md.
        QTest::newRow("exclusions alone take every other file")
            << true << "!*.txt" << QStringList{"readme.md"};
        QTest::newRow("a folder mask anchored at the top")
            << true << "卷2/**/*.txt"
            << QStringList{"卷2/第1章.txt", "卷2/子/x.txt", "卷2/草稿/废稿.txt"};
    }
    void scanFollowsTheFileMenu() {
        QFETCH(bool, subfolders);
        QFETCH(QString, masks);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        writeLibrary(root);
        WindowFixture w;
        setScan(w, subfolders, masks);
        // All four buttons share the menu settings; each fills its own list, and every list must
        // match the same expectation.
        for (const auto& [button, list] : {std::pair{"按钮4", "列表框1"},
                                           {"按钮14", "列表框3"},
                                           {"按钮24", "列表框4"},
                                           {"按钮26", "列表框5"}}) {
            w.dialogs.folders.push_back(root);
            QVERIFY(w.scanWith(button));
            QCOMPARE(relativeEntries(w.find<ListBox>(list), root), expected);
        }
        // None of these scans shows a message.
        QVERIFY(w.dialogs.messages().isEmpty());
    }

    void masksAreSplitAtSpacesAndSemicolons_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("masks");
        QTest::newRow("spaces, runs of them")
            << "  *.txt \t !*.bak.txt " << QStringList{"*.txt", "!*.bak.txt"};
        QTest::newRow("semicolons and full-width separators")
            << "*.txt;!a；b　c;;" << QStringList{"*.txt", "!a", "b", "c"};
        // The backslash stays in the mask and keeps the space or semicolon after it from
        // splitting; a lone trailing backslash becomes a mask of its own.
        QTest::newRow("a backslash keeps the next character in the mask")
            << "my\\ notes.txt a\\;b \\" << QStringList{"my\\ notes.txt", "a\\;b", "\\"};
        // Separators alone give no masks at all.
        QTest::newRow("nothing but separators") << " ; ；" << QStringList{};
    }
    void masksAreSplitAtSpacesAndSemicolons() {
        QFETCH(QString, typed);
        QFETCH(QStringList, masks);
        QStringList split;
        // splitMasks returns std::string masks, which are converted here so they can be compared
        // with the expected list.
        for (const std::string& mask : splitMasks(typed)) {
            split << QString::fromStdString(mask);
        }
        QCOMPARE(split, masks);
    }

    void maskBoxShowsTheMasksAndCancelKeepsThem() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        writeLibrary(root);
        WindowFixture w;
        QAction* item = w.window->findChild<QAction*>(QStringLiteral("文件筛选…"));
        w.dialogs.inputs.push_back(QStringLiteral(" *.md "));
        item->trigger();
        // No input is queued for this second trigger, so the dialog is cancelled and *.md is kept.
        item->trigger();  // cancelled: the masks stay
        QCOMPARE(w.dialogs.calls.size(), 2);
        // Each recorded call is split at |: the first field holds the prompt, and the rest hold
        // the title and the value shown. The first dialog shows an empty value, the second the
        // trimmed *.md.
        const QStringList first = w.dialogs.calls[0].split(u'|');
        QVERIFY2(first[0].contains(QStringLiteral("空格或分号")), qPrintable(first[0]));
        QCOMPARE(first.mid(1), (QStringList{"文件筛选", ""}));
        QCOMPARE(w.dialogs.calls[1].split(u'|').mid(1), (QStringList{"文件筛选", "*.md"}));

        w.dialogs.folders.push_back(root);
        QVERIFY(w.scanWith("按钮4"));
        // With the mask *.md, only readme.md is listed.
        QCOMPARE(relativeEntries(w.find<ListBox>("列表框1"), root), QStringList{"readme.md"});

        // Emptied: today's rule again.
        w.dialogs.inputs.push_back(QString());
        item->trigger();
        w.dialogs.folders.push_back(root);
        QVERIFY(w.scanWith("按钮4"));
        // Six entries, the same as the one-level default row of scanFollowsTheFileMenu.
        QCOMPARE(w.find<ListBox>("列表框1")->entryCount(), 6);
    }

    // While it scans, the title says how many files have been found, ending with the
    // final count; then the window's own title is back.
    void titleCountsTheFilesFound() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        // 20 folders of 100 files make 2000, enough for the title to change more than once during
        // the walk.
        for (int folder = 0; folder < 20; ++folder) {
            const std::string path = root + "/" + std::to_string(folder);
            fs::create_directory(path);
            for (int file = 0; file < 100; ++file) {
                writeBytes(path + "/" + std::to_string(file) + ".txt", "x");
            }
        }
        WindowFixture w;
        const QString title = w.window->windowTitle();
        setScan(w, true, QString());
        // The spy is attached before the scan starts so that every title change is recorded.
        QSignalSpy titles(w.window.get(), &QWidget::windowTitleChanged);
        w.dialogs.folders.push_back(root);
        QVERIFY(w.scanWith("按钮4"));
        QCOMPARE(w.find<ListBox>("列表框1")->entryCount(), 2000);
        QVERIFY(titles.size() >= 3);
        // takeLast removes the restored title, so the loop below sees only the counting titles and
        // checks that the count never drops.
        QCOMPARE(titles.takeLast().at(0).toString(), title);
        QCOMPARE(titles.last().at(0).toString(), title + "— 正在查找文件，已找到 2000 个");
        int previous = -1;
        const QRegularExpression counted(QStringLiteral("已找到 (\\d+) 个$"));
        for (const QList<QVariant>& shown : titles) {
            const QRegularExpressionMatch match = counted.match(shown.at(0).toString());
            QVERIFY2(match.hasMatch(), qPrintable(shown.at(0).toString()));
            QVERIFY(match.captured(1).toInt() >= previous);
            previous = match.captured(1).toInt();
        }
        QCOMPARE(w.window->windowTitle(), title);
    }

    // A second click while a scan runs starts nothing: it offers to stop the scan. A
    // stopped scan leaves the list empty, never half filled.
    void secondClickOffersToStop_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("carry on") << false;
        QTest::newRow("stop") << true;
    }
    void secondClickOffersToStop() {
        QFETCH(bool, stop);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (int folder = 0; folder < 40; ++folder) {
            const std::string path = root + "/" + std::to_string(folder);
            fs::create_directory(path);
            for (int file = 0; file < 50; ++file) {
                writeBytes(path + "/" + std::to_string(file) + ".txt", "x");
            }
        }
        WindowFixture w;
        setScan(w, true, QString());
        // Clears the call recorded by setScan's filter dialog, so only the calls made by the
        // clicks are counted.
        w.dialogs.calls.clear();
        ListBox* list = w.find<ListBox>("列表框1");
        QSignalSpy ended(w.scanJob(), &FolderScanJob::finished);
        w.dialogs.folders.push_back(root);
        // The folder is queued twice, but the second click must not open a folder dialog, so one
        // queued folder remains unused.
        w.dialogs.folders.push_back(root);  // not asked for: no second scan starts
        // The answer to the stop question: Yes stops the scan, No lets it go on.
        w.dialogs.answers.push_back(stop ? QuestionAnswer::Yes : QuestionAnswer::No);
        w.click("按钮4");
        // This click on another page's button comes while the first scan runs, so it asks the
        // question instead of scanning, and 列表框3 stays empty.
        w.click("按钮14");
        QVERIFY(ended.wait(20000));
        QCOMPARE(w.dialogs.calls.size(), 2);
        QCOMPARE(w.dialogs.calls[0], QStringLiteral("folder:请选择保存位置"));
        QVERIFY2(w.dialogs.calls[1].startsWith(QStringLiteral("question:正在查找文件|")),
                 qPrintable(w.dialogs.calls[1]));
        QCOMPARE(w.dialogs.folders.size(), std::size_t{1});
        QCOMPARE(w.find<ListBox>("列表框3")->entryCount(), 0);
        if (stop) {
            // The walk may have ended before the stop reached it.
            QVERIFY2(list->entryCount() == 0 || list->entryCount() == 2000,
                     qPrintable(QString::number(list->entryCount())));
        } else {
            QCOMPARE(list->entryCount(), 2000);
        }
        QVERIFY(!w.scanJob()->running());
    }

    // Closing mid-scan says a task will be ended, stops the walk and joins it.
    void closingDuringAScan() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (int folder = 0; folder < 40; ++folder) {
            const std::string path = root + "/" + std::to_string(folder);
            fs::create_directory(path);
            for (int file = 0; file < 50; ++file) {
                writeBytes(path + "/" + std::to_string(file) + ".txt", "x");
            }
        }
        WindowFixture w;
        setScan(w, true, QString());
        w.dialogs.calls.clear();
        w.dialogs.folders.push_back(root);
        w.click("按钮4");
        QVERIFY(w.scanJob()->running());
        // Yes answers the close confirmation, whose text says that a running task will be ended.
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        QVERIFY(w.window->close());
        QCOMPARE(w.dialogs.calls.size(), 2);
        QVERIFY2(w.dialogs.calls[1].contains(QStringLiteral("正在运行的任务将被终止")),
                 qPrintable(w.dialogs.calls[1]));
        // exitCleanup stops the walk and joins it, so the job is no longer running afterwards.
        w.window->exitCleanup();
        QVERIFY(!w.scanJob()->running());
        QCoreApplication::processEvents();  // a late end of the scan finds the window as it is
        w.window.reset();
    }

    // A folder the walk cannot read is named: its files are missing from the list.
    void unreadableFolderIsSaid() {
        QTemporaryDir dir;
        WindowFixture w;
        setScan(w, true, QString());
        // A missing folder with sub-folders on is reported as one folder that could not be read,
        // named by its path.
        const std::string missing = dir.path().toStdString() + "/gone";
        w.dialogs.folders.push_back(missing);
        QVERIFY(w.scanWith("按钮4"));
        QCOMPARE(w.dialogs.messages().size(), 1);
        const QString said = w.dialogs.messages()[0];
        QVERIFY2(said.startsWith(QStringLiteral("有 1 个文件夹无法读取")), qPrintable(said));
        QVERIFY2(said.contains(QString::fromStdString(missing)), qPrintable(said));
    }
};

QTEST_MAIN(FolderScanTest)
#include "FolderScanTest.moc"
