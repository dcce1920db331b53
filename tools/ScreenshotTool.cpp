// Shows the real window and saves one PNG per page of the tab control, named
// NN-<header>.png, into the folder in VORLANE_SHOTS (default: the current folder), then
// the 编码 menu open over the 选择 page, the 替换对 menu (匹配方式 open) over the 替换 page with
// a pattern in the lists, the box of a 试运行 over three chapters with its details shown,
// and the 文件 menu over the 选择 page with 包括子文件夹 checked. The window title bar is included
// when a window manager frames the window.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "app/QtDialogs.h"
#include "app/TabControl.h"
#include "app/WindowLayout.h"
#include "files/Controls.h"
#include "files/ListBox.h"
#include "text/Text.h"
#include "text/TextCodec.h"

namespace {

// Saves the screen's pixels over `area` as NN-<name>.png.
void grab(const QString& out, int number, const QString& name, const QRect& area) {
    const QString path =
        QStringLiteral("%1/%2-%3.png").arg(out).arg(number, 2, 10, QLatin1Char('0')).arg(name);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(path);
    std::printf("%s\n", qPrintable(path));
}

// The menu bar's position of the menu titled `title`.
int menuIndex(QMenuBar* bar, const QString& title) {
    const QList<QAction*> menus = bar->actions();
    for (int i = 0; i < menus.size(); ++i) {
        if (menus[i]->text() == title) {
            return i;
        }
    }
    qFatal("The menu bar has no menu %s", qPrintable(title));
}

void popUp(QMenuBar* bar, int index) {
    QAction* item = bar->actions().at(index);
    item->menu()->popup(bar->mapToGlobal(bar->actionGeometry(item).bottomLeft()));
}

// A few chapters for the 试运行 shot, in GBK as the window's users have them.
void writeChapters(const QString& folder) {
    const char* texts[] = {
        "\xB5\xDA\xD2\xBB\xD5\xC2 "
        "\xB4\xBA\xB5\xC4\xB7\xE7\xA3\xAC\xC7\xEF\xB5\xC4\xD4\xC2\xA1\xA3\r\n",  // 第一章
                                                                                 // 春的风，秋的月。
        "\xB5\xDA\xB6\xFE\xD5\xC2 \xC9\xBD\xB8\xDF\xCB\xAE\xB3\xA4\xA1\xA3\r\n",  // 第二章
                                                                                  // 山高水长。
        "\xB5\xDA\xC8\xFD\xD5\xC2 \xB5\xC4\xB5\xC4\xB5\xC4\xA1\xA3\r\n",  // 第三章 的的的。
    };
    for (int k = 0; k < 3; ++k) {
        QFile file(QStringLiteral("%1/第%2章.txt").arg(folder).arg(k + 1));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(texts[k]);
        }
    }
}

// The real boxes, except that the open-file dialog answers with a novel of the shots: a
// real file dialog would wait for a person.
class ShotDialogs final : public vorlane::Dialogs {
  public:
    explicit ShotDialogs(vorlane::QtDialogs* real, std::string novel)
        : real_(real), novel_(std::move(novel)) {}
    void message(const QString& text) override { real_->message(text); }
    void messageWithDetails(const QString& text, const QString& details) override {
        real_->messageWithDetails(text, details);
    }
    vorlane::QuestionAnswer question(const QString& title, const QString& text) override {
        return real_->question(title, text);
    }
    std::string askFilePath(vorlane::FileDialogKind kind, const QString& filter) override {
        return kind == vorlane::FileDialogKind::Open ? novel_ : real_->askFilePath(kind, filter);
    }
    std::string browseForFolder(const QString& prompt) override {
        return real_->browseForFolder(prompt);
    }
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override {
        return real_->inputText(prompt, title, initial);
    }
    std::optional<std::vector<int>> choose(
        const QString& title, const std::vector<vorlane::ChoiceGroup>& groups) override {
        return real_->choose(title, groups);
    }
    vorlane::QuestionAnswer confirmWithDetails(const QString& title, const QString& text,
                                               const QString& details) override {
        return real_->confirmWithDetails(title, text, details);
    }

  private:
    vorlane::QtDialogs* real_;
    std::string novel_;
};

