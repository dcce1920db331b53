// Shows the real window and saves one PNG per page of the tab control, named
// NN-<header>.png, into the folder in VORLANE_SHOTS (default: the current folder).
// The window title bar is included when a window manager frames the window.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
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
        if (page >= 0) {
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
        if (page >= window.tabControl()->count()) {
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
