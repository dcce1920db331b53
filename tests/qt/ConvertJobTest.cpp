// 编码 → 转换编码… over the select page's list, on real files, with the real window.
#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include "WindowFixture.h"
#include "files/ProgressBar.h"
#include "jobs/ConvertJob.h"

using namespace vorlane;

namespace {

// 中文\r\n第二行 in GBK: not valid UTF-8, so it is taken as GBK.
const std::string kGbk = "\xD6\xD0\xCE\xC4\r\n\xB5\xDA\xB6\xFE\xD0\xD0";
const std::string kGbkAsUtf8 = "中文\r\n第二行";
const std::string kUtf8 = "英文\nabc";
const std::string kUtf8AsGbk = "\xD3\xA2\xCE\xC4\nabc";
// A character GBK lacks, on line 2, column 3.
const std::string kEmoji = "第一行\n第二😀行";
const std::string kMark = "\xEF\xBB\xBF";

}  // namespace

class ConvertJobTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    static bool exists(const std::string& file) { return std::filesystem::exists(file); }

    static ConvertJob* job(WindowFixture& w) { return w.window->findChild<ConvertJob*>(); }
    // Triggers 编码 → 转换编码… and waits for the run to end (true), or for nothing to
    // start (false, at once).
    static bool convert(WindowFixture& w) {
        QSignalSpy done(job(w), &ConvertJob::finished);
        w.window->findChild<QAction*>(QStringLiteral("转换编码…"))->trigger();
        if (!job(w)->running() && done.isEmpty()) {
            return false;
        }
        return done.count() > 0 || done.wait(20000);
    }
    void list(WindowFixture& w, std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void convertsTheListedFiles_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("lineEnds");
        QTest::addColumn<QByteArray>("outA");  // empty: no output
        QTest::addColumn<QByteArray>("outB");
        QTest::addColumn<QByteArray>("outC");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("detailsSay");  // what the lines of a, b, c say

        auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("utf-8: the UTF-8 files unchanged")
            << 0 << 0 << bytes(kGbkAsUtf8) << QByteArray() << QByteArray()
            << QStringLiteral("共 3 个文件：转换 1 个，没有变化 2 个，没有转换 0 个")
            << QStringList{"已转换，GBK → UTF-8（无 BOM）", "没有变化，已是 UTF-8（无 BOM）",
                           "没有变化"};
        QTest::newRow("gbk: a character it lacks refused with its place")
            << 2 << 0 << QByteArray() << bytes(kUtf8AsGbk) << QByteArray()
            << QStringLiteral("共 3 个文件：转换 1 个，没有变化 1 个，没有转换 1 个")
            << QStringList{"没有变化，已是 GBK", "已转换，UTF-8 → GBK", "第 2 行第 3 列的字“😀”"};
        QTest::newRow("utf-8 with BOM and LF")
            << 1 << 2 << bytes(kMark + "中文\n第二行") << bytes(kMark + kUtf8)
            << bytes(kMark + kEmoji)
            << QStringLiteral("共 3 个文件：转换 3 个，没有变化 0 个，没有转换 0 个")
            << QStringList{"GBK → UTF-8（带 BOM），换行符 LF", "UTF-8 → UTF-8（带 BOM）", "已转换"};
        QTest::newRow("gb18030 with CR LF: the emoji has four bytes there")
            << 3 << 1 << QByteArray() << bytes("\xD3\xA2\xCE\xC4\r\nabc")
            << bytes("\xB5\xDA\xD2\xBB\xD0\xD0\r\n\xB5\xDA\xB6\xFE\x94\x39\xFC\x36\xD0\xD0")
            << QStringLiteral("共 3 个文件：转换 2 个，没有变化 1 个，没有转换 0 个")
            << QStringList{"没有变化，已是 GB18030", "UTF-8 → GB18030", "UTF-8 → GB18030"};
    }
    void convertsTheListedFiles() {
        QFETCH(int, target);
        QFETCH(int, lineEnds);
        QFETCH(QByteArray, outA);
        QFETCH(QByteArray, outB);
        QFETCH(QByteArray, outC);
        QFETCH(QString, summary);
        QFETCH(QStringList, detailsSay);
        writeBytes(path("a.txt"), kGbk);
        writeBytes(path("b.txt"), kUtf8);
        writeBytes(path("c.txt"), kEmoji);
        WindowFixture w;
        list(w, {"a.txt", "b.txt", "c.txt"});
        w.dialogs.choices.push_back(std::vector<int>{target, lineEnds});
        QVERIFY(convert(w));

        // The dialog offers the four targets and three line ends, UTF-8 without a mark
        // and the line ends kept preselected.
        QCOMPARE(w.dialogs.calls.first(),
                 QStringLiteral("choose:转换编码|转换为:UTF-8（无 BOM）/UTF-8（带 BOM）/GBK/"
                                "GB18030=0|换行符:保持原样/CR LF（Windows）/LF（Linux、macOS）=0"));
        const std::pair<const char*, QByteArray> expected[] = {
            {"a.txt", outA}, {"b.txt", outB}, {"c.txt", outC}};
        for (const auto& [name, bytes] : expected) {
            const std::string output = path(name) + ".bak.txt";
            QVERIFY2(bytes.isEmpty() != exists(output), name);
            if (!bytes.isEmpty()) {
                QCOMPARE(QByteArray::fromStdString(readBytes(output)), bytes);
            }
        }
        // The inputs stay as they were.
        QCOMPARE(readBytes(path("a.txt")), kGbk);
        QCOMPARE(readBytes(path("c.txt")), kEmoji);

        const QStringList shown = w.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("转换完成：")), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(summary), qPrintable(shown[0]));
        QCOMPARE(w.dialogs.details.size(), 1);
        const QStringList lines = w.dialogs.details[0].split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(lines[i].startsWith(
                         QString::fromStdString(path(std::string(1, char('a' + i)) + ".txt"))),
                     qPrintable(lines[i]));
            QVERIFY2(lines[i].contains(detailsSay[i]), qPrintable(lines[i]));
        }
        // A refused file is named in the box itself too, with why.
        if (!summary.endsWith(QStringLiteral("没有转换 0 个"))) {
            QVERIFY(shown[0].contains(QString::fromStdString(path("c.txt"))));
            QVERIFY(shown[0].contains(QStringLiteral("😀")));
        }
        QCOMPARE(w.find<ProgressBar>("进度条1")->position(), 3);
        QCOMPARE(w.find<QLabel>("标签9")->text(), QStringLiteral("100%"));
    }

    void nothingToDoOrCancelledWritesNothing() {
        writeBytes(path("a.txt"), kGbk);
        WindowFixture w;
        QVERIFY(!convert(w));  // an empty list
        QCOMPARE(
            w.dialogs.calls,
            QStringList{QStringLiteral("message:列表里没有文件，请先在“选择”页选择要转换的文件")});
        list(w, {"a.txt"});
        QVERIFY(!convert(w));  // the dialog cancelled
        QCOMPARE(w.dialogs.calls.size(), 2);
        QVERIFY(w.dialogs.calls[1].startsWith(QStringLiteral("choose:")));
        QVERIFY(!exists(path("a.txt.bak.txt")));
    }

    void readsAsTheEncodingMenuSaysAndNeverReplacesAnUnreadInput() {
        // 中文 in GBK, and a listed file that is a.txt's output name, listed after it.
        writeBytes(path("a.txt"), "\xD6\xD0\xCE\xC4");
        writeBytes(path("a.txt.bak.txt"), "\xBE\xC9");  // 旧
        writeBytes(path("u.txt"), "你好");
        WindowFixture w;
        list(w, {"a.txt", "a.txt.bak.txt", "u.txt"});
        // Forced GBK: the UTF-8 file's bytes are read as GBK characters, not guessed.
        w.window->findChild<QAction*>(QStringLiteral("GBK"))->trigger();
        w.dialogs.choices.push_back(std::vector<int>{0, 0});
        QVERIFY(convert(w));
        QCOMPARE(readBytes(path("a.txt.bak.txt")), "\xBE\xC9");  // not replaced before its read
        QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt")), "旧");
        // E4 BD A0 E5 A5 BD taken as GBK: 浣 犲 ソ — what the menu asked for.
        QCOMPARE(readBytes(path("u.txt.bak.txt")), "浣犲ソ");
        const QString shown = w.dialogs.messages().value(0);
        QVERIFY2(shown.contains(QStringLiteral("转换 2 个，没有变化 0 个，没有转换 1 个")),
                 qPrintable(shown));
        QVERIFY(w.dialogs.details.value(0)
                    .split(QLatin1Char('\n'))
                    .value(0)
                    .contains(QString::fromStdString(path("a.txt.bak.txt"))));
    }

    void aReplaceAndAConversionNeverRunTogether() {
        WindowFixture w;
        for (int i = 0; i < 400; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            writeBytes(path(name), std::string(20000, 'x') + kGbk);
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        w.dialogs.choices.push_back(std::vector<int>{});
        QSignalSpy done(job(w), &ConvertJob::finished);
        w.window->findChild<QAction*>(QStringLiteral("转换编码…"))->trigger();
        QVERIFY(job(w)->running());
        w.click("按钮1");  // 开始 of the batch replace
        QVERIFY(
            w.dialogs.messages().contains(QStringLiteral("正在转换编码，请等它结束后再替换。")));
        QVERIFY(done.wait(60000));
        QCOMPARE(readBytes(path("f399.txt.bak.txt")), std::string(20000, 'x') + kGbkAsUtf8);
    }

    void closingTheWindowStopsAndJoinsTheRun() {
        WindowFixture w;
        const std::string body = std::string(200000, 'y') + kGbk;
        for (int i = 0; i < 300; ++i) {
            const std::string name = "g" + std::to_string(i) + ".txt";
            writeBytes(path(name), body);
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        w.dialogs.choices.push_back(std::vector<int>{});
        w.window->findChild<QAction*>(QStringLiteral("转换编码…"))->trigger();
        QVERIFY(job(w)->running());
        w.window->exitCleanup();
        QVERIFY(!job(w)->running());
        // Every output there is whole; the run did not go on to the end.
        int outputs = 0;
        for (int i = 0; i < 300; ++i) {
            const std::string output = path("g" + std::to_string(i) + ".txt.bak.txt");
            if (exists(output)) {
                ++outputs;
                QCOMPARE(readBytes(output), std::string(200000, 'y') + kGbkAsUtf8);
            }
        }
        QVERIFY(outputs < 300);
        QCOMPARE(w.dialogs.messages().size(), 0);  // a stopped run shows no box
    }
};

QTEST_MAIN(ConvertJobTest)
#include "ConvertJobTest.moc"
