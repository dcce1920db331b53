// The greeting page: restored caption, scrolling, the "信息" command.
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include "WindowFixture.h"
#include "app/GreetingPage.h"
#include "app/TabControl.h"
#include "text/Scrambler.h"

using namespace vorlane;

// Each private slot runs as its own test, and each one builds a fresh WindowFixture.
class GreetingTest : public QObject {
    Q_OBJECT

    static QAction* infoCommand(WindowFixture& w) {
        // The info command is looked up by its object name, so renaming the action breaks every
        // test that triggers it.
        return w.window->findChild<QAction*>(QStringLiteral("信息"));
    }

  private slots:
    void storedGreetingIsRestoredAndShown() {
        WindowFixture w;
        const QString text = w.find<QLabel>("标签2")->text();
        QVERIFY(text.contains(QStringLiteral("新年快乐")));
        QVERIFY(text.contains(QLatin1Char('\n')));
        QVERIFY(!text.contains(QLatin1Char('\r')));
        QVERIFY(w.dialogs.messages().isEmpty());
        infoCommand(w)->trigger();
        infoCommand(w)->trigger();
        // Each trigger shows one message box, so two triggers record the label's text twice.
        QCOMPARE(w.dialogs.messages(), (QStringList{text, text}));
        QVERIFY(w.window->greetingPage()->caption().view().find('*') == std::string_view::npos);
    }

    void captionUnderAnotherPassPhraseLeavesAnEmptyLabel() {
        WindowFixture w;
        GreetingPage* page = w.window->greetingPage();
        // The caption is scrambled with a different pass phrase, so restoring it is expected to
        // fail.
        page->setStoredCaption(scrambleText("\xD0\xC2\xC4\xEA\xBF\xEC\xC0\xD6", "other pass 123"));
        page->restoreGreetingCaption();
        QCOMPARE(w.dialogs.messages(), QStringList{"密码错误，请核对！"});
        QVERIFY(w.find<QLabel>("标签2")->text().isEmpty());
        infoCommand(w)->trigger();
        // With nothing restored, the info command shows an empty message rather than none.
        QCOMPARE(w.dialogs.messages(), (QStringList{"密码错误，请核对！", ""}));
    }

    void scrollWrapsAtTheBottomOfItsCycle() {
        WindowFixture w;
        // The timer is stopped so that only the explicit scrollGreeting calls below move the
        // label.
        w.find<QTimer>("时钟1")->stop();
        QLabel* label = w.find<QLabel>("标签2");
        QCOMPARE(label->geometry(), QRect(23, 7, 328, 392));
        GreetingPage* page = w.window->greetingPage();
        for (int tick = 0; tick < 384; ++tick) {
            page->scrollGreeting();
        }
        // The label moves up one pixel per tick: 7 - 384 = -377.
        QCOMPARE(label->y(), -377);
        page->scrollGreeting();
        // The next tick wraps the label to 151, and scrolling goes on from there.
        QCOMPARE(label->y(), 151);
        page->scrollGreeting();
        QCOMPARE(label->y(), 150);
        QCOMPARE(label->x(), 23);
        QCOMPARE(label->size(), QSize(328, 392));
    }

    void timerMovesTheLabelWhateverPageIsShown() {
        WindowFixture w;
        w.window->tabControl()->setCurrentIndex(1);
        QLabel* label = w.find<QLabel>("标签2");
        const int before = label->y();
        // The check is polled for up to 5000 ms while another tab is current.
        QTRY_VERIFY_WITH_TIMEOUT(label->y() < before - 2, 5000);
    }
};

QTEST_MAIN(GreetingTest)
#include "GreetingTest.moc"
