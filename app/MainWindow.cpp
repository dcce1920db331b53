/*
 * Builds and runs the program's main window. The constructor adds the menus, creates the tab
 * control and builds every row of controlTable() into byName_. Only then does it construct the
 * page objects, which look controls up by name, so that order must hold. wireEvents connects
 * buttons and lists to those objects. Window events fit the outer size to the window manager's
 * frame and play the startup sound once. Closing asks first, and exitCleanup stops the job workers
 * by one shared deadline before releasing the program-wide texts.
 */
#include "MainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "AppIcon.h"
#include "GreetingPage.h"
#include "Skin.h"
#include "StartupSound.h"
#include "TabControl.h"
#include "WindowLayout.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/ProgressBar.h"
#include "files/ScanChoice.h"
#include "files/TextBox.h"
#include "files/TextLineEdit.h"
#include "jobs/ChapterSplit.h"
#include "jobs/ConvertJob.h"
#include "jobs/CryptPages.h"
#include "jobs/FolderScanJob.h"
#include "jobs/MatchChoice.h"
#include "jobs/MergeJob.h"
#include "jobs/PairEditor.h"
#include "jobs/ReplaceJob.h"
#include "jobs/SplitPage.h"

namespace vorlane {

namespace {

// Captions arrive as UTF-8; each CRLF pair becomes a single LF, so a label shows one line break
// per pair.
QString captionText(const char* caption) {
    QString text = QString::fromUtf8(caption);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Only valid colours are applied, so a row that leaves one unset keeps the style's colour; a
// background also needs autoFillBackground, or the Window colour would not be painted behind the
// widget.
void setColours(QWidget* widget, const ControlSpec& row) {
    QPalette palette = widget->palette();
    if (row.foreground.isValid()) {
        palette.setColor(QPalette::WindowText, row.foreground);
    }
    if (row.background.isValid()) {
        palette.setColor(QPalette::Window, row.background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

QWidget* makeControl(const ControlSpec& row, QWidget* parent) {
    // Timer rows yield null because buildControls handles them before calling this; the trailing
    // return covers a kind value outside the listed cases.
    switch (row.kind) {
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(parent);
            box->setFlat(false);
            return box;
        }
        case ControlKind::Panel:
            return new QWidget(parent);
        case ControlKind::Label: {
            auto* label = new QLabel(captionText(row.caption), parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Button:
            return new QPushButton(captionText(row.caption), parent);
        case ControlKind::LineEdit:
            return new TextLineEdit(parent);
        case ControlKind::TextBox:
            return new TextBox(parent);
        case ControlKind::PathList:
            return new ListBox(EntryListModel::Display::Path, parent);
        case ControlKind::TextList:
            return new ListBox(EntryListModel::Display::PairText, parent);
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(captionText(row.caption), parent);
            // Qt makes radios with the same parent auto-exclusive, so checking one here unchecks a
            // checked sibling.
            radio->setChecked((row.flags & kChecked) != 0);
            return radio;
        }
        case ControlKind::Progress:
            return new ProgressBar(parent);
        case ControlKind::Timer:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Vorlane "));
    setWindowIcon(appIcon());

    buildFileMenu();
    QMenu* about = menuBar()->addMenu(QStringLiteral("关于"));
    QAction* info = about->addAction(QStringLiteral("信息"));
    info->setObjectName(QStringLiteral("信息"));
    // greeting_ is read when the action fires, not now; it is still null here and is set further
    // down in this constructor.
    connect(info, &QAction::triggered, this, [this] { greeting_->showGreetingText(); });
    buildEncodingMenu();

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* frame = new QGroupBox(central);
    frame->setObjectName(QStringLiteral("分组框3"));
    frame->setGeometry(0, 0, 443, 228);
    tabs_ = new TabControl(pageHeaders(), frame);
    tabs_->setObjectName(QStringLiteral("选择夹1"));
    tabs_->setGeometry(2, 8, 438, 216);
    tabs_->tabBar()->setFont(songtiFont(12, true));
    // The objects constructed below look controls up by name (GreetingPage needs 标签2 and 时钟1), so
    // the layout must be built first.
    buildControls();

    pickers_ = new FilePickers(this);
    greeting_ = new GreetingPage(this);
    new MatchChoice(this);  // before the editor and the job that follow it
    pairs_ = new PairEditor(this);
    crypt_ = new CryptPages(this);
    merge_ = new MergeJob(this);
    replace_ = new ReplaceJob(this);
    convert_ = new ConvertJob(this);
    split_ = new SplitPage(this);
    chapters_ = new ChapterSplit(this);
    // Needs both chapters_ and the 页:分割 entry that buildControls put in byName_.
    addChapterSplit();
    scan_ = new FolderScanJob(this);
    buildPairsMenu();  // last in the menu bar, once the editor and job exist
    wireEvents();

    // The fixed size starts as the whole outer size; fitOuterSize later shrinks it by the frame
    // margins once the window manager reports them.
    move(kLeft, kTop);
    setFixedSize(kOuterWidth, kOuterHeight);
    onWindowCreated();
}

void MainWindow::buildFileMenu() {
    // How every 批量选择/多个选择 scans its folder.
    auto* choice = new ScanChoice(this);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("文件"));
    QAction* subfolders = menu->addAction(QStringLiteral("包括子文件夹"));
    subfolders->setObjectName(subfolders->text());
    subfolders->setCheckable(true);
    // The check mark starts from the choice's own state, and toggling writes straight back to it.
    subfolders->setChecked(choice->includesSubfolders());
    connect(subfolders, &QAction::toggled, choice, &ScanChoice::setIncludesSubfolders);
    QAction* masks = menu->addAction(QStringLiteral("文件筛选…"));
    masks->setObjectName(masks->text());
    connect(masks, &QAction::triggered, choice, &ScanChoice::askForMasks);
}

void MainWindow::buildEncodingMenu() {
    auto* choice = new EncodingChoice(this);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("编码"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // nullopt stands for automatic detection; it is the only item checked at start, so the menu
    // opens on 自动识别.
    const std::pair<QString, std::optional<Encoding>> items[] = {
        {QStringLiteral("自动识别"), std::nullopt},
        {QStringLiteral("GBK"), Encoding::Gbk},
        {QStringLiteral("GB18030"), Encoding::Gb18030},
        {QStringLiteral("UTF-8"), Encoding::Utf8},
    };
    for (const auto& [caption, encoding] : items) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(caption);
        item->setCheckable(true);
        item->setChecked(!encoding);
        group->addAction(item);
        // The init-capture copies each item's encoding into its own lambda, so every action forces
        // the value it was built with.
        connect(item, &QAction::triggered, choice,
                [choice, encoding = encoding] { choice->setForced(encoding); });
    }
    // The listed files rewritten in another encoding, beside themselves.
    menu->addSeparator();
    QAction* convert = menu->addAction(QStringLiteral("转换编码…"));
    convert->setObjectName(convert->text());
    connect(convert, &QAction::triggered, this, &MainWindow::startConversion);
}

void MainWindow::addChapterSplit() {
    // The split page's layout has no room for another button: the page's context menu
    // (a right click anywhere on it but the two text boxes) holds it.
    QWidget* page = widget("页:分割");
    page->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* item = new QAction(QStringLiteral("按章节分割…"), page);
    item->setObjectName(item->text());
    page->addAction(item);
    connect(item, &QAction::triggered, chapters_, &ChapterSplit::splitByChapters);
}

void MainWindow::startReplace(bool dryRun) {
    // Refused while a conversion runs, since both write beside the listed files.
    if (convert_->running()) {
        dialogs().message(QStringLiteral("正在转换编码，请等它结束后再替换。"));
        return;
    }
    replace_->startReplaceJob(dryRun);
}

void MainWindow::startConversion() {
    // Both write beside the listed files, into the same names.
    if (replace_->running()) {
        dialogs().message(QStringLiteral("批量替换正在运行，请等它结束后再转换编码。"));
        return;
    }
    convert_->startConvertJob();
}

void MainWindow::buildPairsMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("替换对"));
    PairEditor* editor = pairs_;
    auto addItem = [editor](QMenu* to, const QString& caption) {
        QAction* item = to->addAction(caption);
        // Each item is named after its caption, so it can be found by name like the layout's
        // controls.
        item->setObjectName(caption);
        return item;
    };
    const std::pair<QString, std::function<void()>> items[] = {
        {QStringLiteral("导入…"), [editor] { editor->importPairs(); }},
        {QStringLiteral("导入词典…"), [editor] { editor->importDictionary(); }},
        {QStringLiteral("导出…"), [editor] { editor->exportPairs(); }},
        {QStringLiteral("清空"), [editor] { editor->clearPairs(); }},
    };
    for (const auto& [caption, handler] : items) {
        // The editor is the context object, so these connections end when it is destroyed.
        connect(addItem(menu, caption), &QAction::triggered, editor, handler);
    }

    // How the list runs; the checked item follows the choice, which a list holding
    // patterns keeps from one pass.
    menu->addSeparator();
    QMenu* modes = menu->addMenu(QStringLiteral("匹配方式"));
    modes->setObjectName(QStringLiteral("匹配方式"));
    modes->menuAction()->setObjectName(QStringLiteral("匹配方式"));
    auto* group = new QActionGroup(modes);
    group->setExclusive(true);
    // matchChoiceOf finds the MatchChoice made earlier in the constructor; without it, choice
    // would be unusable here.
    MatchChoice* choice = matchChoiceOf(this);
    const std::pair<QString, MatchMode> choices[] = {
        {QStringLiteral("逐对替换"), MatchMode::InTurn},
        {QStringLiteral("一遍替换（最长匹配）"), MatchMode::OnePass},
    };
    // Checks the action whose data equals the current mode, and the exclusive group unchecks the
    // other; with mode OnePass only the second item ends up checked.
    auto showChoice = [choice, group] {
        for (QAction* item : group->actions()) {
            if (item->data().toInt() == static_cast<int>(choice->mode())) {
                item->setChecked(true);
            }
        }
    };
    for (const auto& [caption, mode] : choices) {
        QAction* item = addItem(modes, caption);
        item->setCheckable(true);
        // The mode is kept as an int in the action's data so showChoice can compare it with
        // choice->mode().
        item->setData(static_cast<int>(mode));
        group->addAction(item);
        connect(item, &QAction::triggered, editor, [editor, showChoice, mode = mode] {
            editor->chooseMatchMode(mode);
            showChoice();  // a refused choice puts the check back
        });
    }
    showChoice();
    // Any later change of the choice updates the check marks, whatever caused it.
    connect(choice, &MatchChoice::changed, group, showChoice);
    QAction* patterns = addItem(menu, QStringLiteral("正则表达式"));
    patterns->setCheckable(true);
    patterns->setChecked(editor->addsPatterns());
    connect(patterns, &QAction::toggled, editor, &PairEditor::setAddsPatterns);

    // The list run over the 选择 page's files, writing nothing: what a run would do.
    menu->addSeparator();
    QAction* dryRun = addItem(menu, QStringLiteral("试运行"));
    // Goes through startReplace, so a dry run is also refused while a conversion runs.
    connect(dryRun, &QAction::triggered, this, [this] { startReplace(true); });
}

MainWindow::~MainWindow() {
    // Also runs when exitCleanup was already called; cleanedUp_ makes the second call return at
    // once.
    exitCleanup();
}

QWidget* MainWindow::widget(const char* name) const {
    // QHash::value yields null for an unknown name.
    return byName_.value(QString::fromUtf8(name));
}

void MainWindow::buildControls() {
    for (int i = 0; i < tabs_->count(); ++i) {
        // Pages are registered as 页: followed by their header, so table rows can name a page, such
        // as 页:分割, as their parent.
        byName_.insert(QStringLiteral("页:") + pageHeaders()[i], tabs_->page(i));
    }
    for (const ControlSpec& row : controlTable()) {
        // Parents are looked up among rows already built, so the table must list a parent before
        // its children; the assert only acts in debug builds.
        QWidget* parent = widget(row.parent);
        Q_ASSERT_X(parent != nullptr, row.name, "parent must come first in the table");
        // Timers are not widgets: each is parented to its row's parent, named after the row,
        // started at once and kept out of byName_.
        if (row.kind == ControlKind::Timer) {
            auto* timer = new QTimer(parent);
            timer->setObjectName(QString::fromUtf8(row.name));
            timer->setInterval(row.interval);
            timer->start();
            continue;
        }
        QWidget* control = makeControl(row, parent);
        control->setObjectName(QString::fromUtf8(row.name));
        control->setGeometry(row.left, row.top, row.width, row.height);
        // kBold12 takes precedence when both bold flags are set.
        if ((row.flags & kBold12) != 0) {
            control->setFont(songtiFont(12, true));
        } else if ((row.flags & kBold16) != 0) {
            control->setFont(songtiFont(16, true));
        }
        setColours(control, row);
        control->setVisible((row.flags & kHidden) == 0);
        // Registered so later rows can use it as a parent and widget() can find it.
        byName_.insert(control->objectName(), control);
    }
}

void MainWindow::wireEvents() {
    auto clicked = [this](const char* name, auto handler) {
        connect(control<QAbstractButton>(this, name), &QAbstractButton::clicked, this, handler);
    };
    auto doubleClicked = [this](const char* name, auto handler) {
        connect(control<ListBox>(this, name), &ListBox::doubleClickedList, this, handler);
    };
    // Builds a handler that shows one frame and hides the other; showFirst only chooses the order
    // of the two calls.
    auto swapFrames = [this](const char* shown, const char* hidden, bool showFirst) {
        QWidget* toShow = widget(shown);
        QWidget* toHide = widget(hidden);
        return [toShow, toHide, showFirst] {
            if (showFirst) {
                toShow->show();
                toHide->hide();
            } else {
                toHide->hide();
                toShow->show();
            }
        };
    };

    auto scanInto = [this](const char* list) {
        // The target list is resolved once, at wiring time, not on each click.
        ListBox* target = control<ListBox>(this, list);
        return [this, target] { scan_->fillListFromFolder(target); };
    };

    clicked("按钮4", scanInto("列表框1"));
    clicked("按钮14", scanInto("列表框3"));
    clicked("按钮24", scanInto("列表框4"));
    clicked("按钮26", scanInto("列表框5"));

    // Goes through startReplace so a run is refused while a conversion is running.
    clicked("按钮1", [this] { startReplace(false); });
    clicked("按钮3", [this] { replace_->togglePauseReplaceJob(); });
    clicked("按钮2", [this] { replace_->stopReplaceJob(); });
    clicked("按钮5", [this] { pickers_->pickSingleFile(); });
    doubleClicked("列表框1", [this] { pickers_->deleteListedFile(); });
    clicked("按钮13", [this] { pickers_->pickMergeFile(); });
    clicked("按钮25", [this] { pickers_->clearEncryptList(); });
    clicked("按钮27", [this] { pickers_->clearDecryptList(); });

    clicked("按钮6", [this] { pairs_->addPair(); });
    // Enter in the replacement box finishes the pair, as 添加 does.
    connect(control<QLineEdit>(this, "编辑框5"), &QLineEdit::returnPressed, this,
            [this] { pairs_->addPair(); });
    clicked("按钮7", [this] { pairs_->clearPairInputs(); });
    clicked("按钮9", [this] { pairs_->saveFindList(); });
    clicked("按钮32", [this] { pairs_->showPairHelp(); });
    doubleClicked("列表框2", [this] { pairs_->deletePair(); });

    clicked("按钮10", [this] { split_->chooseSplitFile(); });
    clicked("按钮11", [this] { split_->runSplit(); });
    clicked("按钮12", [this] { split_->showSplitHelp(); });

    clicked("按钮15", [this] { merge_->startMergeJob(); });
    clicked("按钮16", [this] { merge_->togglePauseMergeJob(); });
    clicked("按钮17", [this] { merge_->saveMergedText(); });

    clicked("按钮28", [this] { crypt_->loadTextToEncrypt(); });
    clicked("按钮31", [this] { crypt_->clearTextToEncrypt(); });
    clicked("按钮18", [this] { crypt_->runEncryptJob(); });
    clicked("按钮20", [this] { crypt_->showAbout(); });
    clicked("按钮29", [this] { crypt_->loadTextToDecrypt(); });
    clicked("按钮30", [this] { crypt_->clearTextToDecrypt(); });
    clicked("按钮23", [this] { crypt_->runDecryptJob(); });
    clicked("按钮21", [this] { crypt_->showAbout(); });

    clicked("单选框4", swapFrames("分组框13", "分组框19", true));
    clicked("单选框5", swapFrames("分组框19", "分组框13", true));
    clicked("单选框7", swapFrames("分组框16", "分组框20", true));
    clicked("单选框6", swapFrames("分组框20", "分组框16", false));
}

void MainWindow::onWindowCreated() {
    applySkin();
    // Runs after every page object exists, so the label and its stored caption are in place.
    greeting_->restoreGreetingCaption();
    // The multi-file frames share the rectangle of their page's single-text frame.
    for (const char* name : {"分组框19", "分组框20"}) {
        QWidget* frame = widget(name);
        // Position and size are set one coordinate at a time; the result is a frame at x 6, y 24,
        // 312 wide and 184 high.
        frame->move(6, frame->y());
        frame->move(frame->x(), 24);
        frame->resize(312, frame->height());
        frame->resize(frame->width(), 184);
    }
}

void MainWindow::fitOuterSize() {
    // The outer size counts the window manager's frame once there is one; without a
    // window manager the frame is the window itself.
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Zero margins mean no frame is known yet; framed_ makes the shrink happen only once.
    if (margins.isNull() || framed_) {
        return;
    }
    framed_ = true;
    // For example, margins of left 1, top 25, right 1, bottom 1 give a client size of 448 × 248.
    setFixedSize(kOuterWidth - margins.left() - margins.right(),
                 kOuterHeight - margins.top() - margins.bottom());
    // Puts the window back at (50, 50) after the size change.
    move(kLeft, kTop);
}

bool MainWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            fitOuterSize();
            // Later activations still fit the size but never replay the sound.
            if (!activatedOnce_) {
                activatedOnce_ = true;
                playStartupSound();
            }
            break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // Deferred with a zero-delay timer so the margins are read after this event is
            // handled; it stops once framed_ is set.
            if (!framed_ && isVisible()) {
                QTimer::singleShot(0, this, &MainWindow::fitOuterSize);
            }
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QString text = QStringLiteral("谢谢您的这次使用！ 欢迎您再次使用！");
    // Closing stops a running (or paused) batch replace or merge: say so before Yes.
    if (replace_->running() || convert_->running() || merge_->running() || crypt_->running() ||
        scan_->running()) {
        text += QStringLiteral("\n正在运行的任务将被终止。");
    }
    const QuestionAnswer answer = dialogs().question(QStringLiteral("退出提示"), text);
    // Only an explicit No keeps the window open; Failed falls through to accept.
    if (answer == QuestionAnswer::No) {
        event->ignore();
        return;
    }
    // Yes, or no answer at all: the toolkit's default, which is to close.
    event->accept();
}

void MainWindow::exitCleanup() {
    if (cleanedUp_) {
        return;
    }
    cleanedUp_ = true;
    // Workers end before the texts they work on are released. One stuck inside the kernel
    // (a read from a hung network mount) never reaches a checkpoint: after two seconds the
    // program ends without it. Nothing is lost: an output appears only whole, under its
    // name, and an unfinished one is an unnamed temporary the system drops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    // Each job is asked in turn, even after an earlier one fails to end.
    const bool replaceEnded = replace_->shutdownBy(deadline);
    const bool convertEnded = convert_->shutdownBy(deadline);
    const bool mergeEnded = merge_->shutdownBy(deadline);
    const bool cryptEnded = crypt_->shutdownBy(deadline);
    const bool scanEnded = scan_->shutdownBy(deadline);
    if (!replaceEnded || !convertEnded || !mergeEnded || !cryptEnded || !scanEnded) {
        std::fputs("vorlane: a worker is stuck in a file operation; ending without it\n", stderr);
        // _Exit ends the process at once, without destructors or atexit handlers, so nothing is
        // released under a stuck thread.
        std::_Exit(0);
    }
    // Reached only when every worker has ended, so no worker still holds these texts.
    merge_->releaseMergedText();
    split_->releaseSplitSourceText();
    replace_->releaseWorkText();
}

}  // namespace vorlane
