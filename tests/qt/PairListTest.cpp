// The pair lists as one table, driven through the real window: the 替换对 menu (import,
// export, clear), rows and scrolling shared by the two lists, Enter in the replacement
// box, and the question about pairs whose replacement holds their find.
#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "app/TabControl.h"
#include "files/TextLineEdit.h"

using namespace vorlane;

namespace {

using PairBytes = std::vector<std::pair<std::string, std::string>>;

// This is the opening of every self-feeding question; the tests add a newline and the named pairs
// after it.
const QString kSelfFeeding = QStringLiteral(
    "替换内容包含查找内容，每接上一个字都会再替换一次，结果会越来越长。仍然添加吗？");

// Bytes for comparing and for failure output: printable ASCII as itself, the rest as \xHH.
QString escapedBytes(std::string_view bytes) {
    // Backslash is escaped too, so "\x5c" cannot be mistaken for an escape; arg() with base 16
    // gives two lowercase digits, so byte 0xC9 becomes \xc9 and a tab becomes \x09.
    QString out;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F && value != '\\') {
            out += QLatin1Char(byte);
        } else {
            out += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// One line per pair, with find and replacement joined by " | ".
QStringList shown(const PairBytes& pairs) {
    QStringList out;
    for (const auto& [find, replacement] : pairs) {
        out << escapedBytes(find) + " | " + escapedBytes(replacement);
    }
    return out;
}

// Reads to the longer list's length, so a list left out of step changes the compared lines.
QStringList pairsOf(const WindowFixture& w) {
    const ListBox* finds = w.find<ListBox>("列表框2");
    const ListBox* replacements = w.find<ListBox>("列表框6");
    PairBytes pairs;
    for (int i = 0; i < std::max(finds->entryCount(), replacements->entryCount()); ++i) {
        pairs.emplace_back(finds->entryText(i).view(), replacements->entryText(i).view());
    }
    return shown(pairs);
}

// Fills both boxes and clicks 按钮6, as a user adding a pair would.
void addPair(WindowFixture& w, std::string_view find, std::string_view replacement) {
    w.find<TextLineEdit>("编辑框4")->setEncodedText(find);
    w.find<TextLineEdit>("编辑框5")->setEncodedText(replacement);
    w.click("按钮6");
}

// Actions are found by object name; if none is found, QVERIFY2 fails with that name and returns
// before trigger().
void trigger(WindowFixture& w, const char* item) {
    auto* action = w.window->findChild<QAction*>(QString::fromUtf8(item));
    QVERIFY2(action != nullptr, item);
    action->trigger();
}

// The path is queued first, so the open dialog the action shows gets it.
void importFile(WindowFixture& w, const std::string& path) {
    w.dialogs.filePaths.push_back(path);
    trigger(w, "导入…");
}

// Builds the text a question call is recorded as: the prefix, the title, a bar, then the text.
QString question(const QString& title, const QString& text) {
    return QStringLiteral("question:") + title + QLatin1Char('|') + text;
}

}  // namespace

class PairListTest : public QObject {
    Q_OBJECT