// A short novel in GBK for the chapter shots: a preface, a chapter missing, a short one.
std::string writeNovel(const QString& folder) {
    const std::string path = (folder + QStringLiteral("/风起.txt")).toStdString();
    std::string text =
        vorlane::convertText("书名：风起\n\n", vorlane::Encoding::Utf8, vorlane::Encoding::Gbk)
            .bytes;
    const std::string body(120, 'x');
    for (const char* heading : {"楔子", "第一章 风起", "第二章 云涌", "第四章 归来", "番外一 短"}) {
        text += vorlane::convertText(std::string(heading) + "\n", vorlane::Encoding::Utf8,
                                     vorlane::Encoding::Gbk)
                    .bytes;
        text += std::string(heading).starts_with("番外") ? "x\n" : body + "\n";
    }
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    return path;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication::setFont(vorlane::songtiFont(12, false));
    QTranslator toolkitTexts;  // the toolkit's own buttons in Chinese, as the program has them
    if (toolkitTexts.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&toolkitTexts);
    }
    const QString out = qEnvironmentVariable("VORLANE_SHOTS", QStringLiteral("."));
    QDir().mkpath(out);
    QTemporaryDir chapters;
    writeChapters(chapters.path());

    auto realBoxes = std::make_unique<vorlane::QtDialogs>();
    vorlane::QtDialogs* realDialogs = realBoxes.get();
    vorlane::installDialogs(
        std::make_unique<ShotDialogs>(realDialogs, writeNovel(chapters.path())));
    vorlane::MainWindow window;
    realDialogs->setOwner(&window);
    window.show();
    window.activateWindow();
    const int pages = window.tabControl()->count();
    QMenuBar* bar = window.menuBar();

    // One step a tick: the pages first, then the menus and the 试运行 box.
    std::vector<std::function<void()>> steps;
    for (int page = 0; page < pages; ++page) {
        steps.push_back([&window, page] { window.tabControl()->setCurrentIndex(page); });
        steps.push_back([&window, &out, page] {
            const QRect frame = window.frameGeometry();
            grab(out, page, vorlane::pageHeaders()[page], frame);
            std::printf("frame=%d,%d %dx%d client=%dx%d\n", frame.x(), frame.y(), frame.width(),
                        frame.height(), window.width(), window.height());
        });
    }
    // The 编码 menu over the 选择 page; the 替换对 menu over the 替换 page, with a literal
    // pair and a pattern in the lists, 正则表达式 checked and 匹配方式 open.
    auto* finds = vorlane::control<vorlane::ListBox>(&window, "列表框2");
    auto* replacements = vorlane::control<vorlane::ListBox>(&window, "列表框6");
    QAction* patterns = window.findChild<QAction*>(QStringLiteral("正则表达式"));
    QAction* modes = window.findChild<QAction*>(QStringLiteral("匹配方式"));
    const std::pair<int, int> menus[] = {{1, menuIndex(bar, QStringLiteral("编码"))},
                                         {2, menuIndex(bar, QStringLiteral("替换对"))}};
    const QString menuNames[] = {QStringLiteral("编码菜单"), QStringLiteral("替换对菜单")};
    for (int m = 0; m < 2; ++m) {
        const auto [tab, menuIndex] = menus[m];
        steps.push_back([&window, bar, tab, menuIndex, finds, replacements, patterns, m] {
            window.tabControl()->setCurrentIndex(tab);
            if (m == 1) {
                replacements->addEntry(vorlane::Text("\xCB\xAE"));                // 水
                finds->addEntry(vorlane::Text("\xC9\xBD"));                       // 山
                replacements->addEntry(vorlane::Text("\xB5\xDA$1\xBB\xD8"));      // 第$1回
                finds->addEntry(vorlane::Text("^\xB5\xDA(\\d+)\xD5\xC2"), true);  // ^第(\d+)章
                patterns->setChecked(true);
            }
            popUp(bar, menuIndex);
        });
        if (m == 1) {
            steps.push_back([bar, menuIndex, modes] {
                QMenu* menu = bar->actions().at(menuIndex)->menu();
                menu->setActiveAction(modes);
                modes->menu()->popup(menu->mapToGlobal(menu->actionGeometry(modes).topRight()));
            });
        }
        steps.push_back([&window, &out, bar, pages, m, menuIndex, name = menuNames[m], finds,
                         replacements, patterns, modes] {
            QMenu* menu = bar->actions().at(menuIndex)->menu();
            QRect area = window.frameGeometry().united(menu->geometry());
            if (modes->menu()->isVisible()) {
                area = area.united(modes->menu()->geometry());
            }
            grab(out, pages + m, name, area);
            modes->menu()->hide();
            menu->hide();
            if (m == 1) {
                finds->clearEntries();
                replacements->clearEntries();
                patterns->setChecked(false);
            }
        });
    }
    // 试运行 over three chapters; the box opens with its details shown.
    steps.push_back([&window, &chapters] {
        window.tabControl()->setCurrentIndex(1);
        auto* files = vorlane::control<vorlane::ListBox>(&window, "列表框1");
        for (int k = 1; k <= 3; ++k) {
            files->addEntry(vorlane::Text(
                QStringLiteral("%1/第%2章.txt").arg(chapters.path()).arg(k).toStdString()));
        }
        auto* finds = vorlane::control<vorlane::ListBox>(&window, "列表框2");
        auto* replacements = vorlane::control<vorlane::ListBox>(&window, "列表框6");
        finds->addEntry(vorlane::Text("\xB5\xC4"));         // 的
        replacements->addEntry(vorlane::Text("\xB5\xD8"));  // 地
        finds->addEntry(vorlane::Text("\xC7\xEF"));         // 秋
        replacements->addEntry(vorlane::Text("\xB6\xAC"));  // 冬
        window.findChild<QAction*>(QStringLiteral("试运行"))->trigger();
    });
    auto box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    steps.push_back([box] {
        if (QMessageBox* shown = box()) {
            for (QAbstractButton* button : shown->buttons()) {
                if (shown->buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();
                }
            }
        }
    });
    steps.push_back([box, &out, pages] {
        if (QMessageBox* shown = box()) {
            grab(out, pages + 2, QStringLiteral("试运行"), shown->frameGeometry());
            shown->accept();
        }
    });
    // The 文件 menu over the 选择 page and its chapters, 包括子文件夹 checked.
    QAction* subfolders = window.findChild<QAction*>(QStringLiteral("包括子文件夹"));
    const int fileMenu = menuIndex(bar, QStringLiteral("文件"));
    steps.push_back([&window, bar, subfolders, fileMenu] {
        window.tabControl()->setCurrentIndex(1);
        subfolders->setChecked(true);
        popUp(bar, fileMenu);
    });
    steps.push_back([&window, &out, bar, pages, subfolders, fileMenu] {
        QMenu* menu = bar->actions().at(fileMenu)->menu();
        grab(out, pages + 3, QStringLiteral("文件菜单"),
             window.frameGeometry().united(menu->geometry()));
        menu->hide();
        subfolders->setChecked(false);
    });
    // 按章节分割… on the 分割 page: the rule box, then the table of contents with its
    // warnings and the details shown; cancelled, so nothing is written.
    steps.push_back([&window] {
        window.tabControl()->setCurrentIndex(2);
        // Through the queue: the boxes it opens are modal, the steps go on under them.
        QTimer::singleShot(
            0, [&window] { window.findChild<QAction*>(QStringLiteral("按章节分割…"))->trigger(); });
    });
    steps.push_back([&out, pages] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            grab(out, pages + 4, QStringLiteral("章节规则"), shown->frameGeometry());
            if (auto* dialog = qobject_cast<QDialog*>(shown)) {
                dialog->accept();
            }
        }
    });
    steps.push_back([box] {
        if (QMessageBox* shown = box()) {
            for (QAbstractButton* button : shown->buttons()) {
                if (shown->buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();
                }
            }
        }
    });
    steps.push_back([box, &out, pages] {
        if (QMessageBox* shown = box()) {
            grab(out, pages + 5, QStringLiteral("章节目录"), shown->frameGeometry());
            shown->reject();
        }
    });
    steps.push_back([&window] {
        window.hide();
        QApplication::quit();
    });

    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size()) {
            steps[next++]();
        }
    });
    timer.start(700);
    QApplication::exec();
    window.exitCleanup();
    return 0;
}
