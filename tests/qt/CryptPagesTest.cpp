// The encrypt and decrypt pages on real files, driven through the window.
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "WindowFixture.h"
#include "files/ProgressBar.h"
#include "files/TextBox.h"
#include "jobs/CryptPages.h"
#include "text/Paths.h"
#include "text/Scrambler.h"

using namespace vorlane;

namespace {

// Sets an environment variable (a null value unsets it) until the end of the scope.
class EnvironmentGuard {
  public:
    EnvironmentGuard(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentGuard() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

class CryptPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    // Clicks a page's 开始 in multi mode and waits until the run's message has shown.
    static bool runMulti(const WindowFixture& w, const char* start) {
        QSignalSpy done(w.window->findChild<CryptPages*>(), &CryptPages::finished);
        w.click(start);
        return done.wait(20000);
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        overrideRunDirectory(dir_->path().toStdString());
    }
    void cleanup() {
        overrideRunDirectory("");
        detail::treatRunDirectoryAsReadOnly(false);
    }

    void multiDecryptNeverOverwritesAListedFileNotReadYet() {
        writeBytes(path("a.txt"), std::string(scrambleText("first", filePass).view()));
        const std::string scrambled(scrambleText("secret", filePass).view());
        writeBytes(path("a.txt.bak.txt"), scrambled);
        WindowFixture w;
        w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt")));
        w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt.bak.txt")));
        w.find<QRadioButton>("单选框6")->click();
        QVERIFY(runMulti(w, "按钮23"));
        QCOMPARE(readBytes(path("a.txt.bak.txt")), scrambled);
        QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt")), std::string("secret"));
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("解密完成！")), qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(path("a.txt")) + "：输出 "),
                 qPrintable(message));
    }

    void multiModeRoundTripWritesBakFilesOfTheRightSize() {
        WindowFixture w;
        const std::vector<std::pair<std::string, std::string>> files = {{"even.txt", "ab"},
                                                                        {"odd.txt",
                                                                         "\xD6\xD0"
                                                                         "a"},
                                                                        {"empty.txt", ""}};
        for (const auto& [name, content] : files) {
            writeBytes(path(name), content);
            w.find<ListBox>("列表框4")->addEntry(Text(path(name)));
        }
        // A file with a NUL is no text to cut short: it gets no output and is named.
        writeBytes(path("nul.txt"), std::string("xy\0z", 4));
        w.find<ListBox>("列表框4")->addEntry(Text(path("nul.txt")));
        w.find<QRadioButton>("单选框5")->click();
        QVERIFY(runMulti(w, "按钮18"));
        QCOMPARE(w.dialogs.messages(),
                 QStringList{QStringLiteral("加密完成！\n\n有 1 个问题：\n") +
                             QString::fromStdString(path("nul.txt")) +
                             QStringLiteral("：第 3 个字节是 NUL，这不是文本文件，没有写出结果")});
        QCOMPARE(w.find<ProgressBar>("进度条5")->position(), 4);
        QCOMPARE(w.find<ProgressBar>("进度条5")->maximumValue(), 4);
        QCOMPARE(readBytes(path("even.txt.bak.txt")).size(), 2u * 2 + 120);
        QCOMPARE(readBytes(path("odd.txt.bak.txt")).size(), 2u * 3 + 119);
        QCOMPARE(readBytes(path("empty.txt.bak.txt")).size(), 120u);
        QVERIFY(!QFile::exists(QString::fromStdString(path("nul.txt.bak.txt"))));
        QVERIFY(w.find<QWidget>("按钮18")->isEnabled());

        for (const auto& [name, content] : files) {
            w.find<ListBox>("列表框5")->addEntry(Text(path(name + ".bak.txt")));
        }
        w.find<QRadioButton>("单选框6")->click();
        QVERIFY(runMulti(w, "按钮23"));
        QCOMPARE(w.dialogs.messages().last(), QStringLiteral("解密完成！"));
        for (const auto& [name, content] : files) {
            QCOMPARE(readBytes(path(name + ".bak.txt.bak.txt")), content);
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
        QVERIFY(runMulti(w, "按钮23"));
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
        QVERIFY(runMulti(w, "按钮18"));
        const QString report = w.dialogs.messages().last();
        QVERIFY(report.startsWith(QStringLiteral("加密完成！")));
        QVERIFY(report.contains(QString::fromStdString(path("no-such-file.txt")) +
                                QStringLiteral("：无法读取（文件或文件夹不存在），没有写出结果")));
        QVERIFY(report.contains(QStringLiteral("无法读取")));
        // A missing input is no empty text: it gets no output.
        QVERIFY(!QFile::exists(QString::fromStdString(path("no-such-file.txt.bak.txt"))));

        w.click("按钮20");
        QVERIFY(w.dialogs.messages().last().contains(QStringLiteral("不是真正的加密")));
    }

    // A multi-mode run leaves the window thread at once: 开始 and the mode stay locked
    // until its message (the list and its buttons do not: the run takes the list entry by
    // entry), both pages may run side by side, and a pipe in the list is refused rather
    // than waited on, with no output.
    void multiModeRunsOnAWorkerAndLocksItsPage() {
        WindowFixture w;
        QVERIFY(::mkfifo(path("pipe.txt").c_str(), 0600) == 0);
        writeBytes(path("a.txt"), "ab");
        w.find<ListBox>("列表框4")->addEntry(Text(path("a.txt")));
        w.find<ListBox>("列表框4")->addEntry(Text(path("pipe.txt")));
        writeBytes(path("s.txt"), std::string(scrambleText("plain", filePass).view()));
        w.find<ListBox>("列表框5")->addEntry(Text(path("s.txt")));
        w.find<QRadioButton>("单选框5")->click();
        w.find<QRadioButton>("单选框6")->click();

        QSignalSpy done(w.window->findChild<CryptPages*>(), &CryptPages::finished);
        w.click("按钮18");
        w.click("按钮23");
        QVERIFY(w.dialogs.messages().isEmpty());
        for (const char* locked :
             {"按钮18", "分组框14", "分组框13", "按钮23", "分组框17", "分组框16"}) {
            QVERIFY2(!w.find<QWidget>(locked)->isEnabled(), locked);
        }
        for (const char* free : {"列表框4", "按钮24", "按钮25", "列表框5", "按钮26", "按钮27"}) {
            QVERIFY2(w.find<QWidget>(free)->isEnabled(), free);
        }
        w.click("按钮18");  // locked: no second run
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 20000);

        QCOMPARE(w.dialogs.messages().size(), 2);
        const QString encrypted =
            w.dialogs.messages().filter(QStringLiteral("加密完成！")).value(0);
        QVERIFY2(encrypted.contains(QString::fromStdString(path("pipe.txt")) +
                                    QStringLiteral("：无法读取（不是普通文件），没有写出结果")),
                 qPrintable(encrypted));
        QVERIFY(!QFile::exists(QString::fromStdString(path("pipe.txt.bak.txt"))));
        QVERIFY(w.dialogs.messages().contains(QStringLiteral("解密完成！")));
        QCOMPARE(readBytes(path("a.txt.bak.txt")).size(), 2u * 2 + 120);
        QCOMPARE(readBytes(path("s.txt.bak.txt")), std::string("plain"));
        for (const char* locked :
             {"按钮18", "分组框14", "分组框13", "按钮23", "分组框17", "分组框16"}) {
            QVERIFY2(w.find<QWidget>(locked)->isEnabled(), locked);
        }
        QCOMPARE(w.find<ProgressBar>("进度条5")->position(), 2);
        QCOMPARE(w.find<ProgressBar>("进度条6")->position(), 1);
    }

    // Closing the window in the middle of a run stops the worker before the window goes:
    // no file appears afterwards and every output there is whole.
    void closingTheWindowStopsTheRun() {
        constexpr int kFiles = 400;
        const std::string content(30000, 'x');
        auto w = std::make_unique<WindowFixture>();
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = std::to_string(i) + ".txt";
            writeBytes(path(name), content);
            w->find<ListBox>("列表框4")->addEntry(Text(path(name)));
        }
        w->find<QRadioButton>("单选框5")->click();
        auto outputs = [this] {
            return QDir(dir_->path()).entryList({QStringLiteral("*.bak.txt")}, QDir::Files);
        };
        w->click("按钮18");
        QTRY_VERIFY_WITH_TIMEOUT(!outputs().isEmpty(), 20000);  // under way
        w.reset();

        const QStringList written = outputs();
        QTest::qWait(100);
        QCOMPARE(outputs(), written);
        for (const QString& name : written) {
            QCOMPARE(readBytes(path(name.toStdString())).size(), 2 * content.size() + 120);
        }
        // Nothing else is left behind: no temporary of an output.
        QStringList others = QDir(dir_->path()).entryList(QDir::Files | QDir::System);
        others.removeIf([&written](const QString& name) {
            return name == QStringLiteral("pifu.dll") || written.contains(name) ||
                   QRegularExpression(QStringLiteral("^[0-9]+\\.txt$")).match(name).hasMatch();
        });
        QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char(' '))));
    }

    // A text that holds no separator is none that this program scrambled: decrypting it
    // says so and writes nothing, in single mode and for each such file of a list.
    void decryptingATextNeverScrambledWritesNothing() {
        WindowFixture w;
        writeBytes(path("解密.txt"), "older");
        for (const char* text : {"plain words", ""}) {
            w.find<TextBox>("编辑框9")->setEncodedText(Text(text));
            w.click("按钮23");
        }
        QCOMPARE(w.dialogs.messages(),
                 (QStringList{"这段文字没有加密过，无法解密", "这段文字没有加密过，无法解密"}));
        QCOMPARE(readBytes(path("解密.txt")), std::string("older"));

        writeBytes(path("1.txt"), std::string(scrambleText("first", filePass).view()));
        writeBytes(path("plain.txt"), "never scrambled");
        writeBytes(path("plain.txt.bak.txt"), "older");
        writeBytes(path("3.txt"), std::string(scrambleText("third", filePass).view()));
        for (const char* name : {"1.txt", "plain.txt", "missing.txt", "3.txt"}) {
            w.find<ListBox>("列表框5")->addEntry(Text(path(name)));
        }
        w.find<QRadioButton>("单选框6")->click();
        w.dialogs.calls.clear();
        QVERIFY(runMulti(w, "按钮23"));
        QCOMPARE(w.dialogs.messages().size(), 1);
        const QString report = w.dialogs.messages().last();
        QVERIFY2(report.startsWith(QStringLiteral("解密完成！\n\n有 2 个问题：\n")),
                 qPrintable(report));
        QVERIFY2(report.contains(QString::fromStdString(path("plain.txt")) +
                                 QStringLiteral("：这段文字没有加密过，无法解密")),
                 qPrintable(report));
        // Unreadable: listed once, as unreadable, and not written.
        QVERIFY2(report.endsWith(QString::fromStdString(path("missing.txt")) +
                                 QStringLiteral("：无法读取（文件或文件夹不存在），没有写出结果")),
                 qPrintable(report));
        QCOMPARE(readBytes(path("1.txt.bak.txt")), std::string("first"));
        QCOMPARE(readBytes(path("plain.txt.bak.txt")), std::string("older"));
        QVERIFY(!QFile::exists(QString::fromStdString(path("missing.txt.bak.txt"))));
        QCOMPARE(readBytes(path("3.txt.bak.txt")), std::string("third"));
    }

    // A run directory this user may not write (an installed copy's) sends single-mode
    // results to the user's data folder, made private to the user where missing; the
    // message names the whole path. The run directory gets nothing.
    void singleModeWritesIntoTheDataFolderOfAnInstalledCopy_data() {
        QTest::addColumn<QString>("dataHome");  // XDG_DATA_HOME; "-" for unset
        QTest::addColumn<QString>("folder");    // where the results go, below the test folder
        QTest::addColumn<QStringList>("made");  // the folders made there, all 0700
        const QStringList underHome = {"home/.local", "home/.local/share",
                                       "home/.local/share/Vorlane"};
        QTest::newRow("XDG_DATA_HOME")
            << "@/xdg/data"
            << "xdg/data/Vorlane" << QStringList{"xdg", "xdg/data", "xdg/data/Vorlane"};
        QTest::newRow("no XDG_DATA_HOME") << "-"
                                          << "home/.local/share/Vorlane" << underHome;
        QTest::newRow("relative XDG_DATA_HOME counts for nothing")
            << "xdg/data"
            << "home/.local/share/Vorlane" << underHome;
        QTest::newRow("empty XDG_DATA_HOME") << ""
                                             << "home/.local/share/Vorlane" << underHome;
    }
    void singleModeWritesIntoTheDataFolderOfAnInstalledCopy() {
        QFETCH(QString, dataHome);
        QFETCH(QString, folder);
        QFETCH(QStringList, made);
        const QString root = dir_->path();
        EnvironmentGuard home("HOME", root + "/home");
        EnvironmentGuard xdg("XDG_DATA_HOME",
                             dataHome == "-" ? QString() : QString(dataHome).replace("@", root));
        QVERIFY(QDir().mkpath(root + "/home") && QDir().mkpath(root + "/bin"));
        overrideRunDirectory(path("bin"));
        detail::treatRunDirectoryAsReadOnly(true);

        WindowFixture w;
        w.find<TextBox>("编辑框8")->setEncodedText(Text("\xC4\xE3\xBA\xC3 world"));
        w.click("按钮18");
        const std::string encrypted = path(folder.toStdString() + "/加密.txt");
        QCOMPARE(w.dialogs.messages().last(),
                 "已经加密并保存在:" + QString::fromStdString(encrypted));
        for (const QString& madeHere : made) {
            struct stat info {};
            QVERIFY(::stat(QFile::encodeName(root + "/" + madeHere).constData(), &info) == 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }

        w.find<TextBox>("编辑框9")->setEncodedText(Text(readBytes(encrypted)));
        w.click("按钮23");
        const std::string decrypted = path(folder.toStdString() + "/解密.txt");
        QCOMPARE(w.dialogs.messages().last(),
                 "已经解密并保存在:" + QString::fromStdString(decrypted));
        QCOMPARE(readBytes(decrypted), std::string("\xC4\xE3\xBA\xC3 world"));
        QVERIFY(QDir(root + "/bin")
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral(".txt"))
                    .isEmpty());

        // A data folder that cannot be made is a failed write, not "saved".
        writeBytes(path("file"), "");
        EnvironmentGuard blocked("XDG_DATA_HOME", root + "/file/data");
        w.click("按钮18");
        QVERIFY2(w.dialogs.messages().last().startsWith(QStringLiteral("无法写入文件：") + root +
                                                        "/file/data/Vorlane/加密.txt"),
                 qPrintable(w.dialogs.messages().last()));
    }
};

QTEST_MAIN(CryptPagesTest)
#include "CryptPagesTest.moc"