  private slots:
    // In the first two rows a\\tb becomes a tab between a and b and c\\\\d becomes one backslash,
    // and the blank line in the first row adds no pair.
    void importAppendsInFileOrder_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("pairs");  // in GB18030
        const PairBytes common = {
            {"\xC9\xBD", "\xCB\xAE"},  // 山 水
            {"a\tb", "c\\d"},
            {"\xCC\xEC", "\xB5\xD8"},  // 天 地
        };
        QTest::newRow("GBK, CR LF, blank line")
            << QByteArray("\xC9\xBD\t\xCB\xAE\r\n\r\na\\tb\tc\\\\d\r\n\xCC\xEC\t\xB5\xD8\r\n")
            << shown(common);
        QTest::newRow("UTF-8") << QByteArray("山\t水\na\\tb\tc\\\\d\n天\t地\n") << shown(common);
        // UTF-8 characters outside GBK are stored as four-byte GB18030 sequences, and a missing
        // final line end still ends the last pair.
        QTest::newRow("UTF-8 with a mark, characters outside GBK")
            << QByteArray("\xEF\xBB\xBF😀\t𠀀\n天\t地")
            << shown({{"\x94\x39\xFC\x36", "\x95\x32\x82\x36"}, {"\xCC\xEC", "\xB5\xD8"}});
        QTest::newRow("GB18030") << QByteArray("\x95\x32\x82\x36\t\xC9\xBD\n")
                                 << shown({{"\x95\x32\x82\x36", "\xC9\xBD"}});
    }
    void importAppendsInFileOrder() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, pairs);
        QTemporaryDir dir;
        WindowFixture w;
        // A pair already listed shows that import appends after it rather than replacing it.
        addPair(w, "x", "y");
        const std::string path = dir.path().toStdString() + "/pairs.tsv";
        writeBytes(path, file.toStdString());
        importFile(w, path);
        // Exactly one recorded call: the open dialog with its filter.
        QCOMPARE(w.dialogs.calls, QStringList{"open:替换对文件|*.tsv *.txt"});
        QCOMPARE(pairsOf(w), QStringList{"x | y"} + pairs);
    }

    void importRefusesWholeFiles_data() {
        QTest::addColumn<QString>("kind");  // what the path names: file, missing, folder
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");  // %1: the path
        QTest::newRow("no tab on line 3")
            << "file" << QByteArray("a\tb\n\nc\nd\te\n")
            << "替换对文件第 3 行有误：没有制表符：每行应为 查找内容<TAB>替换内容";
        QTest::newRow("unknown escape on line 2, GBK")
            << "file" << QByteArray("\xC9\xBD\t\xCB\xAE\r\nx\\q\ty\r\n")
            << "替换对文件第 2 行有误：未知的转义 \\q（只能用 \\t \\n \\r \\\\）";
        QTest::newRow("missing") << "missing" << QByteArray()
                                 << "无法读取文件：%1\n原因：文件或文件夹不存在";
        QTest::newRow("a folder") << "folder" << QByteArray()
                                  << "无法读取文件：%1\n原因：这是一个文件夹，不是文件";
    }
    void importRefusesWholeFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        WindowFixture w;
        addPair(w, "x", "y");
        std::string path = dir.path().toStdString() + "/pairs.tsv";
        if (kind == "folder") {
            path = dir.path().toStdString();
        } else if (kind == "file") {
            writeBytes(path, file.toStdString());
        }
        importFile(w, path);
        QCOMPARE(w.dialogs.messages(), QStringList{message.arg(QString::fromStdString(path))});
        // For the file rows, even lines before the faulty one are not added; in every row only the
        // old pair remains.
        QCOMPARE(pairsOf(w), QStringList{"x | y"});
    }

    // No path is queued, so the open dialog is cancelled and the list stays.
    void importCancelledDoesNothing() {
        WindowFixture w;
        addPair(w, "x", "y");
        trigger(w, "导入…");
        QCOMPARE(w.dialogs.calls, QStringList{"open:替换对文件|*.tsv *.txt"});
        QCOMPARE(pairsOf(w), QStringList{"x | y"});
    }

    // The name is kept as chosen: no extension is added, and ".tsv" or ".txt" stays as typed.
    void exportWritesUtf8UnderTheChosenNameAndReadsBack_data() {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("tsv") << "pairs.tsv";
        QTest::newRow("no extension") << "pairs";
        QTest::newRow("txt") << "pairs.txt";
    }
    void exportWritesUtf8UnderTheChosenNameAndReadsBack() {
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        WindowFixture w;
        addPair(w, "\xC9\xBD", "\x94\x39\xFC\x36");  // 山 😀
        addPair(w, "\x95\x32\x82\x36", "a\tb\\c");   // 𠀀
        addPair(w, "\xCC\xEC", "\xB5\xD8");          // 天 地
        const QStringList before = pairsOf(w);
        const std::string path = dir.path().toStdString() + "/" + chosen.toStdString();
        w.dialogs.filePaths.push_back(path);
        trigger(w, "导出…");
        QCOMPARE(w.dialogs.calls, QStringList{"save:替换对文件|*.tsv *.txt"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{chosen});
        // The file is UTF-8 with a byte-order mark, one pair per LF-ended line, find and
        // replacement split by a tab; the tab and backslash inside a replacement are written as \t
        // and \\.
        QCOMPARE(readBytes(path), std::string("\xEF\xBB\xBF"
                                              "山\t😀\n𠀀\ta\\tb\\\\c\n天\t地\n"));

        // Yes is queued for the question that 清空 asks first.
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        trigger(w, "清空");
        QVERIFY(pairsOf(w).isEmpty());
        importFile(w, path);
        // Read back, the file gives the same pairs in the same order.
        QCOMPARE(pairsOf(w), before);
        QVERIFY(w.dialogs.messages().isEmpty());
    }

    void exportFailuresAreReported() {
        QTemporaryDir dir;
        WindowFixture w;
        addPair(w, "a", "b");
        const std::string missing = dir.path().toStdString() + "/missing/pairs.tsv";
        w.dialogs.filePaths.push_back(missing);
        trigger(w, "导出…");
        QCOMPARE(w.dialogs.messages().size(), 1);
        QVERIFY(w.dialogs.messages()[0].startsWith(
            QStringLiteral("无法写入文件：%1\n原因：").arg(QString::fromStdString(missing))));

        // A byte that is no GB18030 character has no UTF-8 form: refused, nothing written.
        addPair(w, "\x80", "x");
        // The lone byte 0x80 added above makes pair 2 after "a"/"b"; the whole export is refused
        // and no file is made.
        const std::string path = dir.path().toStdString() + "/pairs.tsv";
        w.dialogs.filePaths.push_back(path);
        trigger(w, "导出…");
        QCOMPARE(w.dialogs.messages().size(), 2);
        QVERIFY(w.dialogs.messages()[1].startsWith(QStringLiteral("第 2 对替换对")));
        QVERIFY(w.dialogs.messages()[1].endsWith(QStringLiteral("无法写成 UTF-8，没有导出。")));
        QVERIFY(!QFile::exists(QString::fromStdString(path)));

        trigger(w, "导出…");  // cancelled
        QCOMPARE(w.dialogs.messages().size(), 2);
        // No file is in the folder: the refused export and the cancel wrote nothing.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void clearAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes empties both") << true;
        QTest::newRow("No keeps them") << false;
    }
    void clearAsksFirst() {
        QFETCH(bool, yes);
        WindowFixture w;
        addPair(w, "a", "1");
        addPair(w, "b", "2");
        w.dialogs.answers.push_back(yes ? QuestionAnswer::Yes : QuestionAnswer::No);
        trigger(w, "清空");
        // One recorded call, the question, whichever way it is answered.
        QCOMPARE(w.dialogs.calls, QStringList{question("清空替换对", "确定要清空全部替换对吗？")});
        QCOMPARE(pairsOf(w), yes ? QStringList() : (QStringList{"a | 1", "b | 2"}));
    }

    void listsFollowEachOther_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("finds lead") << "列表框2"
                                    << "列表框6";
        QTest::newRow("replacements lead") << "列表框6"
                                           << "列表框2";
    }
    void listsFollowEachOther() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTemporaryDir dir;
        WindowFixture w;
        // Tab index 2 is shown so that both lists have real sizes and scroll bars.
        w.window->tabControl()->setCurrentIndex(2);  // 替换
        ListBox* lead = w.find<ListBox>(from.toUtf8().constData());
        ListBox* other = w.find<ListBox>(to.toUtf8().constData());
        std::string file;
        for (int i = 0; i < 1200; ++i) {
            // 1200 lines from f0000\tr0000 to f1199\tr1199, with four digits and leading zeros.
            file += QStringLiteral("f%1\tr%1\n").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        }
        const std::string path = dir.path().toStdString() + "/many.tsv";
        writeBytes(path, file);
        // Thousands of pairs reach each view as one insertion.
        QSignalSpy inserted(lead->model(), &QAbstractItemModel::rowsInserted);
        importFile(w, path);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(lead->entryCount(), 1200);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

        // Their rows line up, as far as the list with less room to scroll can follow.
        auto sameTopRow = [](ListBox* a, ListBox* b) {
            // Scroll positions are clamped to the smaller maximum: if one list can reach 1180 and
            // the other 1175, positions 1180 and 1175 count as the same top row.
            const int reach =
                std::min(a->verticalScrollBar()->maximum(), b->verticalScrollBar()->maximum());
            return std::min(a->verticalScrollBar()->value(), reach) ==
                   std::min(b->verticalScrollBar()->value(), reach);
        };
        // A row counts as shown when its rectangle meets the viewport's.
        auto showsRow = [](ListBox* list, int row) {
            return list->visualRect(list->model()->index(row, 0))
                .intersects(list->viewport()->rect());
        };
        // A far row, one near the top and the last row, each chosen in the leading list.
        for (const int row : {1000, 3, 1199}) {
            lead->setCurrentIndex(lead->model()->index(row, 0));
            QCOMPARE(other->currentIndex().row(), row);
            QCOMPARE(other->selectedIndex(), row);
            QCOMPARE(lead->selectedIndex(), row);
            QVERIFY(showsRow(other, row));
            QVERIFY(showsRow(lead, row));
            QVERIFY(sameTopRow(lead, other));
        }

        // Scrolling either list moves the other to the same value, both ways.
        lead->verticalScrollBar()->setValue(600);
        QCOMPARE(other->verticalScrollBar()->value(), 600);
        QCOMPARE(other->indexAt(QPoint(2, 2)).row(), lead->indexAt(QPoint(2, 2)).row());
        other->verticalScrollBar()->setValue(20);
        QCOMPARE(lead->verticalScrollBar()->value(), 20);
        QVERIFY(showsRow(lead, 20) && showsRow(other, 20));
        // The lists differ in height, so in range: the one that can scroll further is not
        // pulled back by the other.
        QScrollBar* bar = lead->verticalScrollBar();
        // showsRow then confirms that the leading list shows the last row, 1199.
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(showsRow(lead, 1199));
    }

    void deletingAPairKeepsTheListsAligned_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << QStringList{"b | 2", "c | 3"};
        QTest::newRow("middle") << 1 << QStringList{"a | 1", "c | 3"};
        QTest::newRow("last") << 2 << QStringList{"a | 1", "b | 2"};
    }
    void deletingAPairKeepsTheListsAligned() {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        WindowFixture w;
        addPair(w, "a", "1");
        addPair(w, "b", "2");
        addPair(w, "c", "3");
        ListBox* finds = w.find<ListBox>("列表框2");
        finds->setCurrentIndex(finds->model()->index(row, 0));
        // Double-clicking the find list removes the pair at its current row from both lists.
        emit finds->doubleClickedList();
        QCOMPARE(pairsOf(w), left);
    }

    void enterInTheReplacementBoxAdds() {
        WindowFixture w;
        auto* find = w.find<TextLineEdit>("编辑框4");
        auto* replacement = w.find<TextLineEdit>("编辑框5");
        find->setEncodedText("\xC9\xBD");
        replacement->setEncodedText("\xCB\xAE");
        // Return adds the pair as 按钮6 does and empties both boxes.
        QTest::keyClick(replacement, Qt::Key_Return);
        QCOMPARE(pairsOf(w), QStringList{"\\xc9\\xbd | \\xcb\\xae"});
        QVERIFY(find->encodedText().empty() && replacement->encodedText().empty());

        replacement->setEncodedText("x");
        // Enter, the keypad key, also tries to add; with no find text it is refused with the
        // message.
        QTest::keyClick(replacement, Qt::Key_Enter);
        QCOMPARE(w.dialogs.messages(), QStringList{"您没有选择需要替换的文字！"});
        QCOMPARE(pairsOf(w).size(), 1);
    }

    void addAsksAboutASelfFeedingPair_data() {
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("asked");  // the pair as the question names it; empty: none
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("added");
        // Rows give the pair, the line the question must name it by, the answer and whether it is
        // added; a replacement holding its find, at its start or its end, is asked about.
        QTest::newRow("Yes adds") << QByteArray("\xC9\xBD") << QByteArray("\xC9\xBD\xCB\xAE")
                                  << "“山” → “山水”" << true << true;
        QTest::newRow("No adds nothing") << QByteArray("\xC9\xBD") << QByteArray("\xCB\xAE\xC9\xBD")
                                         << "“山” → “水山”" << false << false;
        // A tab shows as \t in the question.
        QTest::newRow("tab shown as its escape")
            << QByteArray("a") << QByteArray("\ta") << "“a” → “\\ta”" << true << true;
        // No question comes when the replacement does not hold the find, and the pair is added.
        QTest::newRow("not held") << QByteArray("\xC9\xBD") << QByteArray("\xCB\xAE") << "" << false
                                  << true;
        // 剿 is BD CB, the bytes across the join of 山 and 水: no whole character.
        QTest::newRow("bytes across characters")
            << QByteArray("\xBD\xCB") << QByteArray("\xC9\xBD\xCB\xAE") << "" << false << true;
    }
    void addAsksAboutASelfFeedingPair() {
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, asked);
        QFETCH(bool, yes);
        QFETCH(bool, added);
        WindowFixture w;
        // An answer is queued only for rows that expect a question.
        if (!asked.isEmpty()) {
            w.dialogs.answers.push_back(yes ? QuestionAnswer::Yes : QuestionAnswer::No);
        }
        addPair(w, find.toStdString(), replacement.toStdString());
        // Either exactly that question, with the pair on a line after the opening, or no call at
        // all.
        QCOMPARE(w.dialogs.calls,
                 asked.isEmpty()
                     ? QStringList()
                     : QStringList{question("添加替换对", kSelfFeeding + "\n" + asked)});
        QCOMPARE(pairsOf(w),
                 added ? shown({{find.toStdString(), replacement.toStdString()}}) : QStringList());
        // Refused, the pair stays in the boxes to be changed.
        QCOMPARE(w.find<TextLineEdit>("编辑框4")->encodedText().empty(), added);
    }

    void importAsksOnceAboutSelfFeedingPairs_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("pairs");
        const QString shan = "\\xc9\\xbd", shui = "\\xcb\\xae", tian = "\\xcc\\xec",
                      di = "\\xb5\\xd8";
        // Yes adds all three pairs in file order; No keeps only the pair whose replacement does
        // not hold its find.
        QTest::newRow("Yes: the whole file")
            << true
            << QStringList{shan + " | " + shan + shui, tian + " | " + di,
                           shui + " | " + shui + shui};
        QTest::newRow("No: the file without them") << false << QStringList{tian + " | " + di};
    }
    void importAsksOnceAboutSelfFeedingPairs() {
        QFETCH(bool, yes);
        QFETCH(QStringList, pairs);
        QTemporaryDir dir;
        WindowFixture w;
        const std::string path = dir.path().toStdString() + "/pairs.tsv";
        writeBytes(path, "山\t山水\n天\t地\n水\t水水\n");
        w.dialogs.answers.push_back(yes ? QuestionAnswer::Yes : QuestionAnswer::No);
        importFile(w, path);
        // One question for the whole file, naming both self-feeding pairs in file order.
        QCOMPARE(w.dialogs.calls.last(),
                 question("添加替换对", kSelfFeeding + "\n“山” → “山水”\n“水” → “水水”"));
        QCOMPARE(pairsOf(w), pairs);
    }

    void importNamesTwentySelfFeedingPairsAtMost() {
        QTemporaryDir dir;
        WindowFixture w;
        std::string file = "keep\tthis\n";
        // keep\tthis, followed by 25 self-feeding pairs from f00\tf00x to f24\tf24x.
        for (int i = 0; i < 25; ++i) {
            file += QStringLiteral("f%1\tf%1x\n").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        }
        const std::string path = dir.path().toStdString() + "/pairs.tsv";
        writeBytes(path, file);
        w.dialogs.answers.push_back(QuestionAnswer::No);
        importFile(w, path);
        QCOMPARE(w.dialogs.calls.size(), 2);  // the dialog, one question
        const QStringList lines = w.dialogs.calls.last().split('\n');
        // 22 lines: the opening, 20 named pairs f00 to f19, and a closing "……"; f20 to f24 go
        // unnamed.
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines[0], question("添加替换对", kSelfFeeding));
        QCOMPARE(lines[1], QStringLiteral("“f00” → “f00x”"));
        QCOMPARE(lines[20], QStringLiteral("“f19” → “f19x”"));
        QCOMPARE(lines[21], QStringLiteral("……"));
        // No drops all 25 self-feeding pairs, named or not, and keeps the other.
        QCOMPARE(pairsOf(w), QStringList{"keep | this"});
    }
};

// main() runs every private slot; the .moc include supplies this class's Q_OBJECT code.
QTEST_MAIN(PairListTest)
#include "PairListTest.moc"
