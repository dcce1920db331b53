// Regular-expression pairs, the match modes and dictionaries, driven through the real
// window: the 替换对 menu's 匹配方式, 正则表达式 and 导入词典…, what 添加 refuses, the marks
// in the lists through delete, clear, export and import, and real runs over real files.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <string_view>

#include "WindowFixture.h"
#include "files/EntryListModel.h"
#include "files/TextLineEdit.h"
#include "jobs/MatchChoice.h"
#include "jobs/PairEditor.h"
#include "jobs/ReplaceJob.h"
#include "text/TextCodec.h"

using namespace vorlane;

namespace {

const QString kOnePass = QStringLiteral("一遍替换（最长匹配）");
const QString kInTurn = QStringLiteral("逐对替换");

// Converts UTF-8 test text into the bytes of the given encoding. A text the encoding cannot hold
// stops the test through qFatal, so a data row never goes on to compare against a lossy
// conversion.
std::string encoded(const QString& text, Encoding encoding) {
    const EncodeResult bytes = convertText(text.toStdString(), Encoding::Utf8, encoding);
    if (!bytes.ok) {
        qFatal("test text not held by the encoding");
    }
    return bytes.bytes;
}

// The pairs as UTF-8 lines, "find | replacement", and " | regex" for a pattern.
QStringList pairsOf(const WindowFixture& w) {
    // The lists hold GB18030 bytes, so each entry is converted back to UTF-8 before it is compared
    // with the readable strings in the expectations.
    const ListBox* finds = w.find<ListBox>("列表框2");
    const ListBox* replacements = w.find<ListBox>("列表框6");
    auto shown = [](const Text& text) {
        return QString::fromStdString(
            convertText(text.view(), Encoding::Gb18030, Encoding::Utf8).bytes);
    };
    QStringList pairs;
    // A pair's pattern mark is read from the find list only. A literal pair shows as "山 | 水", a
    // pattern as "^第(\\d+)章 | 第$1回 | regex", and an empty replacement leaves two spaces between
    // the bars.
    for (int i = 0; i < std::max(finds->entryCount(), replacements->entryCount()); ++i) {
        pairs << shown(finds->entryText(i)) + " | " + shown(replacements->entryText(i)) +
                     (finds->entryMarked(i) ? " | regex" : "");
    }
    return pairs;
}

// Fills the find box 编辑框4 and the replacement box 编辑框5 with GB18030 bytes, then clicks 按钮6 as the
// user's 添加. Whether the pair becomes a pattern depends on the 正则表达式 check at that moment.
void typePair(WindowFixture& w, const QString& find, const QString& replacement) {
    w.find<TextLineEdit>("编辑框4")->setEncodedText(encoded(find, Encoding::Gb18030));
    w.find<TextLineEdit>("编辑框5")->setEncodedText(encoded(replacement, Encoding::Gb18030));
    w.click("按钮6");
}

// Menu items are found by object name anywhere under the window. A missing item stops the test at
// once instead of failing later on a null pointer.
QAction* item(const WindowFixture& w, const QString& name) {
    auto* action = w.window->findChild<QAction*>(name);
    if (action == nullptr) {
        qFatal("no menu item %s", qPrintable(name));
    }
    return action;
}

void trigger(WindowFixture& w, const QString& name) {
    item(w, name)->trigger();
}

// Reads the mode from the window's match choice rather than from the menu checks, so a test can
// set what the job would use against what the menu shows.
MatchMode modeOf(const WindowFixture& w) {
    return matchChoiceOf(w.window.get())->mode();
}

// The window's ReplaceJob child, whose finished and progressShown signals the run tests watch.
ReplaceJob* job(const WindowFixture& w) {
    return w.window->findChild<ReplaceJob*>();
}

}  // namespace

class PatternPairsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Joins a name onto this test's temporary folder. init makes a new folder before each test, so
    // files never carry over from one test to the next.
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    // Checks the 匹配方式 submenu, then the 正则表达式 toggle and the placeholder it puts in the find box,
    // then 导入词典…; none of these may open a dialog.
    void menuItemsCheckAsTheyShould() {
        WindowFixture w;
        QAction* modes = item(w, QStringLiteral("匹配方式"));
        QVERIFY(modes->menu() != nullptr);
        QStringList captions;
        for (QAction* choice : modes->menu()->actions()) {
            QVERIFY(choice->isCheckable());
            // Each choice's object name equals its caption, which is what lets item() find it by
            // the kOnePass and kInTurn strings.
            QCOMPARE(choice->objectName(), choice->text());
            QVERIFY(choice->actionGroup() != nullptr && choice->actionGroup()->isExclusive());
            captions << choice->text();
        }
        // The order is fixed: 逐对替换 comes first and is the default.
        QCOMPARE(captions, (QStringList{kInTurn, kOnePass}));
        QVERIFY(item(w, kInTurn)->isChecked());
        QVERIFY(!item(w, kOnePass)->isChecked());
        QCOMPARE(modeOf(w), MatchMode::InTurn);

        // Triggering the other item of the exclusive group unchecks the first, and the window's
        // mode follows the menu in both directions.
        trigger(w, kOnePass);
        QVERIFY(item(w, kOnePass)->isChecked());
        QVERIFY(!item(w, kInTurn)->isChecked());
        QCOMPARE(modeOf(w), MatchMode::OnePass);
        trigger(w, kInTurn);
        QVERIFY(item(w, kInTurn)->isChecked());
        QCOMPARE(modeOf(w), MatchMode::InTurn);

        QAction* patterns = item(w, QStringLiteral("正则表达式"));
        QVERIFY(patterns->isCheckable());
        QVERIFY(!patterns->isChecked());
        // Each trigger flips the check, and the pair editor follows it, so the next 添加 makes a
        // pattern pair.
        patterns->trigger();
        QVERIFY(w.window->findChild<PairEditor*>()->addsPatterns());
        // The box says what it takes while patterns are typed.
        QCOMPARE(w.find<TextLineEdit>("编辑框4")->placeholderText(), QStringLiteral("正则表达式"));
        patterns->trigger();
        QVERIFY(!w.window->findChild<PairEditor*>()->addsPatterns());
        QVERIFY(w.find<TextLineEdit>("编辑框4")->placeholderText().isEmpty());

        QVERIFY(!item(w, QStringLiteral("导入词典…"))->isCheckable());
        // dialogs.calls records every dialog the fixture answered. Empty means no toggle asked or
        // told anything.
        QVERIFY(w.dialogs.calls.isEmpty());
    }

    // Nothing is added; the pair stays in the boxes to be put right.
    void addRefusesWhatCannotRun_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("onePass");
        QTest::addColumn<QString>("message");
        // The first two rows do not compile, and their message carries the pattern library's own
        // text and the position it reports. The third compiles, but its replacement names group 2
        // of a one-group pattern. The last is refused because one-pass mode takes only plain
        // finds.
        QTest::newRow("unclosed group")
            << "^第(\\d+章"
            << "第$1回" << false
            << "正则表达式有误（第 8 个字符）：missing closing parenthesis\n没有添加。";
        QTest::newRow("nothing to repeat")
            << "*章"
            << "回" << false
            << "正则表达式有误（第 1 个字符）：quantifier does not follow a repeatable item\n"
               "没有添加。";
        QTest::newRow("a group the pattern lacks")
            << "第(\\d+)章"
            << "第$2回" << false
            << "替换内容有误（第 2 个字符）：表达式里没有第 2 组（$2）\n没有添加。";
        QTest::newRow("a pattern in one pass")
            << "^第(\\d+)章"
            << "第$1回" << true
            << "一遍替换（最长匹配）只能用普通的查找内容，正则表达式没有添加。"
               "要用正则表达式，请在“匹配方式”里选“逐对替换”。";
    }
    // Each row switches to one pass if asked and turns on 正则表达式 before typing. It then expects
    // exactly that one message and empty lists.
    void addRefusesWhatCannotRun() {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, onePass);
        QFETCH(QString, message);
        WindowFixture w;
        if (onePass) {
            trigger(w, kOnePass);
        }
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, find, replacement);
        QCOMPARE(w.dialogs.messages(), QStringList{message});
        QVERIFY(pairsOf(w).isEmpty());
        // Compares raw bytes rather than shown text: the box must still hold exactly what was
        // typed, so the user can correct it.
        QCOMPARE(w.find<TextLineEdit>("编辑框4")->encodedText(),
                 Text(encoded(find, Encoding::Gb18030)));
    }

    // Types a literal, three patterns and another literal. Every pair added while 正则表达式 stays on
    // is marked, not only the first.
    void patternsAreMarkedAndTheMarksStayWithTheirPairs() {
        WindowFixture w;
        typePair(w, "山", "水");
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "^第(\\d+)章", "第$1回");
        typePair(w, "^本章未完.*\\R", "");  // a pattern may replace with nothing
        typePair(w, "a", "aa");             // one pass of its own: no question
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "天", "地");
        QVERIFY(w.dialogs.calls.isEmpty());
        // The lists keep typing order, and an empty replacement is accepted for a pattern.
        QCOMPARE(pairsOf(w),
                 (QStringList{"山 | 水", "^第(\\d+)章 | 第$1回 | regex",
                              "^本章未完.*\\R |  | regex", "a | aa | regex", "天 | 地"}));

        // The mark is shown, never part of the text.
        const ListBox* finds = w.find<ListBox>("列表框2");
        // Row 1 is the first pattern; row 0 is the literal 山 pair.
        const QModelIndex pattern = finds->model()->index(1, 0);
        const QModelIndex literal = finds->model()->index(0, 0);
        // The 〔正则〕 prefix, the tooltip and the colour come from model roles only. entryText(1)
        // below still returns exactly the typed bytes.
        QCOMPARE(pattern.data().toString(), QStringLiteral("〔正则〕^第(\\d+)章"));
        QCOMPARE(pattern.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("正则表达式：^第(\\d+)章"));
        QCOMPARE(pattern.data(Qt::ForegroundRole).value<QColor>(),
                 QColor(EntryListModel::kMarkColour));
        QCOMPARE(finds->entryText(1), Text(encoded("^第(\\d+)章", Encoding::Gb18030)));
        QCOMPARE(literal.data().toString(), QStringLiteral("山"));
        // A literal has no foreground role at all, so the view draws it in its default colour.
        QVERIFY(!literal.data(Qt::ForegroundRole).isValid());
        // Replacement rows are shown plain even when their pair is a pattern.
        QCOMPARE(w.find<ListBox>("列表框6")->model()->index(1, 0).data().toString(),
                 QStringLiteral("第$1回"));

        ListBox* list = w.find<ListBox>("列表框2");
        // Selecting a row and emitting doubleClickedList deletes that pair from both lists. The
        // marks move up with their rows, so "^本章未完…" keeps its regex tag at its new index.
        list->setCurrentIndex(list->model()->index(1, 0));
        emit list->doubleClickedList();
        QCOMPARE(pairsOf(w), (QStringList{"山 | 水", "^本章未完.*\\R |  | regex", "a | aa | regex",
                                          "天 | 地"}));
        list->setCurrentIndex(list->model()->index(0, 0));
        emit list->doubleClickedList();
        QCOMPARE(pairsOf(w),
                 (QStringList{"^本章未完.*\\R |  | regex", "a | aa | regex", "天 | 地"}));

        // 清空 asks before clearing, and the queued Yes answers it.
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        trigger(w, QStringLiteral("清空"));
        typePair(w, "山", "水");  // no mark left behind by the cleared list
        QCOMPARE(pairsOf(w), QStringList{"山 | 水"});
    }

    // With a pattern at pair 2, choosing one pass is refused. The message names the pair by its
    // 1-based number, and both the mode and the menu stay on 逐对替换.
    void onePassIsRefusedWhileTheListHoldsAPattern() {
        WindowFixture w;
        typePair(w, "山", "水");
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "^第(\\d+)章", "第$1回");
        trigger(w, kOnePass);
        QCOMPARE(w.dialogs.messages(),
                 QStringList{"第 2 对是正则表达式，一遍替换（最长匹配）只能用普通的查找内容\n"
                             "匹配方式仍是“逐对替换”。"});
        QCOMPARE(modeOf(w), MatchMode::InTurn);
        QVERIFY(item(w, kInTurn)->isChecked());
        QVERIFY(!item(w, kOnePass)->isChecked());

        // Deleting row 1, the only pattern, clears the way. The same trigger then succeeds without
        // a further message, so the count stays at the earlier one.
        ListBox* list = w.find<ListBox>("列表框2");
        list->setCurrentIndex(list->model()->index(1, 0));
        emit list->doubleClickedList();
        trigger(w, kOnePass);
        QCOMPARE(modeOf(w), MatchMode::OnePass);
        QVERIFY(item(w, kOnePass)->isChecked());
        QCOMPARE(w.dialogs.messages().size(), 1);
    }

    // A real run over a real file, the pairs typed or imported as a user would.
    void runsFollowTheMenu_data() {
        QTest::addColumn<QString>("encoding");  // the file's
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("pairs");  // find TAB replacement
        QTest::addColumn<bool>("patterns");
        QTest::addColumn<QString>("dictionary");  // imported after the pairs
        QTest::addColumn<bool>("onePass");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("count");
        // In one pass each character is replaced once, so "甲乙乙甲" becomes "乙甲甲乙" with 4
        // replacements. In turn, 甲→乙 first makes "乙乙乙乙" (2), then 乙→甲 turns all four into 甲 (4), 6
        // in all.
        const QStringList swap{"甲\t乙", "乙\t甲"};
        QTest::newRow("one pass swaps")
            << "GBK"
            << "甲乙乙甲" << swap << false << "" << true << "乙甲甲乙" << 4;
        QTest::newRow("in turn, the same pairs")
            << "GBK"
            << "甲乙乙甲" << swap << false << "" << false << "甲甲甲甲" << 6;
        // Only the first candidate after the tab is kept: 發, not 髮. In one pass, "头发发财" takes
        // 头发→頭髮 at the start, then 发→發, 2 replacements. In turn, 发 goes first and makes 头發發财 (2),
        // then 头→頭 (1); 头发 no longer occurs, giving 頭發發财 with 3.
        const QString table = "发\t發 髮\n头\t頭\n头发\t頭髮\n";
        QTest::newRow("one pass, a phrase table: the longest find wins")
            << "GBK"
            << "头发发财" << QStringList() << false << table << true << "頭髮發财" << 2;
        QTest::newRow("in turn, the same table")
            << "GBK"
            << "头发发财" << QStringList() << false << table << false << "頭發發财" << 3;
        // ^ anchors at each line start, so the 第3章 inside 正文第3章 is untouched. \d also matches the
        // full-width digits of 第１２章, giving 2 replacements, and the CRLF line ends survive.
        QTest::newRow("a pattern renumbers chapters, full-width digits too")
            << "GBK"
            << "第12章 起\r\n正文第3章\r\n第１２章\r\n"
            << QStringList{"^第(\\d+)章\t第$1回"} << true << "" << false
            << "第12回 起\r\n正文第3章\r\n第１２回\r\n"
            << 2;
        // \R takes the line break with the line, so both 本章未完 lines leave with their CRLF (2
        // replacements). The file is GB18030, so 𠀀 round-trips.
        QTest::newRow("a pattern takes out a line")
            << "GB18030"
            << "甲\r\n本章未完，请点击下一页继续阅读\r\n乙𠀀\r\n本章未完\r\n"
            << QStringList{"^本章未完.*\\R\t"} << true << "" << false << "甲\r\n乙𠀀\r\n"
            << 2;
        // The lookahead matches an empty position before a non-space at line start. 段一 and 段三 gain
        // the indent; the empty line has no \S; and, as the expected output shows, the line
        // already starting with the full-width space is left alone. That makes 2.
        QTest::newRow("a pattern indents paragraphs")
            << "UTF-8"
            << "段一\n\n　　段二\n段三" << QStringList{"^(?=\\S)\t　　"} << true << "" << false
            << "　　段一\n\n　　段二\n　　段三" << 2;
        // Pairs run in list order: the pattern makes 第1回, then the literal pair turns that 回 into
        // 节, one replacement each.
        QTest::newRow("a pattern, then a literal pair after it")
            << "GBK"
            << "第1章\r\n"
            << QStringList{"(\\d)章\t$1回", "回\t节"} << true << "" << false << "第1节\r\n"
            << 2;
    }
    void runsFollowTheMenu() {
        QFETCH(QString, encoding);
        QFETCH(QString, input);
        QFETCH(QStringList, pairs);
        QFETCH(bool, patterns);
        QFETCH(QString, dictionary);
        QFETCH(bool, onePass);
        QFETCH(QString, output);
        QFETCH(int, count);
        const Encoding fileEncoding = *encodingFromName(encoding.toStdString());
        writeBytes(path("a.txt"), encoded(input, fileEncoding));
        WindowFixture w;
        if (onePass) {
            trigger(w, kOnePass);
        }
        if (patterns) {
            trigger(w, QStringLiteral("正则表达式"));
        }
        // Each entry splits at its first tab. Field 0 is the find; field 1 onwards is the
        // replacement, which is empty when the entry ends in the tab.
        for (const QString& pair : pairs) {
            typePair(w, pair.section('\t', 0, 0), pair.section('\t', 1));
            // Only a row's first pair is a pattern.
            if (patterns) {
                trigger(w, QStringLiteral("正则表达式"));
                patterns = false;
            }
        }
        // The dictionary is imported after the typed pairs, so its entries are appended after
        // them.
        if (!dictionary.isEmpty()) {
            writeBytes(path("table.txt"), dictionary.toStdString());
            w.dialogs.filePaths.push_back(path("table.txt"));
            trigger(w, QStringLiteral("导入词典…"));
        }
        // 列表框1 is the file list. The run writes each result beside its input as name.bak.txt, and
        // the summary counts replacements over all pairs.
        w.find<ListBox>("列表框1")->addEntry(Text(path("a.txt")));
        QSignalSpy done(job(w), &ReplaceJob::finished);
        w.click("按钮1");
        QVERIFY(done.wait(60000));
        QCOMPARE(w.dialogs.messages(),
                 QStringList{
                     QStringLiteral("完成\n共 1 个文件，替换 %1 处，0 个文件没有变化").arg(count)});
        QCOMPARE(readBytes(path("a.txt.bak.txt")), encoded(output, fileEncoding));
    }

    // 开始 and 试运行 check the whole list first: a list that cannot run as the menu says
    // runs nothing, rather than skip the pair and call the files done.
    void aListThatCannotRunStartsNothing_data() {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("开始") << false;
        QTest::newRow("试运行") << true;
    }
    // The imported file holds a literal and then a pattern, and one-pass mode still takes it
    // whole. Only the start reports pair 2, for 开始 and 试运行 alike.
    void aListThatCannotRunStartsNothing() {
        QFETCH(bool, dryRun);
        writeBytes(path("a.txt"), "abc");
        writeBytes(path("pairs.tsv"), "b\tx\n^a\ty\tregex\n");
        WindowFixture w;
        trigger(w, kOnePass);
        // A pairs file comes in whole; the run says what stands in its way.
        w.dialogs.filePaths.push_back(path("pairs.tsv"));
        trigger(w, QStringLiteral("导入…"));
        QCOMPARE(pairsOf(w), (QStringList{"b | x", "^a | y | regex"}));
        w.find<ListBox>("列表框1")->addEntry(Text(path("a.txt")));
        QSignalSpy done(job(w), &ReplaceJob::finished);
        if (dryRun) {
            trigger(w, QStringLiteral("试运行"));
        } else {
            w.click("按钮1");
        }
        QCOMPARE(w.dialogs.messages(),
                 QStringList{"第 2 对是正则表达式，一遍替换（最长匹配）只能用普通的查找内容\n"
                             "没有开始替换。"});
        // Nothing was started: the job is idle, 按钮1 stays enabled, and no finished signal arrives
        // within 200 ms.
        QVERIFY(!job(w)->running());
        QVERIFY(w.find<QAbstractButton>("按钮1")->isEnabled());
        QVERIFY(!done.wait(200));
        // Only the two files the test wrote exist, so no output was made.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), (QStringList{"a.txt", "pairs.tsv"}));

        // In turn, b→x makes "axc" and then ^a→y makes "yxc".
        trigger(w, kInTurn);  // the same list in turn runs
        QVERIFY(done.isEmpty());
        w.click("按钮1");
        QVERIFY(done.wait(60000));
        QCOMPARE(readBytes(path("a.txt.bak.txt")), std::string("yxc"));
    }

    // The list is read again when each file starts: a pattern that comes into a one-pass
    // list meanwhile fails the files after it, by name, instead of being passed over.
    void aPatternImportedIntoAOnePassRunFailsTheFilesAfterIt() {
        // Builds at least 24u << 20 bytes, so the first file is still being worked on when the
        // test reacts to its progress.
        std::string big;
        while (big.size() < (24u << 20)) {
            big += "ba\xD6\xD0xyz\r\n";
        }
        writeBytes(path("big.txt"), big);
        writeBytes(path("small.txt"), "ba");
        writeBytes(path("pairs.tsv"), "^b\ty\tregex\n");
        WindowFixture w;
        trigger(w, kOnePass);
        typePair(w, "ba", "ab");
        for (const char* name : {"big.txt", "small.txt"}) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        QSignalSpy done(job(w), &ReplaceJob::finished);
        QSignalSpy shown(job(w), &ReplaceJob::progressShown);
        w.click("按钮1");
        // progressShown carries the label's name and the caption. With two files, 50% means
        // big.txt has begun.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(shown.begin(), shown.end(),
                        [](const QList<QVariant>& row) { return row.at(1) == "50%"; }),
            20000);
        // 按钮3 pauses the run, the list is changed while it waits, and the second click resumes it.
        w.click("按钮3");  // held while the list changes
        w.dialogs.filePaths.push_back(path("pairs.tsv"));
        trigger(w, QStringLiteral("导入…"));
        w.click("按钮3");
        QVERIFY(done.wait(60000));
        // The imported pattern becomes pair 2 and is seen when small.txt starts. That file fails
        // by name and gets no output, while big.txt, begun before the import, is written with
        // ba→ab only.
        QCOMPARE(
            w.dialogs.details.value(0).split('\n').value(1),
            QString::fromStdString(path("small.txt")) +
                QStringLiteral("：第 2 对是正则表达式，一遍替换（最长匹配）只能用普通的查找内容，"
                               "没有写出结果"));
        QVERIFY(!QFile::exists(QString::fromStdString(path("small.txt.bak.txt"))));
        QCOMPARE(readBytes(path("big.txt.bak.txt")).substr(0, 7), std::string("ab\xD6\xD0xyz"));
    }

    // The nested quantifier over 40 word characters not directly followed by '!' gives the matcher
    // a very large number of ways to split the run. The test expects that file to fail with its
    // pair named while the run goes on.
    void aRunawayPatternFailsItsFileAndTheRunGoesOn() {
        writeBytes(path("bad.txt"), std::string(40, 'a') + "?!");
        // "ab!" matches whole, so good.txt's output is "x" with the one replacement the summary
        // counts.
        writeBytes(path("good.txt"), "ab!");
        WindowFixture w;
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "(\\w+)+!", "x");
        for (const char* name : {"bad.txt", "good.txt"}) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        QSignalSpy done(job(w), &ReplaceJob::finished);
        w.click("按钮1");
        QVERIFY(done.wait(60000));
        const QString bad = QString::fromStdString(path("bad.txt"));
        const QString message = w.dialogs.messages().value(0);
        QVERIFY2(
            message.startsWith(QStringLiteral("完成\n共 2 个文件，替换 1 处，0 个文件没有变化\n\n"
                                              "有 1 个文件没有处理好：\n") +
                               bad + QStringLiteral("：第 1 对（正则表达式）")),
            qPrintable(message));
        // Exactly two detail lines, one per file, in list order.
        const QStringList details = w.dialogs.details.value(0).split('\n');
        QCOMPARE(details.size(), 2);
        QVERIFY2(details[0].startsWith(bad + QStringLiteral("：第 1 对（正则表达式）")) &&
                     details[0].endsWith(QStringLiteral("没有写出结果")),
                 qPrintable(details[0]));
        QCOMPARE(details[1],
                 QString::fromStdString(path("good.txt")) + QStringLiteral("：替换 1 处"));
        QVERIFY(!QFile::exists(QString::fromStdString(path("bad.txt.bak.txt"))));
        QCOMPARE(readBytes(path("good.txt.bak.txt")), std::string("x"));
    }

    // phrases.txt has a blank line and a CRLF ending; more.txt begins with a UTF-8 byte order
    // mark. Both are read, each keeping the first candidate after the tab (發, 後), appended after
    // x→y in import order.
    void dictionariesAreAppendedInFileOrder() {
        writeBytes(path("phrases.txt"), "头发\t頭髮\n\n发\t發 髮\r\n");
        writeBytes(path("more.txt"), "\xEF\xBB\xBF后\t後 后\n");
        WindowFixture w;
        typePair(w, "x", "y");
        for (const char* name : {"phrases.txt", "more.txt"}) {
            w.dialogs.filePaths.push_back(path(name));
            trigger(w, QStringLiteral("导入词典…"));
        }
        // Each import opens one file dialog, recorded with the 词典文件 caption and a *.txt filter.
        QCOMPARE(w.dialogs.calls, (QStringList{"open:词典文件|*.txt", "open:词典文件|*.txt"}));
        QCOMPARE(pairsOf(w), (QStringList{"x | y", "头发 | 頭髮", "发 | 發", "后 | 後"}));

        // No path is queued, so the list keeps its four pairs.
        trigger(w, QStringLiteral("导入词典…"));  // cancelled
        QCOMPARE(pairsOf(w).size(), 4);
    }

    // A replacement that holds its find grows without end only pair after pair; in one
    // pass it is never looked at again (tables keep words as they are this way).
    void dictionaryImportAsksAboutSelfFeedingPairsOnlyInTurn_data() {
        QTest::addColumn<bool>("onePass");
        QTest::newRow("in turn: asked") << false;
        QTest::newRow("one pass: not asked") << true;
    }
    // 干→干 is a pair whose replacement holds its find. In turn, a second dialog asks about it and
    // the queued No leaves it out, keeping 天→地. In one pass nothing is asked and both pairs come
    // in.
    void dictionaryImportAsksAboutSelfFeedingPairsOnlyInTurn() {
        QFETCH(bool, onePass);
        writeBytes(path("table.txt"), "干\t干 幹\n天\t地\n");
        WindowFixture w;
        if (onePass) {
            trigger(w, kOnePass);
        }
        w.dialogs.answers.push_back(QuestionAnswer::No);
        w.dialogs.filePaths.push_back(path("table.txt"));
        trigger(w, QStringLiteral("导入词典…"));
        QCOMPARE(w.dialogs.calls.size(), onePass ? 1 : 2);
        QCOMPARE(pairsOf(w),
                 onePass ? (QStringList{"干 | 干", "天 | 地"}) : QStringList{"天 | 地"});
    }

    void importsRefuseWholeFiles_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("file");  // empty: no file there
        QTest::addColumn<QString>("message");  // %1: the path
        const QString dictionary = QStringLiteral("导入词典…");
        // The rows cover a line without a tab, bytes that are not UTF-8, a candidate that is only
        // a space, blank lines only, a missing file, and a pairs file whose pattern does not
        // compile.
        QTest::newRow("dictionary: no tab on line 3")
            << dictionary << QByteArray("头\t頭\n\n发 發\n")
            << "词典文件第 3 行有误：没有制表符：每行应为 "
               "词<TAB>替换词（后面可以有空格隔开的其他候选）";
        QTest::newRow("dictionary: GBK")
            << dictionary << QByteArray("\xCD\xB7\t\xEE\x5E\n")
            << "词典文件第 1 行有误：不是 UTF-8 文字（词典文件要用 UTF-8）";
        QTest::newRow("dictionary: no candidate on line 2")
            << dictionary << QByteArray("头\t頭\n发\t \n")
            << "词典文件第 2 行有误：词和替换词都不能为空";
        QTest::newRow("dictionary: blank lines only")
            << dictionary << QByteArray("\n\r\n") << "词典文件里没有词条。";
        QTest::newRow("dictionary: missing")
            << dictionary << QByteArray() << "无法读取文件：%1\n原因：文件或文件夹不存在";
        QTest::newRow("pairs file: a pattern that does not compile")
            << "导入…" << QByteArray("山\t水\n第(\\d+章\t第$1回\tregex\n")
            << "替换对文件里第 2 对的正则表达式有误（第 7 个字符）：missing closing parenthesis\n"
               "没有导入。";
    }
    // Each case ends in one message, and the list keeps only the x→y typed first, so no line of a
    // refused file comes in.
    void importsRefuseWholeFiles() {
        QFETCH(QString, item);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        WindowFixture w;
        typePair(w, "x", "y");
        const std::string name = path("file.txt");
        // An empty QByteArray writes no file, which gives the missing-file case.
        if (!file.isEmpty()) {
            writeBytes(name, file.toStdString());
        }
        w.dialogs.filePaths.push_back(name);
        trigger(w, item);
        QCOMPARE(w.dialogs.messages(),
                 QStringList{message.contains("%1") ? message.arg(QString::fromStdString(name))
                                                    : message});
        QCOMPARE(pairsOf(w), QStringList{"x | y"});
    }

    // The find "(\\w+)\\\\" here is a pattern ending in an escaped backslash, and "a\\b" is a
    // literal holding a backslash.
    void exportAndImportKeepTheMarks() {
        WindowFixture w;
        typePair(w, "山", "水");
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "^第(\\d+)章", "第$1回");
        typePair(w, "[ \\t]+$", "");
        typePair(w, "(\\w+)\\\\", "\\U$1");
        trigger(w, QStringLiteral("正则表达式"));
        typePair(w, "a\\b", "c");
        const QStringList before = pairsOf(w);
        w.dialogs.filePaths.push_back(path("pairs.tsv"));
        trigger(w, QStringLiteral("导出…"));
        // A pattern's backslashes are its own and stay as they are.
        QCOMPARE(readBytes(path("pairs.tsv")),
                 std::string("\xEF\xBB\xBF"
                             "山\t水\n^第(\\d+)章\t第$1回\tregex\n[ \\t]+$\t\tregex\n"
                             "(\\w+)\\\\\t\\U$1\tregex\na\\\\b\tc\n"));

        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        trigger(w, QStringLiteral("清空"));
        w.dialogs.filePaths.push_back(path("pairs.tsv"));
        trigger(w, QStringLiteral("导入…"));
        // Importing after 清空 gives back the same list, marks included, with no message.
        QCOMPARE(pairsOf(w), before);
        QVERIFY(w.dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(PatternPairsTest)
#include "PatternPairsTest.moc"
