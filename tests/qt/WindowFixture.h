/*
 * Helpers for tests that drive the real main window: the fixture builds it with scripted dialogs,
 * sends user notices to the dialogs' message box and shows it, then lets tests find controls by
 * object name, click buttons and wait for the folder scan job. The free functions turn a list
 * box's entries into strings and read or write files as raw bytes.
 */
#pragma once

#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "files/Controls.h"
#include "files/ListBox.h"
#include "files/QtText.h"
#include "jobs/FolderScanJob.h"
#include "text/Notifier.h"

namespace vorlane {

// The real window with scripted dialogs, for tests that drive it through its controls.
class WindowFixture {
  public:
    WindowFixture() : dialogs(ScriptedDialogs::install()), window(std::make_unique<MainWindow>()) {
        installUserNotifier([](std::string_view text) { vorlane::dialogs().message(utf8(text)); });
        window->show();
    }
    ~WindowFixture() {
        // Queued before the window is destroyed, so a question asked during its teardown gets Yes.
        dialogs.answers.push_back(QuestionAnswer::Yes);
        window.reset();
    }

    template <typename T = QWidget>
    T* find(const char* name) const {
        return control<T>(window.get(), name);
    }
    void click(const char* name) const { find<QAbstractButton>(name)->click(); }
    // Clicks a 批量选择/多个选择 button and waits until its scan has ended; false when it
    // did not end within the time.
    bool scanWith(const char* button) const {
        // The spy exists before the click, so a finish signalled during the click still counts;
        // wait gives false after 20000 ms.
        QSignalSpy ended(scanJob(), &FolderScanJob::finished);
        click(button);
        return ended.wait(20000);
    }
    FolderScanJob* scanJob() const {
        return window->findChild<FolderScanJob*>(QStringLiteral("文件夹扫描"));
    }

    ScriptedDialogs& dialogs;
    std::unique_ptr<MainWindow> window;
};

inline QStringList entriesOf(const ListBox* list) {
    QStringList shown;
    for (int i = 0; i < list->entryCount(); ++i) {
        shown << QString::fromStdString(std::string(list->entryText(i).view()));
    }
    return shown;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vorlane
