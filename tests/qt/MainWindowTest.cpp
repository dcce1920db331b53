// The real window under the offscreen platform: layout, frames, pickers and closing.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ScriptedDialogs.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "app/TabControl.h"
#include "files/Controls.h"
#include "files/ListBox.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"

using namespace vorlane;

// Each test gets a fresh MainWindow, shown and exposed on the offscreen platform, with
// ScriptedDialogs installed first so every file picker, message and question goes through queued
// answers. The calls list records each dialog as a "kind:text" string that the tests compare.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Points at the installed ScriptedDialogs. The filePaths and answers queues are consumed one
    // entry per dialog, and messages() and calls record what the window showed.
    ScriptedDialogs* dialogs_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    // Looks a control up by its objectName through control<T>. The tests use the result directly,
    // so each name must exist with that type.
    template <typename T>
    T* find(const char* name) {
        return control<T>(window_.get(), name);
    }

  private slots:
    // The dialogs are installed before the window is built so that the window's dialogs use the
    // script. Waiting for exposure lets geometry and visibility checks see a laid-out window.
    void init() {
        dialogs_ = &ScriptedDialogs::install();
        window_ = std::make_unique<MainWindow>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // A Yes is queued before the window is destroyed, so a close question asked as it goes has an
    // answer waiting.
    void cleanup() {
        dialogs_->answers.push_back(QuestionAnswer::Yes);
        window_.reset();
    }

    void windowTitlePositionSizeAndPages() {
        // The title is compared verbatim, including its trailing space.
        QCOMPARE(window_->windowTitle(), QStringLiteral("Vorlane "));
        QCOMPARE(window_->frameGeometry(), QRect(50, 50, 450, 274));
        QVERIFY(!window_->windowIcon().isNull());
        QCOMPARE(window_->windowIcon().pixmap(32, 32).size(), QSize(32, 32));

        // Headers are compared in order, and other tests reach pages by index: 1 is 选择, 5 is 加密
        // and 6 is 解密.
        QTabBar* bar = window_->tabControl()->tabBar();
        QStringList headers;
        for (int i = 0; i < bar->count(); ++i) {
            headers << bar->tabText(i);
        }
        QCOMPARE(headers,
                 (QStringList{"贺岁", "选择", "替换", "分割", "合并", "加密", "解密", "结束语"}));
        QCOMPARE(bar->font().pixelSize(), 12);
        QVERIFY(bar->font().bold());

        // Each File-menu item must have its caption as its objectName, and only 包括子文件夹 may be
        // checkable, unchecked at start.
        const QList<QAction*> menus = window_->menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        // 文件: how the folder scans go, 包括子文件夹 unchecked at start (what they do:
        // FolderScanTest).
        QCOMPARE(menus[0]->text(), QStringLiteral("文件"));
        QStringList fileItems;
        for (QAction* item : menus[0]->menu()->actions()) {
            QCOMPARE(item->objectName(), item->text());
            QCOMPARE(item->isCheckable(), item->text() == QStringLiteral("包括子文件夹"));
            QVERIFY(!item->isChecked());
            fileItems << item->text();
        }
        QCOMPARE(fileItems, (QStringList{"包括子文件夹", "文件筛选…"}));
        QCOMPARE(menus[1]->text(), QStringLiteral("关于"));
        QCOMPARE(menus[1]->menu()->actions().size(), 1);
        QCOMPARE(menus[1]->menu()->actions()[0]->text(), QStringLiteral("信息"));
        // 编码: four exclusive items named by their captions, 自动识别 checked at start,
        // then 转换编码… (what it does: ConvertJobTest).
        QCOMPARE(menus[2]->text(), QStringLiteral("编码"));
        QStringList items;
        for (QAction* item : menus[2]->menu()->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            QCOMPARE(item->isCheckable(), item->text() != QStringLiteral("转换编码…"));
            QCOMPARE(item->objectName(), item->text());
            QCOMPARE(item->isChecked(), item->text() == QStringLiteral("自动识别"));
            items << item->text();
        }
        QCOMPARE(items, (QStringList{"自动识别", "GBK", "GB18030", "UTF-8", "转换编码…"}));
        // actions() counts separators too, so index 3 is the fourth action and not necessarily the
        // fourth entry of items. Triggering it must uncheck 自动识别 at index 0, which shows the group
        // is exclusive. Triggering index 0 then puts the start state back.
        menus[2]->menu()->actions()[3]->trigger();
        QVERIFY(!menus[2]->menu()->actions()[0]->isChecked());
        menus[2]->menu()->actions()[0]->trigger();
        // 替换对: items named by their captions, 正则表达式 the one that checks, 匹配方式
        // a submenu (what they do: PairListTest, PatternPairsTest).
        QCOMPARE(menus[3]->text(), QStringLiteral("替换对"));
        QStringList pairItems;
        for (QAction* item : menus[3]->menu()->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            QCOMPARE(item->isCheckable(), item->text() == QStringLiteral("正则表达式"));
            QCOMPARE(item->menu() != nullptr, item->text() == QStringLiteral("匹配方式"));
            QCOMPARE(item->objectName(), item->text());
            pairItems << item->text();
        }
        QCOMPARE(pairItems, (QStringList{"导入…", "导入词典…", "导出…", "清空", "匹配方式",
                                         "正则表达式", "试运行"}));
    }

    // Rectangles are relative to each widget's parent. A button's text is always compared, even
    // when the caption is empty.
    void controlGeometries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("分组框3") << "分组框3" << QRect(0, 0, 443, 228) << "";
        QTest::newRow("选择夹1") << "选择夹1" << QRect(2, 8, 438, 216) << "";
        QTest::newRow("列表框1") << "列表框1" << QRect(1, 22, 433, 88) << "";
        QTest::newRow("按钮2") << "按钮2" << QRect(358, 178, 72, 29) << "终止";
        QTest::newRow("标签10") << "标签10" << QRect(398, 148, 32, 24) << "100%";
        QTest::newRow("编辑框5") << "编辑框5" << QRect(8, 48, 104, 24) << "";
        QTest::newRow("单选框3") << "单选框3" << QRect(128, 14, 120, 24) << "取一段内容的前面";
        QTest::newRow("按钮17") << "按钮17" << QRect(300, 124, 120, 56) << "写出保存";
        QTest::newRow("分组框19") << "分组框19" << QRect(6, 24, 312, 184) << "";
        QTest::newRow("分组框20") << "分组框20" << QRect(6, 24, 312, 184) << "";
        QTest::newRow("进度条6") << "进度条6" << QRect(334, 90, 88, 8) << "";
        QTest::newRow("画板1") << "画板1" << QRect(4, 8, 426, 183) << "";
        QTest::newRow("标签12") << "标签12" << QRect(6, 32, 424, 176) << "";
    }
    void controlGeometries() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), caption);
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && !caption.isEmpty()) {
            QCOMPARE(label->text(), caption);
        }
    }

    void pageControlsSitOnTheTabControlAndFramesStartRight() {
        // Page controls are placed from the tab control's own top-left corner.
        QWidget* list = find<QWidget>("列表框1");
        // 列表框1's own geometry is (1, 22, …) and its mapped origin on the tab control is also (1,
        // 22). So its parent sits at the tab control's top-left with no offset.
        QCOMPARE(list->mapTo(window_->tabControl(), QPoint(0, 0)), QPoint(1, 22));
        QVERIFY(find<QWidget>("分组框19")->isHidden());
        QVERIFY(find<QWidget>("分组框20")->isHidden());
        QVERIFY(!find<QWidget>("分组框13")->isHidden());
        QVERIFY(find<QRadioButton>("单选框4")->isChecked());
        QVERIFY(find<QRadioButton>("单选框7")->isChecked());
        QVERIFY(!find<QRadioButton>("单选框2")->isChecked());
        QVERIFY(!find<QRadioButton>("单选框3")->isChecked());
        QCOMPARE(find<QLabel>("标签3")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QCOMPARE(find<QLabel>("标签12")->font().pixelSize(), 16);
        // 时钟1 is a QTimer found by objectName; it must fire every 30 ms and run from the start.
        QCOMPARE(find<QTimer>("时钟1")->interval(), 30);
        QVERIFY(find<QTimer>("时钟1")->isActive());
    }

    // On page 5, 单选框5 and 单选框4 switch between the two frames. Equal geometries show that one frame
    // replaces the other in the same rectangle. Page 6 does the same with 单选框6 and 单选框7.
    void modeRadioButtonsSwapTheFramesInOnePlace() {
        window_->tabControl()->setCurrentIndex(5);
        QWidget* single = find<QWidget>("分组框13");
        QWidget* multi = find<QWidget>("分组框19");
        find<QRadioButton>("单选框5")->click();
        QVERIFY(multi->isVisible());
        QVERIFY(!single->isVisible());
        QCOMPARE(multi->geometry(), single->geometry());
        find<QRadioButton>("单选框4")->click();
        QVERIFY(single->isVisible());
        QVERIFY(!multi->isVisible());

        window_->tabControl()->setCurrentIndex(6);
        find<QRadioButton>("单选框6")->click();
        QVERIFY(find<QWidget>("分组框20")->isVisible());
        QVERIFY(!find<QWidget>("分组框16")->isVisible());
        find<QRadioButton>("单选框7")->click();
        QVERIFY(find<QWidget>("分组框16")->isVisible());
    }

    // These rows expect the picker to take a path containing lower-case ".txt" anywhere: a.txt.bak
    // passes and a.TXT does not. An empty path counts as a cancel. The duplicate check compares
    // whole paths exactly and case-sensitively.
    void pickSingleFile_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("cancel") << QStringList{} << ""
                                << "您没有选择文件！" << QStringList{};
        QTest::newRow("upper-case extension") << QStringList{} << "/d/a.TXT"
                                              << "您没有选择文件！" << QStringList{};
        QTest::newRow(".txt in the middle") << QStringList{} << "/d/a.txt.bak"
                                            << "" << QStringList{"/d/a.txt.bak"};
        QTest::newRow("same path") << QStringList{"/d/x/a.txt"} << "/d/x/a.txt"
                                   << "此文件已经存在！" << QStringList{"/d/x/a.txt"};
        QTest::newRow("case differs") << QStringList{"/d/x/a.txt"} << "/D/x/a.txt"
                                      << "" << QStringList{"/d/x/a.txt", "/D/x/a.txt"};
        // The duplicate test compares whole paths: a path inside a longer entry, or across
        // two neighbouring entries, is another file.
        QTest::newRow("part of a longer entry")
            << QStringList{"/d/x/a.txt.old"} << "/d/x/a.txt"
            << "" << QStringList{"/d/x/a.txt.old", "/d/x/a.txt"};
        QTest::newRow("after its own output")
            << QStringList{"/d/x/a.txt.bak.txt"} << "/d/x/a.txt"
            << "" << QStringList{"/d/x/a.txt.bak.txt", "/d/x/a.txt"};
        // Joined together, "/p/1.txt/q" and "x.txt" would contain "/qx.txt". This row expects the
        // entries to be compared one by one, never as joined text.
        QTest::newRow("across the seam of two entries")
            << QStringList{"/p/1.txt/q", "x.txt"} << "/qx.txt"
            << "" << QStringList{"/p/1.txt/q", "x.txt", "/qx.txt"};
        QTest::newRow("the second of two")
            << QStringList{"/d/a.txt", "/d/b.txt"} << "/d/b.txt"
            << "此文件已经存在！" << QStringList{"/d/a.txt", "/d/b.txt"};
    }
    // Each listed path is added through the same 按钮5 with one queued path per click. calls is
    // cleared afterwards, so calls.first() is the picked file's open dialog.
    void pickSingleFile() {
        QFETCH(QStringList, listed);
        QFETCH(QString, picked);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        for (const QString& path : listed) {
            dialogs_->filePaths.push_back(path.toStdString());
            find<QPushButton>("按钮5")->click();
        }
        dialogs_->calls.clear();
        dialogs_->filePaths.push_back(picked.toStdString());
        find<QPushButton>("按钮5")->click();
        // The open dialog's caption and filter string must match exactly.
        QCOMPARE(dialogs_->calls.first(), QStringLiteral("open:Txt文本 本件(*.Txt)|*.txt"));
        QCOMPARE(dialogs_->messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(entriesOf(find<ListBox>("列表框1")), after);
    }

    // A click with no queued path acts as a cancel and gives the message. The two identical queued
    // paths then show that 列表框3 keeps duplicates, unlike 列表框1.
    void mergePickerDeletionAndClears() {
        ListBox* merge = find<ListBox>("列表框3");
        find<QPushButton>("按钮13")->click();  // cancelled
        QCOMPARE(dialogs_->messages(), QStringList{"没有选择文本！"});
        dialogs_->filePaths = {"/m/a.txt", "/m/a.txt"};
        find<QPushButton>("按钮13")->click();
        find<QPushButton>("按钮13")->click();
        QCOMPARE(entriesOf(merge), (QStringList{"/m/a.txt", "/m/a.txt"}));
        QVERIFY(dialogs_->calls.contains("open:txt|*.txt"));

        ListBox* select = find<ListBox>("列表框1");
        for (const char* path : {"/s/1.txt", "/s/2.txt", "/s/3.txt"}) {
            select->addEntry(Text(path));
        }
        // Page 1 is shown so the list's viewport has a real size. The point 3 px in from its
        // bottom-right corner is meant to hit no row.
        window_->tabControl()->setCurrentIndex(1);
        const QPoint empty(select->viewport()->width() - 3, select->viewport()->height() - 3);
        QTest::mouseDClick(select->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(select->entryCount(), 3);  // nothing selected: nothing removed
        select->setCurrentIndex(select->model()->index(1, 0));
        QCOMPARE(select->selectedIndex(), 1);
        // With row 1 current, a double-click on the empty point still removes "/s/2.txt". So
        // deletion takes the current entry, not the row under the pointer.
        QTest::mouseDClick(select->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(entriesOf(select), (QStringList{"/s/1.txt", "/s/3.txt"}));

        find<ListBox>("列表框4")->addEntry(Text("/e/1.txt"));
        find<ListBox>("列表框5")->addEntry(Text("/e/2.txt"));
        // 按钮25 empties 列表框4 and 按钮27 empties 列表框5.
        find<QPushButton>("按钮25")->click();
        find<QPushButton>("按钮27")->click();
        QCOMPARE(find<ListBox>("列表框4")->entryCount(), 0);
        QCOMPARE(find<ListBox>("列表框5")->entryCount(), 0);
    }

    // With No, close() returns false, the window stays visible and the merge list keeps its entry.
    // With Yes it closes. The count of 2 shows that each close attempt asks the question once.
    void closeAsksFirstAndNoKeepsEverything() {
        find<ListBox>("列表框3")->addEntry(Text("/keep.txt"));
        dialogs_->answers.push_back(QuestionAnswer::No);
        QVERIFY(!window_->close());
        QVERIFY(window_->isVisible());
        QCOMPARE(find<ListBox>("列表框3")->entryCount(), 1);
        QCOMPARE(dialogs_->calls.last(),
                 QStringLiteral("question:退出提示|谢谢您的这次使用！ 欢迎您再次使用！"));
        dialogs_->answers.push_back(QuestionAnswer::Yes);
        QVERIFY(window_->close());
        QVERIFY(!window_->isVisible());
        QCOMPARE(dialogs_->calls.count(
                     QStringLiteral("question:退出提示|谢谢您的这次使用！ 欢迎您再次使用！")),
                 2);
    }

    // While a worker runs (here held by its pause), the close question says that it will
    // be stopped; No leaves it running, and once it has ended the question is the plain one.
    void closeQuestionTellsOfARunningJob_data() {
        QTest::addColumn<QString>("job");
        QTest::newRow("batch replace") << "replace";
        QTest::newRow("merge") << "merge";
    }
    // The running lambda lets one body check either job. Each queued No is consumed by exactly one
    // close question.
    void closeQuestionTellsOfARunningJob() {
        QFETCH(QString, job);
        const QString plain =
            QStringLiteral("question:退出提示|谢谢您的这次使用！ 欢迎您再次使用！");
        QTemporaryDir dir;
        const std::string input = dir.path().toStdString() + "/in.txt";
        writeBytes(input, "ba ba");
        std::function<bool()> running;
        const char* pause = nullptr;
        std::unique_ptr<QSignalSpy> done;
        if (job == "replace") {
            find<ListBox>("列表框2")->addEntry(Text("ba"));
            find<ListBox>("列表框6")->addEntry(Text("ab"));
            find<ListBox>("列表框1")->addEntry(Text(input));
            auto* replace = window_->findChild<ReplaceJob*>();
            done = std::make_unique<QSignalSpy>(replace, &ReplaceJob::finished);
            running = [replace] { return replace->running(); };
            find<QAbstractButton>("按钮1")->click();
            pause = "按钮3";
        } else {
            find<ListBox>("列表框3")->addEntry(Text(input));
            auto* merge = window_->findChild<MergeJob*>();
            done = std::make_unique<QSignalSpy>(merge, &MergeJob::finished);
            running = [merge] { return merge->running(); };
            find<QAbstractButton>("按钮15")->click();
            pause = "按钮16";
        }
        // Pause is clicked right after start, holding the worker so running() stays true while the
        // close question is asked.
        find<QAbstractButton>(pause)->click();
        QVERIFY(running());

        dialogs_->answers.push_back(QuestionAnswer::No);
        QVERIFY(!window_->close());
        // While a job runs, the plain question gains the line about the job being stopped. After
        // No, the job is still running.
        QCOMPARE(dialogs_->calls.last(), plain + QStringLiteral("\n正在运行的任务将被终止。"));
        QVERIFY(running());  // No: the job goes on

        // The same button resumes the job. Once finished has been emitted and running() is false,
        // the question must be the plain one again.
        find<QAbstractButton>(pause)->click();
        QVERIFY(done->wait(20000));
        QVERIFY(!running());
        dialogs_->answers.push_back(QuestionAnswer::No);
        QVERIFY(!window_->close());
        QCOMPARE(dialogs_->calls.last(), plain);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
