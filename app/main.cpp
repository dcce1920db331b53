/*
 * Sets up the application's name, version, 12-pixel 宋体 font and the toolkit's Chinese button
 * texts. Then it installs the Qt dialogs and a notifier that shows each message in a dialog, and
 * runs the main window until the event loop ends.
 */
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "MainWindow.h"
#include "QtDialogs.h"
#include "WindowLayout.h"
#include "files/QtText.h"
#include "text/Notifier.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QApplication::setFont(vorlane::songtiFont(12, false));

    // Chinese texts for the toolkit's own buttons (Yes, No, OK, Cancel).
    QTranslator toolkitTexts;
    // Without that translation file, the toolkit keeps its default button texts.
    if (toolkitTexts.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&toolkitTexts);
    }

    auto dialogs = std::make_unique<vorlane::QtDialogs>();
    // Kept before ownership moves into installDialogs, so the dialogs can be given the window as
    // their owner.
    vorlane::QtDialogs* realDialogs = dialogs.get();
    vorlane::installDialogs(std::move(dialogs));
    vorlane::installUserNotifier(
        [](std::string_view message) { vorlane::dialogs().message(vorlane::utf8(message)); });

    {
        // The inner block makes exitCleanup and the window's destruction happen while the
        // application object still exists.
        vorlane::MainWindow window;
        realDialogs->setOwner(&window);
        window.show();
        QApplication::exec();
        window.exitCleanup();
    }
    return 0;
}
