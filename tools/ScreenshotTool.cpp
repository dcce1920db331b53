// Shows the real window and saves one PNG per page of the tab control, named
// NN-<header>.png, into the folder in VORLANE_SHOTS (default: the current folder), then
// one of the 选择 page with the 编码 menu open. The window title bar is included when a
// window manager frames the window.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/QtDialogs.h"
#include "app/TabControl.h"
#include "app/WindowLayout.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication::setFont(vorlane::songtiFont(12, false));
    const QString out = qEnvironmentVariable("VORLANE_SHOTS", QStringLiteral("."));
    QDir().mkpath(out);

    vorlane::MainWindow window;
    window.show();
    window.activateWindow();
    int page = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (page >= 0 && page < window.tabControl()->count()) {
            const QRect frame = window.frameGeometry();
            const QPixmap shot =
                window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            const QString name = QStringLiteral("%1/%2-%3.png")
                                     .arg(out)
                                     .arg(page, 2, 10, QLatin1Char('0'))
                                     .arg(vorlane::pageHeaders()[page]);
            shot.save(name);
            std::printf("%s frame=%d,%d %dx%d client=%dx%d\n", qPrintable(name), frame.x(),
                        frame.y(), frame.width(), frame.height(), window.width(), window.height());
        }
        ++page;
        const int pages = window.tabControl()->count();
        if (page == pages) {
            // The 编码 menu, open over the 选择 page.
            window.tabControl()->setCurrentIndex(1);
            QMenuBar* bar = window.menuBar();
            QAction* encodings = bar->actions().at(1);
            encodings->menu()->popup(bar->mapToGlobal(bar->actionGeometry(encodings).bottomLeft()));
            return;
        }
        if (page == pages + 1) {
            QMenu* menu = window.menuBar()->actions().at(1)->menu();
            const QRect area = window.frameGeometry().united(menu->geometry());
            const QString name =
                QStringLiteral("%1/%2-编码菜单.png").arg(out).arg(pages, 2, 10, QLatin1Char('0'));
            window.screen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(name);
            std::printf("%s\n", qPrintable(name));
            menu->hide();
            window.hide();
            QApplication::quit();
            return;
        }
        window.tabControl()->setCurrentIndex(page);
    });
    timer.start(700);
    QApplication::exec();
    window.exitCleanup();
    return 0;
}
