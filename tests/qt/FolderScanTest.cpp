// The four folder-scan buttons on real folders.
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"

using namespace vorlane;
namespace fs = std::filesystem;

class FolderScanTest : public QObject {
    Q_OBJECT

  private slots:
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
        list->addEntry(Text("/old/entry.txt"));
        w.dialogs.folders.push_back(root);
        w.click("按钮4");
        QCOMPARE(w.dialogs.calls, QStringList{"folder:请选择保存位置"});
        QCOMPARE(entriesOf(list), (QStringList{QString::fromStdString(root + "/a.txt"),
                                               QString::fromStdString(root + "/dir.txt"),
                                               QString::fromStdString(root + "/notes.txt.bak")}));

        // A trailing separator is not doubled.
        w.dialogs.folders.push_back(root + "/");
        w.click("按钮4");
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
        w.click("按钮14");
        QCOMPARE(entriesOf(w.find<ListBox>("列表框3")),
                 (QStringList{QString::fromStdString(folder + "/B.TXT"),
                              QString::fromStdString(folder + "/readme.md")}));
    }

    void cancelEmptyAndMissingFolders() {
        QTemporaryDir dir;
        WindowFixture w;
        ListBox* encrypt = w.find<ListBox>("列表框4");
        encrypt->addEntry(Text("/x.txt"));
        w.click("按钮24");  // cancelled: the list the user built stays, nothing is said
        QCOMPARE(entriesOf(encrypt), QStringList{"/x.txt"});
        QVERIFY(w.dialogs.messages().isEmpty());

        ListBox* decrypt = w.find<ListBox>("列表框5");
        decrypt->addEntry(Text("/x.txt"));
        w.dialogs.folders.push_back(dir.path().toStdString());  // empty folder
        w.click("按钮26");
        w.dialogs.folders.push_back(dir.path().toStdString() + "/missing");
        w.click("按钮26");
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
        w.click("按钮14");
        QStringList names;
        for (const QString& path : entriesOf(w.find<ListBox>("列表框3"))) {
            names << QString::fromUtf8(path.toStdString().substr(root.size() + 1).c_str());
        }
        QCOMPARE(names,
                 (QStringList{"a.txt", "第1章.txt", "第02章.txt", "第2章.txt", "第10章.txt"}));
    }
};

QTEST_MAIN(FolderScanTest)
#include "FolderScanTest.moc"
