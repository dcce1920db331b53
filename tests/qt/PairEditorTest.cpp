// The replace page's pair editor and the folder scan, driven through the real window.
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/TextLineEdit.h"

using namespace vorlane;

namespace {
// Pairs are built as "find=replacement" and read to the longer list's length, so lists that fall
// out of step change what is compared.
QStringList pairsOf(const WindowFixture& w) {
    QStringList pairs;
    const ListBox* finds = w.find<ListBox>("列表框2");
    const ListBox* replacements = w.find<ListBox>("列表框6");
    for (int i = 0; i < std::max(finds->entryCount(), replacements->entryCount()); ++i) {
        pairs << QString::fromStdString(std::string(finds->entryText(i).view())) + "=" +
                     QString::fromStdString(std::string(replacements->entryText(i).view()));
    }
    return pairs;
}
// Fills both boxes and clicks 按钮6, as a user adding a pair would.
void addPair(WindowFixture& w, const char* find, const char* replacement) {
    w.find<TextLineEdit>("编辑框4")->setEncodedText(find);
    w.find<TextLineEdit>("编辑框5")->setEncodedText(replacement);
    w.click("按钮6");
}
}  // namespace

class PairEditorTest : public QObject {
    Q_OBJECT

  private slots:
    void addRefusesEmptySidesAndTakesSpacesAsContent() {
        WindowFixture w;
        addPair(w, "a", "");
        // An empty replacement is refused with a message, and the find text stays in its box.
        QCOMPARE(w.dialogs.messages(), QStringList{"您没有选择需要替换的文字！"});
        QCOMPARE(w.find<TextLineEdit>("编辑框4")->encodedText(), Text("a"));
        addPair(w, "", "x");
        QCOMPARE(w.dialogs.messages().size(), 2);
        QCOMPARE(w.find<TextLineEdit>("编辑框5")->encodedText(), Text("x"));
        QVERIFY(pairsOf(w).isEmpty());

        // Three spaces count as content, and a pair equal to one already listed is added again.
        addPair(w, "   ", "x");
        addPair(w, "a", "1");
        addPair(w, "a", "1");
        QCOMPARE(pairsOf(w), (QStringList{"   =x", "a=1", "a=1"}));
        // A successful add empties both boxes.
        QVERIFY(w.find<TextLineEdit>("编辑框4")->encodedText().empty());
        QVERIFY(w.find<TextLineEdit>("编辑框5")->encodedText().empty());

        w.find<TextLineEdit>("编辑框4")->setEncodedText("p");
        w.find<TextLineEdit>("编辑框5")->setEncodedText("q");
        // 按钮7 empties both boxes and leaves the three pairs as they are.
        w.click("按钮7");
        QVERIFY(w.find<TextLineEdit>("编辑框4")->encodedText().empty());
        QVERIFY(w.find<TextLineEdit>("编辑框5")->encodedText().empty());
        QCOMPARE(pairsOf(w).size(), 3);

        w.click("按钮32");
        QCOMPARE(
            w.dialogs.messages().last(),
            QStringLiteral("第一个栏显示的是要被替换的内容，第二个栏显示的是被替换后的内容。"));
    }

    void deleteKeepsTheListsAligned() {
        WindowFixture w;
        addPair(w, "a", "1");
        addPair(w, "b", "2");
        addPair(w, "c", "3");
        ListBox* finds = w.find<ListBox>("列表框2");
        w.window->tabControl();
        emit finds->doubleClickedList();  // nothing selected
        QCOMPARE(pairsOf(w).size(), 3);
        // Row 1 leaves both lists, so finds and replacements stay paired.
        finds->setCurrentIndex(finds->model()->index(1, 0));
        emit finds->doubleClickedList();
        QCOMPARE(pairsOf(w), (QStringList{"a=1", "c=3"}));
        emit w.find<ListBox>("列表框6")->doubleClickedList();  // no handler there
        QCOMPARE(pairsOf(w), (QStringList{"a=1", "c=3"}));
    }

    // The naming rule matches the merge save: ".txt" is appended unless the name already holds a
    // lowercase ".txt" anywhere.
    void saveFindList_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list"
                                      << "list.txt";
        QTest::newRow("capital extension") << "list.TXT"
                                           << "list.TXT.txt";
        QTest::newRow(".txt in the middle") << "a.txt.old"
                                            << "a.txt.old";
    }
    void saveFindList() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir dir;
        WindowFixture w;
        addPair(w, "\xBC\xD7", "x");  // 甲
        addPair(w, "b", "y");
        const std::string folder = dir.path().toStdString() + "/";
        w.dialogs.filePaths.push_back(folder + chosen.toStdString());
        w.click("按钮9");
        // The save dialog is recorded with its own title and filter.
        QCOMPARE(w.dialogs.calls.last(), QStringLiteral("save:Txt文本 本件(*.Txt)|*.txt"));
        // Only the find column is written, in its stored bytes, each entry ending in CR LF; the
        // replacements are left out.
        QCOMPARE(readBytes(folder + written.toStdString()), std::string("\xBC\xD7\r\nb\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void saveEdgeCases() {
        QTemporaryDir dir;
        WindowFixture w;
        const std::string target = dir.path().toStdString() + "/empty.txt";
        // The old content shows that the save truncates the file rather than appending to it.
        writeBytes(target, "old");
        w.dialogs.filePaths.push_back(target);
        w.click("按钮9");  // empty pair list: a file of length 0
        QCOMPARE(readBytes(target), std::string());
        w.click("按钮9");  // cancelled: nothing written, nothing said
        QVERIFY(w.dialogs.messages().isEmpty());

        addPair(w, "a", "b");
        // The folder does not exist, so the write fails.
        w.dialogs.filePaths.push_back(dir.path().toStdString() + "/missing/list");
        w.click("按钮9");  // a failed write is reported, not passed off as saved
        QCOMPARE(w.dialogs.messages().size(), 1);
        QVERIFY(w.dialogs.messages()[0].startsWith(QStringLiteral("无法写入文件：")));
        // The message names the path with ".txt" already added.
        QVERIFY(w.dialogs.messages()[0].contains(QStringLiteral("missing/list.txt")));
    }
};

// main() runs every private slot; the .moc include supplies this class's Q_OBJECT code.
QTEST_MAIN(PairEditorTest)
#include "PairEditorTest.moc"
