// The merge job on a real worker thread, and the split page, on real files.
#include <QLabel>
#include <QMenu>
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
    // dir_ is set only in init(), which QtTest runs before each test function and data row, so
    // path() is for use inside a test.
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

    // The spy is attached before 按钮15 is clicked so the run's finished signal is caught; the test
    // fails if it has not come within 20 seconds.
    static void runMerge(WindowFixture& w) {
        MergeJob* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
    }

  private slots:
    // Replacing the pointer destroys the old QTemporaryDir, which deletes its folder, so no test
    // sees another test's files.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void mergesInOrderAndAPartWithANulOrMissingLeavesNoResult() {
        writeBytes(path("a.txt"), "A\r\n");
        writeBytes(path("b.txt"), "B");
        WindowFixture w;
        ListBox* list = w.find<ListBox>("列表框3");
        for (const char* name : {"a.txt", "b.txt", "a.txt"}) {
            list->addEntry(Text(path(name)));
        }
        // Two runs on one list: the checks after the loop show that a second run replaces the
        // first result rather than adding to it.
        for (int run = 0; run < 2; ++run) {
            runMerge(w);
            // One progress step per entry: three entries give position 3 of 3.
            QCOMPARE(w.find<ProgressBar>("进度条4")->position(), 3);
            QCOMPARE(w.find<ProgressBar>("进度条4")->maximumValue(), 3);
        }
        // "A\r\n" + "B" + "A\r\n": the parts are joined in list order, byte for byte, with nothing
        // put between them.
        QCOMPARE(w.window->findChild<MergeJob*>()->mergedText(), Text("A\r\nBA\r\n"));
        QCOMPARE(w.dialogs.messages(),
                 (QStringList{"合并完成！请保存出去！", "合并完成！请保存出去！"}));
        QVERIFY(w.find<QPushButton>("按钮15")->isEnabled());

        // A part with a NUL is not cut short into the merge, and a missing part is no
        // empty text: no merged result, and each such part is named.
        writeBytes(path("nul.txt"), std::string("B\0hidden", 8));
        // The explicit length 8 above keeps the NUL and the bytes after it; the list now holds
        // five entries, two of them unreadable.
        list->addEntry(Text(path("nul.txt")));
        list->addEntry(Text(path("missing.txt")));
        runMerge(w);
        // Failed entries still count as steps: position 5.
        QCOMPARE(w.find<ProgressBar>("进度条4")->position(), 5);
        // One failed part drops the whole result, not only that part.
        QCOMPARE(w.window->findChild<MergeJob*>()->mergedText(), Text());
        // Both bad parts are named in list order, one per line; the NUL is the second byte of
        // "B\0hidden", so byte numbers count from 1.
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("合并没有完成：有 2 个文件无法读取，没有合并结果。\n") +
                     QString::fromStdString(path("nul.txt")) +
                     QStringLiteral("：第 2 个字节是 NUL，这不是文本文件\n") +
                     QString::fromStdString(path("missing.txt")) +
                     QStringLiteral("：无法读取（文件或文件夹不存在）"));
    }

    // Rows pair the name typed in the save dialog with the file that must appear: a name with no
    // ".txt" in it gets one appended, the match is case-sensitive, and ".txt" anywhere in the
    // name, not only at its end, keeps the name as chosen.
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
    // A separate folder holds only what the save writes, so its file count at the end shows
    // exactly what was created.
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

    // 300 files of 64 KiB, 19,660,800 bytes in all, give the worker enough to read that the clicks
    // below land while it runs.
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
        // The save takes whole parts only: its size is a multiple of 65,536 bytes.
        QCOMPARE(saved % chunk.size(), 0u);
        // The pause takes hold between files: the file being read when it came may still
        // be added, nothing after it.
        QTest::qWait(50);
        // held - saved is unsigned, so the check below passes only when held is at least saved and
        // at most one chunk more.
        const std::size_t held = job->mergedText().size();
        QVERIFY(held - saved <= chunk.size());
        QTest::qWait(50);
        QCOMPARE(job->mergedText().size(), held);  // paused: nothing more was merged
        w.click("按钮16");
        QCOMPARE(w.find<QPushButton>("按钮16")->text(), QStringLiteral("停止合并"));
        QVERIFY(done.wait(20000));
        // finished came once, so the start clicked during the run began no second merge.
        QCOMPARE(done.count(), 1);
        // All 300 files are in: 19,660,800 bytes.
        QCOMPARE(job->mergedText().size(), 300 * chunk.size());
    }

    void splitModes() {
        writeBytes(path("s.txt"), "Hello\xA3\xAC\xCA\xC0\xBD\xE7!\r\n");  // Hello，世界!
        writeBytes(path("d.txt"), "\xB5\xDA\xD2\xBB\xD5\xC2###\xB5\xDA\xB6\xFE\xD5\xC2");
        WindowFixture w;
        auto* output = w.find<TextBox>("编辑框7");
        auto* bar = w.find<ProgressBar>("进度条3");

        // The queued path answers the file dialog that 按钮10 opens; 编辑框6 then shows that path.
        w.dialogs.filePaths.push_back(path("s.txt"));
        w.click("按钮10");
        QCOMPARE(w.find<TextLineEdit>("编辑框6")->text(), QString::fromStdString(path("s.txt")));
        w.click("按钮11");  // no mode chosen: only cleared
        QVERIFY(output->encodedText().empty());
        QCOMPARE(bar->position(), 0);

        // With 单选框2 the six bytes above 0x7F are dropped and the ASCII bytes, CR LF included, are
        // kept.
        w.find<QRadioButton>("单选框2")->click();
        w.click("按钮11");
        w.click("按钮11");  // shown afresh, not appended
        QCOMPARE(output->encodedText(), Text("Hello!\r\n"));
        // Maximum and position equal the 8 bytes of the result, not the 14 bytes of the source.
        QCOMPARE(bar->maximumValue(), 8);
        QCOMPARE(bar->position(), 8);

        w.dialogs.filePaths.push_back(path("d.txt"));
        w.click("按钮10");
        w.click("按钮10");  // cancelled: the first file stays the source
        QCOMPARE(w.dialogs.messages(), QStringList{"未选择文件！"});
        // The cancel empties 编辑框6, yet the split below still reads d.txt: the result is its first
        // six bytes.
        QVERIFY(w.find<TextLineEdit>("编辑框6")->text().isEmpty());
        w.find<QRadioButton>("单选框3")->click();
        w.dialogs.inputs.push_back(QStringLiteral("###"));
        w.click("按钮11");
        QCOMPARE(w.dialogs.calls.last(),
                 QStringLiteral("input:输入要查找的内容！|取一段内容的前面|"));
        QCOMPARE(output->encodedText(), Text("\xB5\xDA\xD2\xBB\xD5\xC2"));
        w.dialogs.inputs.push_back(QStringLiteral("none"));
        w.click("按钮11");
        // A delimiter not in the file leaves all of it: 6 + 3 + 6 = 15 bytes.
        QCOMPARE(output->encodedText().size(), 15u);
        w.dialogs.inputs.push_back(QStringLiteral("###"));
        w.click("按钮11");
        w.click("按钮11");  // cancelled input box: nothing happens, the result stays
        QCOMPARE(output->encodedText(), Text("\xB5\xDA\xD2\xBB\xD5\xC2"));

        w.click("按钮12");
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral(
                     "文本分割采用两种方式！ 一种是提取非汉字！ 另一种是采用取某个字段的前段。"));
        QCOMPARE(w.find<QLabel>("标签8")->text(), QStringLiteral("100%"));
    }

    // 另存为 of the result box's context menu writes the result in the file's encoding; a
    // UTF-8 file's byte-order mark goes in front again.
    void splitResultSavedAs_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("delimiter");  // empty: 取非汉字
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("gbk, the part before ###")
            << QByteArray("\xB5\xDA\xD2\xBB\xD5\xC2###\xB5\xDA\xB6\xFE\xD5\xC2") << "###"
            << QByteArray("\xB5\xDA\xD2\xBB\xD5\xC2");
        QTest::newRow("utf-8 with a mark, the part before 第二")
            << QByteArray(
                   "\xEF\xBB\xBF\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0"
                   "\xE7\xAC\xAC\xE4\xBA\x8C\xE7\xAB\xA0")
            << QStringLiteral("第二")
            << QByteArray("\xEF\xBB\xBF\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0");
        QTest::newRow("utf-8, one-byte characters")
            << QByteArray("Hello\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C!\r\n") << QString()
            << QByteArray("Hello!\r\n");
        // Six bytes come before "###", and the four-byte sequence at their start must not be
        // split.
        QTest::newRow("gb18030, a four-byte character")
            << QByteArray("\x81\x30\x81\x30\xD6\xD0###c") << "###"
            << QByteArray("\x81\x30\x81\x30\xD6\xD0");
    }
    void splitResultSavedAs() {
        QFETCH(QByteArray, source);
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, saved);
        writeBytes(path("s.txt"), source.toStdString());
        WindowFixture w;
        w.dialogs.filePaths.push_back(path("s.txt"));
        w.click("按钮10");
        // An empty delimiter picks 单选框2; otherwise the delimiter is queued for the input box the
        // split opens.
        if (delimiter.isEmpty()) {
            w.find<QRadioButton>("单选框2")->click();
        } else {
            w.find<QRadioButton>("单选框3")->click();
            w.dialogs.inputs.push_back(delimiter);
        }
        w.click("按钮11");
        QAction* saveAs = saveAsItem(w);
        QVERIFY(saveAs != nullptr);
        w.dialogs.filePaths.push_back(path("result"));
        saveAs->trigger();
        QCOMPARE(w.dialogs.calls.last(), QStringLiteral("save:txt|*.txt"));
        // The name "result" gains ".txt", and the bytes must match the row exactly.
        QCOMPARE(readBytes(path("result.txt")), saved.toStdString());
        QVERIFY(w.dialogs.messages().isEmpty());
    }

    // A long result is saved whole while it is still going on screen; an edited one as
    // edited; a cancel writes nothing; a failed write says so.
    void splitResultSavedWholeEditedOrNotAtAll() {
        std::string source;
        std::string kept;
        // Each pass adds a 10-byte line to source and the same line's 6 bytes, without its four
        // high bytes, to kept: 314,573 passes, giving 3,145,730 and 1,887,438 bytes.
        while (source.size() < (3u << 20)) {
            source += "ab\xD6\xD0\xCE\xC4 c\r\n";
            kept += "ab c\r\n";
        }
        writeBytes(path("big.txt"), source);
        writeBytes(path("small.txt"), "ab###c");
        WindowFixture w;
        auto* box = w.find<TextBox>("编辑框7");
        w.dialogs.filePaths.push_back(path("big.txt"));
        w.click("按钮10");
        w.find<QRadioButton>("单选框2")->click();
        w.click("按钮11");
        // The box is still loading here, so the save below meets a result that is not yet fully
        // shown.
        QVERIFY(box->loading());
        w.dialogs.filePaths.push_back(path("whole.txt"));
        saveAsItem(w)->trigger();
        QVERIFY(readBytes(path("whole.txt")) == kept);

        saveAsItem(w)->trigger();  // cancelled
        // big.txt, small.txt and whole.txt are the only files: the cancel wrote nothing.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 3);

        w.dialogs.filePaths.push_back(path("small.txt"));
        w.click("按钮10");
        w.find<QRadioButton>("单选框3")->click();
        w.dialogs.inputs.push_back(QStringLiteral("###"));
        w.click("按钮11");
        box->moveCursor(QTextCursor::End);
        box->insertPlainText(QStringLiteral("中"));
        w.dialogs.filePaths.push_back(path("edited.txt"));
        saveAsItem(w)->trigger();
        // The edited box text is saved, with the typed character written as two bytes in the
        // file's encoding.
        QCOMPARE(readBytes(path("edited.txt")), std::string("ab\xD6\xD0"));
        QVERIFY(w.dialogs.messages().isEmpty());

        w.dialogs.filePaths.push_back(path("no such folder/out.txt"));
        saveAsItem(w)->trigger();
        QCOMPARE(w.dialogs.messages().size(), 1);
        QVERIFY(w.dialogs.messages()[0].startsWith(QStringLiteral("无法写入文件：")));
        QVERIFY(w.dialogs.messages()[0].contains(QStringLiteral("no such folder/out.txt")));
    }

  private:
    // The 另存为 item of the result box's context menu, as the menu offers it.
    static QAction* saveAsItem(WindowFixture& w) {
        // A fresh menu is built on each call and deleted on return; nullptr comes back when no
        // item reads 另存为.
        const std::unique_ptr<QMenu> menu(w.find<TextBox>("编辑框7")->createContextMenu());
        for (QAction* item : menu->actions()) {
            if (item->text() == QStringLiteral("另存为")) {
                return item;  // owned by the box, not the menu
            }
        }
        return nullptr;
    }
};

// QTEST_MAIN makes main() run each private slot; the .moc include supplies the Q_OBJECT code for
// this class.
QTEST_MAIN(MergeAndSplitTest)
#include "MergeAndSplitTest.moc"
