// The encrypt and decrypt pages on real files, driven through the window.
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowFixture.h"
#include "files/ProgressBar.h"
#include "files/TextBox.h"
#include "text/FileIo.h"
#include "text/Scrambler.h"

using namespace vorlane;

class CryptPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        overrideRunDirectory(dir_->path().toStdString());
    }
    void cleanup() { overrideRunDirectory(""); }

    void multiDecryptNeverOverwritesAListedFileNotReadYet() {
        writeBytes(path("a.txt"), "plain");
        const std::string scrambled(scrambleText("secret", filePass).view());
        writeBytes(path("a.txt.bak.txt"), scrambled);
        WindowFixture w;
        w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt")));
        w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt.bak.txt")));
        w.find<QRadioButton>("单选框6")->click();
        w.click("按钮23");
        QCOMPARE(readBytes(path("a.txt.bak.txt")), scrambled);
        QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt")), std::string("secret"));
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("解密完成！")), qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(path("a.txt")) + "：输出 "),
                 qPrintable(message));
    }

    void multiModeRoundTripWritesBakFilesOfTheRightSize() {
        WindowFixture w;
        const std::vector<std::pair<std::string, std::string>> files = {
            {"even.txt", "ab"},
            {"odd.txt",
             "\xD6\xD0"
             "a"},
            {"empty.txt", ""},
            {"nul.txt", std::string("xy\0z", 4)}};
        for (const auto& [name, content] : files) {
            writeBytes(path(name), content);
            w.find<ListBox>("列表框4")->addEntry(Text(path(name)));
        }
        w.find<QRadioButton>("单选框5")->click();
        w.click("按钮18");
        QCOMPARE(w.dialogs.messages(), QStringList{"加密完成！"});
        QCOMPARE(w.find<ProgressBar>("进度条5")->position(), 4);
        QCOMPARE(w.find<ProgressBar>("进度条5")->maximumValue(), 4);
        QCOMPARE(readBytes(path("even.txt.bak.txt")).size(), 2u * 2 + 120);
        QCOMPARE(readBytes(path("odd.txt.bak.txt")).size(), 2u * 3 + 119);
        QCOMPARE(readBytes(path("empty.txt.bak.txt")).size(), 120u);
        QVERIFY(w.find<QWidget>("选择夹1:加密")->isEnabled());

        for (const auto& [name, content] : files) {
            w.find<ListBox>("列表框5")->addEntry(Text(path(name + ".bak.txt")));
        }
        w.find<QRadioButton>("单选框6")->click();
        w.click("按钮23");
        QCOMPARE(w.dialogs.messages().last(), QStringLiteral("解密完成！"));
        for (const auto& [name, content] : files) {
            QCOMPARE(readBytes(path(name + ".bak.txt.bak.txt")), std::string(Text(content).view()));
            QCOMPARE(readBytes(path(name)), content);  // inputs untouched
        }
    }

    void wrongPassPhraseInTheMiddleGivesOneMessageAndAnEmptyOutput() {
        WindowFixture w;
        writeBytes(path("1.txt"), std::string(scrambleText("first", filePass).view()));
        writeBytes(path("2.txt"), std::string(scrambleText("second", "another pass").view()));
        writeBytes(path("3.txt"), std::string(scrambleText("third", filePass).view()));
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            w.find<ListBox>("列表框5")->addEntry(Text(path(name)));
        }
        w.find<QRadioButton>("单选框6")->click();
        w.click("按钮23");
        QCOMPARE(w.dialogs.messages(), (QStringList{"密码错误，请核对！", "解密完成！"}));
        QCOMPARE(readBytes(path("1.txt.bak.txt")), std::string("first"));
        QCOMPARE(readBytes(path("2.txt.bak.txt")), std::string());
        QCOMPARE(readBytes(path("3.txt.bak.txt")), std::string("third"));
    }

    void singleModeUsesTheRunDirectoryAndTheCheckedRadioButton() {
        WindowFixture w;
        w.find<ListBox>("列表框4")->addEntry(Text(path("ignored.txt")));
        w.find<TextBox>("编辑框8")->setEncodedText("\xC4\xE3\xBA\xC3 world  ");
        // The multi frame is shown, but the single-mode radio button is what counts.
        w.find<QWidget>("分组框19")->show();
        w.click("按钮18");
        QCOMPARE(w.dialogs.messages(),
                 QStringList{"已经加密并保存在:" + QString::fromStdString(path("加密.txt"))});
        QVERIFY(!QFile::exists(QString::fromStdString(path("ignored.txt.bak.txt"))));

        // Load the scrambled file into the decrypt box and decrypt it from there.
        w.dialogs.filePaths.push_back(path("加密.txt"));
        w.click("按钮29");
        QCOMPARE(w.dialogs.calls.last(), QStringLiteral("open:txt|*.txt"));
        w.click("按钮23");
        QCOMPARE(readBytes(path("解密.txt")), std::string("\xC4\xE3\xBA\xC3 world  "));
        QCOMPARE(w.dialogs.messages().last(),
                 "已经解密并保存在:" + QString::fromStdString(path("解密.txt")));

        w.click("按钮30");  // 清空文字 on the decrypt page empties its box too
        QVERIFY(w.find<TextBox>("编辑框9")->encodedText().empty());
        w.click("按钮31");
        QVERIFY(w.find<TextBox>("编辑框8")->encodedText().empty());
    }

    void cancelledLoadsAndFailedWritesAreReported() {
        WindowFixture w;
        w.find<TextBox>("编辑框8")->setEncodedText("keep");
        w.click("按钮28");
        w.click("按钮29");
        QCOMPARE(w.dialogs.messages(),
                 (QStringList{"请选择需要加密的文本！", "请选择需要解密的文本！"}));
        QCOMPARE(w.find<TextBox>("编辑框8")->encodedText(), Text("keep"));

        // A run directory that cannot take the output: said so, not "saved".
        overrideRunDirectory(path("missing-folder"));
        w.click("按钮18");
        QVERIFY(w.dialogs.messages().last().startsWith(QStringLiteral("无法写入文件：")));

        w.find<ListBox>("列表框4")->addEntry(Text(path("no-such-file.txt")));
        w.find<ListBox>("列表框4")->addEntry(Text(path("missing-folder/x.txt")));
        w.find<QRadioButton>("单选框5")->click();
        w.click("按钮18");
        const QString report = w.dialogs.messages().last();
        QVERIFY(report.startsWith(QStringLiteral("加密完成！")));
        QVERIFY(report.contains(QStringLiteral("无法读取")));
        QVERIFY(report.contains(QStringLiteral("无法写入")));
        QCOMPARE(readBytes(path("no-such-file.txt.bak.txt")).size(), 120u);

        w.click("按钮20");
        QVERIFY(w.dialogs.messages().last().contains(QStringLiteral("不是真正的加密")));
    }
};

QTEST_MAIN(CryptPagesTest)
#include "CryptPagesTest.moc"
