// The merge job on a real worker thread, and the split page, on real files.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/ProgressBar.h"
#include "files/TextBox.h"
#include "files/TextLineEdit.h"
#include "jobs/MergeJob.h"

using namespace vorlane;

class MergeAndSplitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

    static void runMerge(WindowFixture& w) {
        MergeJob* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void mergesInOrderCutsAtNulAndCountsMissingFiles() {
        writeBytes(path("a.txt"), "A\r\n");
        writeBytes(path("b.txt"), std::string("B\0hidden", 8));
        WindowFixture w;
        ListBox* list = w.find<ListBox>("列表框3");
        for (const char* name : {"a.txt", "b.txt", "a.txt", "missing.txt"}) {
            list->addEntry(Text(path(name)));
        }
        for (int run = 0; run < 2; ++run) {
            runMerge(w);
            QCOMPARE(w.find<ProgressBar>("进度条4")->position(), 4);
            QCOMPARE(w.find<ProgressBar>("进度条4")->maximumValue(), 4);
        }
        QCOMPARE(w.window->findChild<MergeJob*>()->mergedText(), Text("A\r\nBA\r\n"));
        const QStringList messages = w.dialogs.messages();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].startsWith(QStringLiteral("合并完成！请保存出去！")));
        QVERIFY(messages[0].contains(QStringLiteral("missing.txt")));
        QVERIFY(w.find<QPushButton>("按钮15")->isEnabled());
    }

    void saveNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "out"
                               << "out.txt";
        QTest::newRow("capitals") << "out.TXT"
                                  << "out.TXT.txt";
        QTest::newRow("middle") << "a.txt.bak"
                                << "a.txt.bak";
    }
    void saveNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir out;
        writeBytes(path("1.txt"), "12");
        WindowFixture w;
        w.find<ListBox>("列表框3")->addEntry(Text(path("1.txt")));
        runMerge(w);
        w.dialogs.filePaths.push_back(out.path().toStdString() + "/" + chosen.toStdString());
        w.click("按钮17");
        QCOMPARE(w.dialogs.calls.last(), QStringLiteral("save:txt|*.txt"));
        QCOMPARE(readBytes(out.path().toStdString() + "/" + written.toStdString()), "12");
        w.click("按钮17");  // cancelled: nothing more
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    }

    void pauseHoldsTheRunAndASaveWritesWholeFiles() {
        const std::string chunk(64 * 1024, 'x');
        WindowFixture w;
        ListBox* list = w.find<ListBox>("列表框3");
        for (int i = 0; i < 300; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            writeBytes(path(name), chunk);
            list->addEntry(Text(path(name)));
        }
        MergeJob* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        w.click("按钮15");
        w.click("按钮16");
        QCOMPARE(w.find<QPushButton>("按钮16")->text(), QStringLiteral("继续合并"));
        w.click("按钮15");  // a second start during the run starts nothing
        w.dialogs.filePaths.push_back(path("partial"));
        w.click("按钮17");
        const std::size_t saved = readBytes(path("partial.txt")).size();
        QCOMPARE(saved % chunk.size(), 0u);
        // The pause takes hold between files: the file being read when it came may still
        // be added, nothing after it.
        QTest::qWait(50);
        const std::size_t held = job->mergedText().size();
        QVERIFY(held - saved <= chunk.size());
        QTest::qWait(50);
        QCOMPARE(job->mergedText().size(), held);  // paused: nothing more was merged
        w.click("按钮16");
        QCOMPARE(w.find<QPushButton>("按钮16")->text(), QStringLiteral("停止合并"));
        QVERIFY(done.wait(20000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(job->mergedText().size(), 300 * chunk.size());
    }

    void splitModes() {
        writeBytes(path("s.txt"), "Hello\xA3\xAC\xCA\xC0\xBD\xE7!\r\n");  // Hello，世界!
        writeBytes(path("d.txt"), "\xB5\xDA\xD2\xBB\xD5\xC2###\xB5\xDA\xB6\xFE\xD5\xC2");
        WindowFixture w;
        auto* output = w.find<TextBox>("编辑框7");
        auto* bar = w.find<ProgressBar>("进度条3");

        w.dialogs.filePaths.push_back(path("s.txt"));
        w.click("按钮10");
        QCOMPARE(w.find<TextLineEdit>("编辑框6")->text(), QString::fromStdString(path("s.txt")));
        w.click("按钮11");  // no mode chosen: only cleared
        QVERIFY(output->encodedText().empty());
        QCOMPARE(bar->position(), 0);

        w.find<QRadioButton>("单选框2")->click();
        w.click("按钮11");
        w.click("按钮11");  // shown afresh, not appended
        QCOMPARE(output->encodedText(), Text("Hello!\r\n"));
        QCOMPARE(bar->maximumValue(), 8);
        QCOMPARE(bar->position(), 8);

        w.dialogs.filePaths.push_back(path("d.txt"));
        w.click("按钮10");
        w.click("按钮10");  // cancelled: the first file stays the source
        QCOMPARE(w.dialogs.messages(), QStringList{"未选择文件！"});
        QVERIFY(w.find<TextLineEdit>("编辑框6")->text().isEmpty());
        w.find<QRadioButton>("单选框3")->click();
        w.dialogs.inputs.push_back(QStringLiteral("###"));
        w.click("按钮11");
        QCOMPARE(w.dialogs.calls.last(),
                 QStringLiteral("input:输入要查找的内容！|取一段内容的前面|"));
        QCOMPARE(output->encodedText(), Text("\xB5\xDA\xD2\xBB\xD5\xC2"));
        w.dialogs.inputs.push_back(QStringLiteral("none"));
        w.click("按钮11");
        QCOMPARE(output->encodedText().size(), 15u);
        w.click("按钮11");  // cancelled input box: the empty delimiter keeps everything
        QCOMPARE(output->encodedText().size(), 15u);

        w.click("按钮12");
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral(
                     "文本分割采用两种方式！ 一种是提取非汉字！ 另一种是采用取某个字段的前段。"));
        QCOMPARE(w.find<QLabel>("标签8")->text(), QStringLiteral("100%"));
    }
};

QTEST_MAIN(MergeAndSplitTest)
#include "MergeAndSplitTest.moc"
