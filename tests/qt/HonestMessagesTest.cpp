// Every message says what happened: no success for nothing, the reason of each file that
// was not done, no result replaced by nothing. Driven through the real window (scripted
// boxes) on real files, and the real boxes where what is checked is how they look.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

#include "WindowFixture.h"
#include "app/QtDialogs.h"
#include "app/WindowLayout.h"
#include "files/FilePickers.h"
#include "files/ProgressBar.h"
#include "files/TextBox.h"
#include "jobs/CryptPages.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"
#include "text/Paths.h"
#include "text/Scrambler.h"

using namespace vorlane;

namespace {

std::string scrambled(const char* plain) {
    return std::string(scrambleText(plain, filePass).view());
}

// Runs `look` on the modal box once it is up and has had its first events, then closes
// it; `show` puts the box up (and returns once it is closed). With VORLANE_SHOTS set, the
// box is saved there as `name`.png first, as it is on screen, to be looked at.
template <typename Look, typename Show>
void whileShown(const QString& name, Look look, Show show) {
    bool looked = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || looked) {
            return;
        }
        looked = true;
        QTest::qWait(50);  // the box's own single-shot work (the renamed details button)
        if (const QString shots = qEnvironmentVariable("VORLANE_SHOTS"); !shots.isEmpty()) {
            box->grab().save(shots + "/" + name + ".png");
        }
        look(box);
        box->close();
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
        }
    });
    timer.start();
    show();
    QVERIFY(looked);
}

}  // namespace

class HonestMessagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;  // a fresh folder for every test
    std::string path(const std::string& name) const {
        return dir_->path().toStdString() + "/" + name;
    }
    QString shown(const std::string& name) const { return QString::fromStdString(path(name)); }
    // The text files in the test folder (the run directory), sub-folders left out.
    QStringList textFiles() const {
        return QDir(dir_->path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }
    static void addPair(WindowFixture& w) {
        w.find<ListBox>("列表框2")->addEntry(Text("ba"));
        w.find<ListBox>("列表框6")->addEntry(Text("ab"));
    }
    static bool runMulti(WindowFixture& w, const char* start) {
        QSignalSpy done(w.window->findChild<CryptPages*>(), &CryptPages::finished);
        w.click(start);
        return done.wait(20000);
    }
    static bool runMerge(WindowFixture& w) {
        QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
        w.click("按钮15");
        return done.wait(20000);
    }
    static bool anyRunning(WindowFixture& w) {
        return w.window->findChild<ReplaceJob*>()->running() ||
               w.window->findChild<MergeJob*>()->running() ||
               w.window->findChild<CryptPages*>()->running();
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        overrideRunDirectory(dir_->path().toStdString());
    }
    void cleanup() { overrideRunDirectory(""); }

    // A run over an empty list says there are no files, starts nothing and writes
    // nothing; nor does the merge page's save write a result that was never made.
    void anEmptyListSaysSoAndWritesNothing_data() {
        QTest::addColumn<QString>("button");  // a button, or a menu item
        QTest::addColumn<QString>("radio");   // checked first; empty for none
        QTest::newRow("开始") << "按钮1"
                              << "";
        QTest::newRow("试运行") << "试运行"
                                << "";
        QTest::newRow("合并") << "按钮15"
                              << "";
        QTest::newRow("多个加密") << "按钮18"
                                  << "单选框5";
        QTest::newRow("多个解密") << "按钮23"
                                  << "单选框6";
    }
    void anEmptyListSaysSoAndWritesNothing() {
        QFETCH(QString, button);
        QFETCH(QString, radio);
        WindowFixture w;
        addPair(w);
        if (!radio.isEmpty()) {
            w.find<QRadioButton>(radio.toUtf8().constData())->click();
        }
        if (auto* item = w.window->findChild<QAction*>(button)) {
            item->trigger();
        } else {
            w.click(button.toUtf8().constData());
        }
        QVERIFY(!anyRunning(w));
        QTest::qWait(50);
        QCOMPARE(w.dialogs.messages(), QStringList{"列表里没有文件"});
        QCOMPARE(textFiles(), QStringList{});
        // Nothing merged: 写出保存 asks for no name and writes no empty file.
        w.dialogs.filePaths.push_back(path("merged"));
        w.click("按钮17");
        QCOMPARE(w.dialogs.messages().last(), QStringLiteral("还没有合并结果，请先合并。"));
        QVERIFY(w.dialogs.calls.filter(QStringLiteral("save:")).isEmpty());
        QCOMPARE(textFiles(), QStringList{});
    }

    // 导出 with no pairs says so before it asks for a name, and writes no empty file.
    void exportWithoutPairsSaysSo() {
        WindowFixture w;
        w.dialogs.filePaths.push_back(path("pairs.tsv"));
        w.window->findChild<QAction*>(QStringLiteral("导出…"))->trigger();
        QCOMPARE(w.dialogs.calls, QStringList{"message:没有替换对可以导出。"});
        QVERIFY(!QFile::exists(shown("pairs.tsv")));
    }

    // Cancelling the 取一段内容的前面 input box does nothing: the result shown stays.
    void cancellingTheDelimiterBoxDoesNothing() {
        writeBytes(path("d.txt"), "\xB5\xDA\xD2\xBB\xD5\xC2###\xB5\xDA\xB6\xFE\xD5\xC2");
        WindowFixture w;
        auto* output = w.find<TextBox>("编辑框7");
        w.dialogs.filePaths.push_back(path("d.txt"));
        w.click("按钮10");
        w.find<QRadioButton>("单选框3")->click();
        w.dialogs.inputs.push_back(QStringLiteral("###"));
        w.click("按钮11");
        QCOMPARE(output->encodedText(), Text("\xB5\xDA\xD2\xBB\xD5\xC2"));
        w.click("按钮11");  // the box is cancelled (an empty queue answers like a cancel)
        QCOMPARE(w.dialogs.calls.last(),
                 QStringLiteral("input:输入要查找的内容！|取一段内容的前面|"));
        QCOMPARE(output->encodedText(), Text("\xB5\xDA\xD2\xBB\xD5\xC2"));
        QCOMPARE(w.dialogs.messages(), QStringList{});
        // Confirmed empty, it is the delimiter the user gave: the whole text.
        w.dialogs.inputs.push_back(QString());
        w.click("按钮11");
        QCOMPARE(output->encodedText().size(), 15u);
    }

    // A plain file in 多个解密 is "没有加密过", whatever sits beside it; the output of a
    // file that does decrypt still never replaces a listed file not read yet.
    void aPlainFileInMultiDecryptIsNeverScrambled_data() {
        QTest::addColumn<QByteArray>("first");   // a.txt
        QTest::addColumn<QByteArray>("second");  // a.txt.bak.txt, listed after it
        QTest::addColumn<QString>("firstReason");
        QTest::addColumn<QByteArray>("secondOutput");  // a.txt.bak.txt.bak.txt; "-": none
        const QString never = QStringLiteral("这段文字没有加密过，无法解密");
        const QString protectedOutput = QStringLiteral("输出 ");
        QTest::newRow("plain, alone")
            << QByteArray("plain") << QByteArray() << never << QByteArray("-");
        QTest::newRow("plain, beside its scrambled output")
            << QByteArray("plain") << QByteArray(scrambled("secret").c_str()) << never
            << QByteArray("secret");
        QTest::newRow("plain, beside a plain output")
            << QByteArray("plain") << QByteArray("older plain") << never << QByteArray("-");
        QTest::newRow("scrambled, beside a scrambled file it must not replace")
            << QByteArray(scrambled("first").c_str()) << QByteArray(scrambled("secret").c_str())
            << protectedOutput << QByteArray("secret");
    }
    void aPlainFileInMultiDecryptIsNeverScrambled() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, firstReason);
        QFETCH(QByteArray, secondOutput);
        writeBytes(path("a.txt"), first.toStdString());
        WindowFixture w;
        w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt")));
        if (!second.isEmpty()) {
            writeBytes(path("a.txt.bak.txt"), second.toStdString());
            w.find<ListBox>("列表框5")->addEntry(Text(path("a.txt.bak.txt")));
        }
        w.find<QRadioButton>("单选框6")->click();
        QVERIFY(runMulti(w, "按钮23"));
        const QString message = w.dialogs.messages().last();
        QVERIFY2(message.startsWith(QStringLiteral("解密完成！")), qPrintable(message));
        QVERIFY2(message.contains(shown("a.txt") + QStringLiteral("：") + firstReason),
                 qPrintable(message));
        // a.txt's output is a.txt.bak.txt: as it was, or not there at all.
        QCOMPARE(readBytes(path("a.txt.bak.txt")), second.toStdString());
        if (secondOutput == "-") {
            QVERIFY(!QFile::exists(shown("a.txt.bak.txt.bak.txt")));
        } else {
            QCOMPARE(readBytes(path("a.txt.bak.txt.bak.txt")), secondOutput.toStdString());
        }
    }

    // An input that is missing or cannot be read is no empty text: multi encrypt and
    // decrypt give it no output (an earlier one stays as it was) and name it with the
    // batch replace's reason; the merge makes no merged result and says which part failed.
    void anUnreadableInputGetsNoOutput_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString missing = QStringLiteral("无法读取（文件或文件夹不存在）");
        const QString folder = QStringLiteral("无法读取（这是一个文件夹，不是文件）");
        const QString pipe = QStringLiteral("无法读取（不是普通文件）");
        for (const char* job : {"encrypt", "decrypt", "merge"}) {
            QTest::newRow((std::string(job) + ", missing").c_str()) << job << "missing" << missing;
            QTest::newRow((std::string(job) + ", a folder").c_str()) << job << "folder" << folder;
            QTest::newRow((std::string(job) + ", a named pipe").c_str()) << job << "pipe" << pipe;
        }
    }
    void anUnreadableInputGetsNoOutput() {
        QFETCH(QString, job);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const bool decrypt = job == QLatin1String("decrypt");
        writeBytes(path("1.txt"), decrypt ? scrambled("first") : "first");
        writeBytes(path("3.txt"), decrypt ? scrambled("third") : "third");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("2.txt")));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(path("2.txt").c_str(), 0600), 0);
        }
        writeBytes(path("2.txt.bak.txt"), "an earlier result");
        WindowFixture w;
        const char* list = job == QLatin1String("merge")     ? "列表框3"
                           : job == QLatin1String("encrypt") ? "列表框4"
                                                             : "列表框5";
        if (job == QLatin1String("merge")) {
            // The result of an earlier run, saved: it stays as it is.
            w.find<ListBox>(list)->addEntry(Text(path("1.txt")));
            QVERIFY(runMerge(w));
            w.dialogs.filePaths.push_back(path("merged"));
            w.click("按钮17");
            QCOMPARE(readBytes(path("merged.txt")), std::string("first"));
            w.find<ListBox>(list)->clearEntries();
        }
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
            w.find<ListBox>(list)->addEntry(Text(path(name)));
        }
        if (job == QLatin1String("merge")) {
            QVERIFY(runMerge(w));
        } else {
            w.find<QRadioButton>(decrypt ? "单选框6" : "单选框5")->click();
            QVERIFY(runMulti(w, decrypt ? "按钮23" : "按钮18"));
        }
        const QString message = w.dialogs.messages().last();
        QCOMPARE(readBytes(path("2.txt.bak.txt")), std::string("an earlier result"));
        if (job == QLatin1String("merge")) {
            QCOMPARE(message,
                     QStringLiteral("合并没有完成：有 1 个文件无法读取，没有合并结果。\n") +
                         shown("2.txt") + QStringLiteral("：") + reason);
            QCOMPARE(w.window->findChild<MergeJob*>()->mergedText(), Text());
            w.dialogs.calls.clear();
            w.dialogs.filePaths.push_back(path("merged"));
            w.click("按钮17");
            QCOMPARE(w.dialogs.calls,
                     QStringList{"message:上次合并有文件无法读取，没有合并结果可以保存。"});
            QCOMPARE(readBytes(path("merged.txt")), std::string("first"));
            return;
        }
        QCOMPARE(message,
                 QStringLiteral("%1\n\n有 1 个问题：\n%2：%3，没有写出结果")
                     .arg(decrypt ? QStringLiteral("解密完成！") : QStringLiteral("加密完成！"),
                          shown("2.txt"), reason));
        if (decrypt) {
            QCOMPARE(readBytes(path("1.txt.bak.txt")), std::string("first"));
            QCOMPARE(readBytes(path("3.txt.bak.txt")), std::string("third"));
        } else {
            QCOMPARE(readBytes(path("1.txt.bak.txt")).size(), 2u * 5 + 119);
            QCOMPARE(readBytes(path("3.txt.bak.txt")).size(), 2u * 5 + 119);
        }
    }

    // The file dialog names each type once, "description (pattern)", keeping the
    // program's own description and showing the pattern that filters.
    void fileDialogFiltersShowTheirTypeOnce_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("单个选择") << QString::fromUtf8(kTxtDocumentFilter)
                                  << QStringLiteral("Txt文本 本件 (*.txt)");
        QTest::newRow("txt") << QString::fromUtf8(kTxtFilter) << QStringLiteral("txt (*.txt)");
        QTest::newRow("pairs file") << QStringLiteral("替换对文件|*.tsv *.txt")
                                    << QStringLiteral("替换对文件 (*.tsv *.txt)");
    }
    void fileDialogFiltersShowTheirTypeOnce() {
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QCOMPARE(shownFileFilter(filter), shown);
        // What the real dialog shows.
        QtDialogs real;
        whileShown(
            QStringLiteral("filter-") + QTest::currentDataTag(),
            [&shown](QWidget* box) {
                auto* dialog = qobject_cast<QFileDialog*>(box);
                QVERIFY(dialog != nullptr);
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(types != nullptr);
                QCOMPARE(types->currentText(), shown);
                QCOMPARE(types->currentText().count(QStringLiteral("*.txt")), 1);
                QCOMPARE(types->currentText().count(QLatin1Char('(')), 1);
            },
            [&real, &filter] { real.askFilePath(FileDialogKind::Open, filter); });
    }

    // The details button's caption fits inside it with the style's margins, in either of
    // its two captions, in the program's own font and skin (the window applies the skin).
    void theDetailsButtonFitsItsCaption() {
        WindowFixture w;
        // The program's own font, and the toolkit's Chinese texts, as its entry sets them.
        const QFont before = QApplication::font();
        QApplication::setFont(songtiFont(12, false));
        QTranslator toolkitTexts;
        const bool translated = toolkitTexts.load(
            QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (translated) {
            QApplication::installTranslator(&toolkitTexts);
        }
        const auto restore = qScopeGuard([&before, &toolkitTexts] {
            QApplication::setFont(before);
            QApplication::removeTranslator(&toolkitTexts);
        });
        QtDialogs real;
        QStringList seen;
        whileShown(
            QStringLiteral("details"),
            [&seen](QWidget* box) {
                QAbstractButton* details = nullptr;
                for (auto* button : box->findChildren<QAbstractButton*>()) {
                    if (button->text() == QStringLiteral("显示详细信息")) {
                        details = button;
                    }
                }
                QVERIFY(details != nullptr);
                for (int click = 0; click < 2; ++click) {
                    QApplication::processEvents();
                    QStyleOptionButton option;
                    option.initFrom(details);
                    option.text = details->text();
                    const QRect contents = details->style()->subElementRect(
                        QStyle::SE_PushButtonContents, &option, details);
                    const int margin =
                        details->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, details);
                    const int text =
                        QFontMetrics(details->font()).horizontalAdvance(details->text());
                    seen << details->text();
                    QVERIFY2(text + margin <= contents.width(),
                             qPrintable(QStringLiteral("%1: %2 + %3 > %4")
                                            .arg(details->text())
                                            .arg(text)
                                            .arg(margin)
                                            .arg(contents.width())));
                    if (click == 0) {
                        details->click();  // the details shown: the other caption
                    }
                }
                if (const QString shots = qEnvironmentVariable("VORLANE_SHOTS"); !shots.isEmpty()) {
                    QApplication::processEvents();
                    box->grab().save(shots + "/details-shown.png");
                }
            },
            [&real] {
                real.messageWithDetails(QStringLiteral("完成\n共 1 个文件"),
                                        QStringLiteral("/t/a.txt：替换 1 处"));
            });
        QCOMPARE(seen, (QStringList{"显示详细信息", "隐藏详细信息"}));
    }
};

QTEST_MAIN(HonestMessagesTest)
#include "HonestMessagesTest.moc"
