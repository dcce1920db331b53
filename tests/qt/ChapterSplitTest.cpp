// 按章节分割… of the split page on real novels, and the chapters merged back on the merge
// page.
#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <iconv.h>

#include <filesystem>

#include "WindowFixture.h"
#include "jobs/MergeJob.h"

using namespace vorlane;

namespace {

// UTF-8 into GBK with the system's converter, not the program's.
std::string toGbk(const std::string& utf8) {
    // The output buffer is twice the input plus 16 bytes, which is enough because GBK never needs
    // more bytes for a character than UTF-8 does (a CJK character goes from 3 bytes to 2). A
    // character GBK lacks makes iconv return (size_t)-1, and the empty string comes back then.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2 + 16, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    const std::size_t done = iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) {
        return {};
    }
    // room is whatever iconv left unused, so the string is cut to the bytes written. For example,
    // 第一章 is 9 bytes of UTF-8: out starts at 34 bytes, 28 are left, and 6 remain.
    out.resize(out.size() - room);
    return out;
}

// The novel's pieces, each starting at a heading line (the first at the file's start).
const std::string kPreface = "风起云涌\r\n作者：某人\r\n\r\n";
const std::string kOne = "第一章 风起\r\n" + [] {
    std::string body;
    for (int i = 0; i < 120; ++i) {
        body += "山";
    }
    return body;
}() + "\r\n";
// Short, and holding lines that look like headings but are none.
const std::string kTwo = "第二章 云涌\r\n第3节课\r\n第2集合\r\n他说：明天再来。\r\n";
// Follows 第二章 directly, so the table should warn that 第三章 is missing.
const std::string kFour = "第四章 雨落\r\n" + [] {
    std::string body;
    for (int i = 0; i < 150; ++i) {
        body += "水";
    }
    return body;
}() + "\r\n";

}  // namespace

