// The 编码 menu and every page on real files of each encoding, driven through the window.
#include <QAction>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/TextBox.h"
#include "files/TextLineEdit.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"
#include "text/Paths.h"
#include "text/Scrambler.h"

using namespace vorlane;

namespace {

// 晻常暢的 and 晻常畅地 in GBK; 𠀀 and 😀 in GB18030; the UTF-8 byte-order mark.
const std::string kBeforeGbk = "\x95\x95\xB3\xA3\x95\xB3\xB5\xC4";
const std::string kAfterGbk = "\x95\x95\xB3\xA3\xB3\xA9\xB5\xD8";
const std::string kRareGb18030 = "\x95\x32\x82\x36";
const std::string kBom = "\xEF\xBB\xBF";

// Looks the action up by object name, converting the UTF-8 literal to a QString first, and
// triggers it as a menu click would; the encoding items are reached this way by names such as GBK,
// UTF-8 and 自动识别.
void choose(WindowFixture& w, const char* item) {
    w.window->findChild<QAction*>(QString::fromUtf8(item))->trigger();
}

}  // namespace

class EncodingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Joins name onto the current test's temporary folder; it is valid only after init has made
    // dir_, and each test gets a new folder, so files from one test never show up in another.
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    // Types a pair into the replace page's boxes and adds it.
    static void typePair(WindowFixture& w, const QString& find, const QString& replacement) {
        w.find<TextLineEdit>("编辑框4")->setText(find);
        w.find<TextLineEdit>("编辑框5")->setText(replacement);
        w.click("按钮6");
    }
    // The spy is made before the click so that a finished signal sent during the click itself is
    // still caught; wait returns false if the job has not finished within 60 seconds, and callers
    // turn that into a failure.
    static bool runReplace(WindowFixture& w) {
        QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
        w.click("按钮1");
        return done.wait(60000);
    }

  private slots:
    // Each test gets a fresh folder and the run directory points at it, so files the window writes
    // there, such as 加密.txt and 解密.txt, land beside the test's own inputs.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        overrideRunDirectory(dir_->path().toStdString());
    }
    void cleanup() { overrideRunDirectory(""); }

    // Four files hold the same two characters to change in different encodings, so one run shows
    // each file read and written back in its own encoding.
    void batchReplaceTakesEachFileInItsOwnEncoding() {
        const std::pair<std::string, std::string> files[] = {
            {"gbk.txt", kBeforeGbk},
            {"utf8.txt", "晻常暢的"},
            {"bom.txt", kBom + "晻常暢的"},
            {"gb18030.txt", kBeforeGbk + kRareGb18030},
        };
        WindowFixture w;
        for (const auto& [name, bytes] : files) {
            writeBytes(path(name), bytes);
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        typePair(w, QStringLiteral("的"), QStringLiteral("地"));
        typePair(w, QStringLiteral("暢"), QStringLiteral("畅"));
        QVERIFY(runReplace(w));
        // Each output goes to the input path plus .bak.txt; the GBK file comes back in GBK, and
        // the UTF-8 file with a byte-order mark keeps the mark.
        QCOMPARE(readBytes(path("gbk.txt.bak.txt")), kAfterGbk);
        QCOMPARE(readBytes(path("utf8.txt.bak.txt")), std::string("晻常畅地"));
        QCOMPARE(readBytes(path("bom.txt.bak.txt")), kBom + "晻常畅地");
        // The rare four-byte sequence passes through unchanged after the converted text.
        QCOMPARE(readBytes(path("gb18030.txt.bak.txt")), kAfterGbk + kRareGb18030);
        // Each of the 4 files holds both 暢 and 的, so 2 pairs × 4 files gives 8 replacements; the
        // tally is one GBK, one GB18030 (the file with the rare bytes) and two UTF-8, the file
        // with the mark counted with plain UTF-8.
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("完成\n共 4 个文件，替换 8 处，0 个文件没有变化\n\n"
                                "文件的编码：GBK 1 个，GB18030 1 个，UTF-8 2 个"));
    }

    // 自动识别 takes any character: a GBK file comes out in GB18030 where a replacement
    // needs it, and the details say so; taken as GBK by request, it fails alone.
    void aReplacementGbkLacksMakesTheGbkFileGb18030() {
        writeBytes(path("gbk.txt"), kBeforeGbk);
        writeBytes(path("utf8.txt"), "的");
        // Two bytes FF FE, the UTF-16 little-endian byte-order mark, then a and a NUL; the literal
        // is split so that \xFE is not read together with the following a as one hex escape, and
        // the length 4 keeps the trailing NUL.
        writeBytes(path("utf16.txt"), std::string("\xFF\xFE"
                                                  "a\0",
                                                  4));
        WindowFixture w;
        for (const char* name : {"gbk.txt", "utf8.txt", "utf16.txt"}) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        typePair(w, QStringLiteral("的"), QStringLiteral("😀"));
        QVERIFY(runReplace(w));
        // The first six bytes, the unchanged 晻常暢, stay in their GBK form, while the last two
        // bytes, 的, give way to four bytes because the result is written as GB18030.
        QCOMPARE(readBytes(path("gbk.txt.bak.txt")), kBeforeGbk.substr(0, 6) + "\x94\x39\xFC\x36");
        // The UTF-16 file is refused and gets no output, while the other files in the same run
        // still get theirs.
        QVERIFY(!QFile::exists(QString::fromStdString(path("utf16.txt.bak.txt"))));
        QCOMPARE(readBytes(path("utf8.txt.bak.txt")), std::string("😀"));
        const QString details = w.dialogs.details.last();
        QVERIFY2(
            details.contains(QStringLiteral("gbk.txt：替换 1 处；结果含有 GBK 编码中没有的字符，"
                                            "按 GB18030 写出")),
            qPrintable(details));
        QVERIFY2(w.dialogs.messages().last().contains(
                     QStringLiteral("utf16.txt：这是 UTF-16 编码的文件")),
                 qPrintable(w.dialogs.messages().last()));

        // The earlier output is removed so that the absence check after the forced GBK run
        // reflects only that run.
        QFile::remove(QString::fromStdString(path("gbk.txt.bak.txt")));
        choose(w, "GBK");
        QVERIFY(runReplace(w));
        QVERIFY(!QFile::exists(QString::fromStdString(path("gbk.txt.bak.txt"))));
        const QString message = w.dialogs.messages().last();
        // With GBK forced, the same replacement cannot be written, so this file fails on its own
        // and the message names the pair number, the character and its code point.
        QVERIFY2(message.contains(QStringLiteral("gbk.txt：第 1 对的替换内容含有“😀”（U+1F600），"
                                                 "GBK 编码中没有这个字符")),
                 qPrintable(message));
    }

    // A file with a NUL byte, or not in the encoding chosen, is listed with its reason and
    // gets no output: never cut at the NUL, never changed in the wrong bytes (GBK 乤 is
    // 81 61, whose 61 UTF-8 would take for an "a").
    void filesThatAreNoTextOfTheirEncodingGetNoOutput() {
        // Eight bytes with a NUL as the third; the explicit length keeps everything after the NUL,
        // and the literal is split because c and d are hex digits that would otherwise extend the
        // \xC4 escape.
        writeBytes(path("nul.txt"), std::string("ab\0\xB5\xC4"
                                                "cd\r\n",
                                                8));
        writeBytes(path("gbk.txt"), "ok\n\x81\x61 a\n");
        writeBytes(path("utf8.txt"), "受 a\n");
        WindowFixture w;
        for (const char* name : {"nul.txt", "gbk.txt", "utf8.txt"}) {
            w.find<ListBox>("列表框1")->addEntry(Text(path(name)));
        }
        typePair(w, QStringLiteral("a"), QStringLiteral("A"));
        QVERIFY(runReplace(w));
        QVERIFY(!QFile::exists(QString::fromStdString(path("nul.txt.bak.txt"))));
        // The message gives the NUL's position counted from 1.
        QVERIFY2(w.dialogs.messages().last().contains(QStringLiteral("nul.txt：第 3 个字节是 NUL")),
                 qPrintable(w.dialogs.messages().last()));
        // Under automatic detection this file is taken as GBK, so only the standalone a becomes A,
        // and the 61 inside 81 61 is left alone.
        QCOMPARE(readBytes(path("gbk.txt.bak.txt")), std::string("ok\n\x81\x61 A\n"));
        QCOMPARE(readBytes(path("utf8.txt.bak.txt")), std::string("受 A\n"));

        const struct {
            const char* menu;
            const char* refused;
            const char* kept;
            const char* reason;
        } forced[] = {
            {"UTF-8", "gbk.txt", "utf8.txt", "gbk.txt：按 UTF-8 读取时第 2 行有不成字的字节"},
            {"GBK", "utf8.txt", "gbk.txt", "utf8.txt：按 GBK 读取时第 1 行有不成字的字节"},
        };
        // Each row forces one encoding. The file that is not valid in it is refused with the line
        // of its bad bytes and a hint to choose 自动识别, while the other file is still written.
        for (const auto& row : forced) {
            // Outputs from the previous run are removed so the existence checks see only this
            // run's files.
            QFile::remove(QString::fromStdString(path("gbk.txt.bak.txt")));
            QFile::remove(QString::fromStdString(path("utf8.txt.bak.txt")));
            choose(w, row.menu);
            QVERIFY(runReplace(w));
            QVERIFY2(!QFile::exists(QString::fromStdString(path(row.refused) + ".bak.txt")),
                     row.menu);
            QVERIFY2(QFile::exists(QString::fromStdString(path(row.kept) + ".bak.txt")), row.menu);
            const QString message = w.dialogs.messages().last();
            QVERIFY2(message.contains(QString::fromUtf8(row.reason)), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("请选择自动识别")), qPrintable(message));
        }
    }

    void aForcedEncodingIsHowEveryFileIsTaken() {
        writeBytes(path("utf8.txt"), "晻常暢的");
        WindowFixture w;
        w.find<ListBox>("列表框1")->addEntry(Text(path("utf8.txt")));
        typePair(w, QStringLiteral("的"), QStringLiteral("地"));
        choose(w, "GBK");
        QVERIFY(runReplace(w));
        // Read as GBK, the UTF-8 bytes never contain the GBK bytes of 的, so nothing is replaced,
        // the output equals the input, and the summary counts the file as unchanged.
        QCOMPARE(readBytes(path("utf8.txt.bak.txt")), std::string("晻常暢的"));
        QCOMPARE(w.dialogs.messages().last(),
                 QStringLiteral("完成\n共 1 个文件，替换 0 处，1 个文件没有变化"));
        choose(w, "UTF-8");
        QVERIFY(runReplace(w));
        // Forced UTF-8 finds 的; 暢 stays because only the 的 pair was added.
        QCOMPARE(readBytes(path("utf8.txt.bak.txt")), std::string("晻常暢地"));
    }

    void pairBoxesRefuseOutsideGbkOnlyWhileGbkIsChecked() {
        WindowFixture w;
        auto* find = w.find<TextLineEdit>("编辑框4");
        // Sends a key press that carries text straight to the box, so any filtering of typed input
        // runs as it would for the keyboard, which setText would bypass.
        auto type = [find](const QString& text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(find, &press);
        };
        find->setFocus();
        type(QStringLiteral("😀"));
        QCOMPARE(find->text(), QStringLiteral("😀"));
        find->clear();
        choose(w, "GBK");
        // After GBK is chosen, the 😀 key press is dropped, while 的, which GBK has, still goes in.
        type(QStringLiteral("😀"));
        type(QStringLiteral("的"));
        QCOMPARE(find->text(), QStringLiteral("的"));
    }

    void splitPageShowsAndCutsAUtf8FileByItsCharacters() {
        // A UTF-8 file with a byte-order mark and a CRLF, loaded through the queued file path when
        // 按钮10 is clicked.
        writeBytes(path("s.txt"), kBom + "第1章，中文：形\r\nabc");
        WindowFixture w;
        auto* output = w.find<TextBox>("编辑框7");
        w.dialogs.filePaths.push_back(path("s.txt"));
        w.click("按钮10");
        w.find<QRadioButton>("单选框2")->click();
        w.click("按钮11");
        QCOMPARE(output->toPlainText(), QStringLiteral("1\nabc"));
        w.find<QRadioButton>("单选框3")->click();
        // The queued input is the delimiter this mode asks for; the text before ：形 is shown, and
        // encodedText gives the same characters, so the cut fell on character boundaries.
        w.dialogs.inputs.push_back(QStringLiteral("：形"));
        w.click("按钮11");
        QCOMPARE(output->toPlainText(), QStringLiteral("第1章，中文"));
        QCOMPARE(output->encodedText(), Text("第1章，中文"));
        // A delimiter made of bytes of two characters cuts nothing: 中 is E4 B8 AD, 文
        // E6 96 87; "\xAD\xE6" typed as escapes is no character of the file.
        w.dialogs.inputs.push_back(QString(QChar(0xF7AD)) + QChar(0xF7E6));
        // Nothing is cut, so encodedText returns the whole file text, CRLF included.
        w.click("按钮11");
        QCOMPARE(output->encodedText(), Text("第1章，中文：形\r\nabc"));
    }

    void decryptBoxShowsAUtf8FileAndGivesItsBytesBack() {
        const std::string plain = kBom + "你好，世界 — 𠀀\r\n";
        writeBytes(path("plain.txt"), plain);
        // The scrambled copy is written as raw bytes so that it can be loaded into the decrypt box
        // later.
        const Text scrambled = scrambleText(plain, filePass);
        writeBytes(path("scrambled.txt"), std::string(scrambled.view()));
        WindowFixture w;
        auto* box = w.find<TextBox>("编辑框8");
        w.dialogs.filePaths.push_back(path("plain.txt"));
        w.click("按钮28");
        // The box shows the mark as U+FEFF and the CRLF as one newline, yet encodedText returns
        // the file's bytes exactly, mark and CRLF included.
        QCOMPARE(box->toPlainText(), QStringLiteral("\uFEFF你好，世界 — 𠀀\n"));
        QCOMPARE(box->encodedText().bytes(), plain);
        w.click("按钮18");  // single mode: into 加密.txt
        const std::string encrypted = readBytes(runDirectoryFile("加密.txt"));
        // Unscrambling the saved 加密.txt with the same pass gives back the original bytes.
        QCOMPARE(std::string(unscrambleText(encrypted, filePass).view()), plain);

        // The decrypt box shows a loaded UTF-8 file as text and gives it back exactly.
        auto* decryptBox = w.find<TextBox>("编辑框9");
        w.dialogs.filePaths.push_back(path("plain.txt"));
        w.click("按钮29");
        QCOMPARE(decryptBox->toPlainText(), box->toPlainText());
        QCOMPARE(decryptBox->encodedText().bytes(), plain);

        // Loading the scrambled file and clicking 按钮23 writes 解密.txt in the run directory, and its
        // contents must equal the original bytes.
        w.dialogs.filePaths.push_back(runDirectoryFile("加密.txt"));
        w.click("按钮29");
        w.click("按钮23");
        QCOMPARE(readBytes(runDirectoryFile("解密.txt")), plain);
    }

    void typedTextFollowsTheMenuInAnEmptyCryptBox() {
        WindowFixture w;
        auto* box = w.find<TextBox>("编辑框8");
        box->insertPlainText(QStringLiteral("中"));
        // In a fresh window, typed 中 is stored as the two GBK bytes D6 D0.
        QCOMPARE(box->encodedText().bytes(), std::string("\xD6\xD0"));
        w.click("按钮31");
        choose(w, "UTF-8");
        // After 按钮31 and the UTF-8 choice, typed text is stored as UTF-8, so 😀, which GBK lacks,
        // is kept.
        box->insertPlainText(QStringLiteral("中😀"));
        QCOMPARE(box->encodedText().bytes(), std::string("中😀"));
    }

    void mergeNamesTheEncodingsWhenTheyDiffer() {
        writeBytes(path("a.txt"), kBeforeGbk);
        writeBytes(path("b.txt"), "的");
        writeBytes(path("c.txt"), "ascii");
        WindowFixture w;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            w.find<ListBox>("列表框3")->addEntry(Text(path(name)));
        }
        auto* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        // Merging joins each file's bytes as they are, with no conversion between encodings.
        QCOMPARE(job->mergedText().bytes(), kBeforeGbk + "的" + "ascii");
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("合并完成！请保存出去！")), qPrintable(message));
        // The pure-ASCII c.txt is counted with a.txt as GBK, so the GBK tally is 2 and UTF-8 is 1.
        QVERIFY2(message.contains(QStringLiteral("GBK 2 个：")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("UTF-8 1 个：")), qPrintable(message));
    }

    void mergeKeepsOneByteOrderMarkAndSaysSo() {
        writeBytes(path("1.txt"), kBom + "甲");
        writeBytes(path("2.txt"), kBom + "乙");
        writeBytes(path("3.txt"), kBom + "丙");
        WindowFixture w;
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            w.find<ListBox>("列表框3")->addEntry(Text(path(name)));
        }
        auto* job = w.window->findChild<MergeJob*>();
        QSignalSpy done(job, &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        // Only the first file's byte-order mark is kept; the other two are dropped, and the
        // message counts them.
        QCOMPARE(job->mergedText().bytes(), kBom + "甲乙丙");
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.contains(QStringLiteral("去掉了 2 个文件开头的 BOM")),
                 qPrintable(message));
    }

    void findListIsSavedInGbkOrUtf8() {
        WindowFixture w;
        typePair(w, QStringLiteral("的"), QStringLiteral("地"));
        w.dialogs.filePaths.push_back(path("finds"));
        // The chosen path gets .txt appended, and the list is written in GBK with a CRLF after
        // each entry.
        w.click("按钮9");
        QCOMPARE(readBytes(path("finds.txt")), std::string("\xB5\xC4\r\n"));
        choose(w, "UTF-8");
        typePair(w, QStringLiteral("😀"), QStringLiteral("x"));
        w.dialogs.filePaths.push_back(path("finds8"));
        w.click("按钮9");
        // With UTF-8 chosen, the saved list holds both finds, 的 and 😀, each followed by a CRLF.
        QCOMPARE(readBytes(path("finds8.txt")), std::string("的\r\n😀\r\n"));
        choose(w, "自动识别");
        w.dialogs.filePaths.push_back(path("finds9"));
        w.click("按钮9");  // 😀 has no GBK form: nothing saved, and the user is told
        QVERIFY(!QFile::exists(QString::fromStdString(path("finds9.txt"))));
        QVERIFY(w.dialogs.messages().last().contains(QStringLiteral("U+1F600")));
    }
};

QTEST_MAIN(EncodingTest)
#include "EncodingTest.moc"