// Drives the split action through the real window, with WindowFixture's dialog queues answering
// each box in the order the action asks, and checks both the files written and the text each box
// showed.
class ChapterSplitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Every name resolves inside the temporary folder that init makes fresh for each test
    // function.
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    static void splitByChapters(WindowFixture& w) {
        w.window->findChild<QAction*>(QStringLiteral("按章节分割…"))->trigger();
    }
    static QStringList filesIn(const std::string& folder) {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
    }
    std::string novel() const { return toGbk(kPreface + kOne + kTwo + kFour); }

  private slots:
    // Qt Test calls init before each test function, so the previous folder and its files go away
    // with the old QTemporaryDir.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void showsTheTableThenWritesTheChaptersOnce() {
        writeBytes(path("风起.txt"), novel());
        WindowFixture w;
        // The item is in the split page's context menu.
        QAction* item = w.window->findChild<QAction*>(QStringLiteral("按章节分割…"));
        QVERIFY(item != nullptr);
        QCOMPARE(item->parentWidget()->contextMenuPolicy(), Qt::ActionsContextMenu);

        // Queued answers, in the order they are asked: the novel to open, an empty rule choice
        // that leaves the preselected rule, and Yes to the confirm box.
        w.dialogs.filePaths.push_back(path("风起.txt"));
        w.dialogs.choices.push_back(std::vector<int>{});
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        splitByChapters(w);

        // The four boxes are open, choose, confirm and the closing message.
        QCOMPARE(w.dialogs.calls.size(), 4);
        QCOMPARE(w.dialogs.calls[0], QStringLiteral("open:txt|*.txt"));
        // Every rule with its example, the Chinese one preselected.
        const QString choose = w.dialogs.calls[1];
        QVERIFY2(choose.startsWith(QStringLiteral("choose:按章节分割|标题规则")),
                 qPrintable(choose));
        QVERIFY(choose.endsWith(QStringLiteral("=0")));
        for (const char* example : {"第一章 风起 / 楔子", "楔子 / 番外二 重逢",
                                    "Chapter 12 The Storm", "自定义正则表达式"}) {
            QVERIFY2(choose.contains(QString::fromUtf8(example)), example);
        }
        // The box says what was found and what looks wrong, and where it will write.
        const QString confirm = w.dialogs.calls[2];
        // The preface is not counted as a chapter, so 3 are found. The warnings are text before
        // the first heading, the short 第二章 and the gap before 第四章.
        QVERIFY2(confirm.startsWith(
                     QStringLiteral("confirm:按章节分割|风起.txt\n找到 3 章（GBK），3 个警告")),
                 qPrintable(confirm));
        QVERIFY(confirm.contains(QString::fromStdString(path("风起"))));
        // The table: one row a piece, a line under it for each warning.
        const QStringList table = w.dialogs.details.value(0).split(QLatin1Char('\n'));
        QVERIFY2(table.size() >= 8, qPrintable(w.dialogs.details.value(0)));
        QVERIFY(table[1].startsWith(QStringLiteral("0000")));
        QVERIFY(table[1].contains(QStringLiteral("第一个标题前的文字")));
        QVERIFY(table[2].contains(QStringLiteral("第一个标题前有文字")));
        QVERIFY(table[3].startsWith(QStringLiteral("0001")));
        // Line 4; 130 characters, the heading's line and the line ends counted.
        QVERIFY2(table[3].endsWith(QStringLiteral("     4     130  第一章 风起")),
                 qPrintable(table[3]));
        QVERIFY(table[4].startsWith(QStringLiteral("0002")));
        QVERIFY(table[4].contains(QStringLiteral("第二章 云涌")));
        QVERIFY(table[5].contains(QStringLiteral("只有 ")));
        QVERIFY(table[6].startsWith(QStringLiteral("0003")));
        QVERIFY(table[6].contains(QStringLiteral("第四章 雨落")));
        QVERIFY(table[7].contains(QStringLiteral("缺少第")));

        const std::string folder = path("风起");
        // 第3节课 and 第2集合 start no file of their own, because all of kTwo lands in 0002.
        QCOMPARE(filesIn(folder), (QStringList{"0000 正文前.txt", "0001 第一章 风起.txt",
                                               "0002 第二章 云涌.txt", "0003 第四章 雨落.txt"}));
        // Each piece comes back byte for byte in GBK, CR LF included.
        QCOMPARE(readBytes(folder + "/0000 正文前.txt"), toGbk(kPreface));
        QCOMPARE(readBytes(folder + "/0001 第一章 风起.txt"), toGbk(kOne));
        QCOMPARE(readBytes(folder + "/0002 第二章 云涌.txt"), toGbk(kTwo));
        QCOMPARE(readBytes(folder + "/0003 第四章 雨落.txt"), toGbk(kFour));
        QVERIFY2(w.dialogs.calls[3].startsWith(QStringLiteral("message:已把 4 个文件写到：")),
                 qPrintable(w.dialogs.calls[3]));
        QVERIFY(w.dialogs.calls[3].contains(QString::fromStdString(folder)));

        // Again: the folder is there, so nothing is written and the box says why.
        writeBytes(path("风起.txt"), toGbk("第一章 别的\r\n"));
        // Cleared so that last() can only be this run's box.
        w.dialogs.calls.clear();
        w.dialogs.filePaths.push_back(path("风起.txt"));
        w.dialogs.choices.push_back(std::vector<int>{});
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        splitByChapters(w);
        QVERIFY2(w.dialogs.calls.last().contains(QStringLiteral("文件夹已经存在")),
                 qPrintable(w.dialogs.calls.last()));
        QCOMPARE(filesIn(folder).size(), 4);
        QCOMPARE(readBytes(folder + "/0001 第一章 风起.txt"), toGbk(kOne));
    }

    void cancelledAnywhereWritesNothing_data() {
        QTest::addColumn<bool>("fileChosen");
        QTest::addColumn<bool>("ruleChosen");
        QTest::addColumn<int>("calls");
        // calls is how many boxes open before the cancel. With no file queued, the open box gives
        // nothing and the run stops after 1 box.
        QTest::newRow("no novel") << false << false << 1;
        QTest::newRow("no rule") << true << false << 2;
        QTest::newRow("the table cancelled") << true << true << 3;
    }
    void cancelledAnywhereWritesNothing() {
        QFETCH(bool, fileChosen);
        QFETCH(bool, ruleChosen);
        QFETCH(int, calls);
        writeBytes(path("风起.txt"), novel());
        WindowFixture w;
        if (fileChosen) {
            w.dialogs.filePaths.push_back(path("风起.txt"));
        }
        if (ruleChosen) {
            w.dialogs.choices.push_back(std::vector<int>{});
        }
        // No matters only in the third row, where it cancels the confirm box. The other rows stop
        // earlier.
        w.dialogs.answers.push_back(QuestionAnswer::No);
        splitByChapters(w);
        QCOMPARE(w.dialogs.calls.size(), calls);
        QVERIFY(w.dialogs.messages().isEmpty());
        QVERIFY(!std::filesystem::exists(path("风起")));
    }

    void otherRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("pattern");  // typed for the custom rule
        QTest::addColumn<QString>("shown");    // the start of the box that follows
        QTest::addColumn<bool>("written");
        // The pattern matches the three chapter headings but not the preface, so 3 chapters are
        // found.
        QTest::newRow("custom") << 4 << QStringLiteral("^第[一二四]章")
                                << "confirm:按章节分割|风起.txt\n找到 3 章" << true;
        // 明天 matches only the dialogue line inside kTwo, so that line becomes the one chapter
        // heading.
        QTest::newRow("custom, a line inside")
            << 4 << QStringLiteral("明天") << "confirm:按章节分割|风起.txt\n找到 1 章" << true;
        // The unclosed parenthesis does not compile, so a message replaces the confirm box and
        // nothing is written.
        QTest::newRow("custom that does not compile")
            << 4 << QStringLiteral("第(章") << "message:正则表达式有误（第 " << false;
        QTest::newRow("english finds none")
            << 3 << QString() << QStringLiteral("message:%NOVEL%\n里没有找到符合这个规则的标题行")
            << false;
    }
    void otherRules() {
        QFETCH(int, rule);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QFETCH(bool, written);
        // The rows are made before init makes the folder.
        shown.replace(QStringLiteral("%NOVEL%"), QString::fromStdString(path("风起.txt")));
        writeBytes(path("风起.txt"), novel());
        WindowFixture w;
        w.dialogs.filePaths.push_back(path("风起.txt"));
        w.dialogs.choices.push_back(std::vector<int>{rule});
        w.dialogs.inputs.push_back(pattern);
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        splitByChapters(w);
        // open, choose, the pattern's input box for the custom rule, then the box.
        const QString box = w.dialogs.calls.value(rule == 4 ? 3 : 2);
        QVERIFY2(box.startsWith(shown), qPrintable(box));
        QCOMPARE(std::filesystem::exists(path("风起")), written);
    }

    void mergingTheChaptersGivesTheNovelBack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("GBK") << QByteArray::fromStdString(novel());
        QTest::newRow("UTF-8 with a BOM")
            << QByteArray::fromStdString("\xEF\xBB\xBF" + kPreface + kOne + kTwo + kFour);
        QTest::newRow("no text before the first heading")
            << QByteArray::fromStdString(toGbk(kOne + kTwo + kFour));
    }
    void mergingTheChaptersGivesTheNovelBack() {
        QFETCH(QByteArray, bytes);
        writeBytes(path("风起.txt"), bytes.toStdString());
        WindowFixture w;
        w.dialogs.filePaths.push_back(path("风起.txt"));
        w.dialogs.choices.push_back(std::vector<int>{});
        w.dialogs.answers.push_back(QuestionAnswer::Yes);
        splitByChapters(w);
        const QStringList written = filesIn(path("风起"));
        QVERIFY(written.size() >= 3);
        // If every chapter keeps the mark, the merge must still give back exactly one mark at the
        // start, because the final compare is byte for byte.
        if (bytes.startsWith("\xEF\xBB\xBF")) {  // every chapter keeps the mark
            for (const QString& name : written) {
                QVERIFY(readBytes(path("风起/") + name.toStdString()).starts_with("\xEF\xBB\xBF"));
            }
        }

        // The merge page: 批量选择 of the folder, 开始合并, 保存.
        w.dialogs.folders.push_back(path("风起"));
        QVERIFY(w.scanWith("按钮14"));
        QCOMPARE(w.find<ListBox>("列表框3")->entryCount(), written.size());
        // The spy is attached before the click so a quick finish is still caught.
        QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        // Queued before 保存 is clicked, because the save box takes the next queued path.
        w.dialogs.filePaths.push_back(path("合并.txt"));
        w.click("按钮17");
        QCOMPARE(QByteArray::fromStdString(readBytes(path("合并.txt"))), bytes);
    }
};

// Makes a main that runs every private slot in order, along with the _data rows and init.
QTEST_MAIN(ChapterSplitTest)
#include "ChapterSplitTest.moc"
