/*
 * Shows the program's modal boxes with Qt widgets, each parented to owner(). The message and
 * question methods build an icon-less QMessageBox and map the button it returns to QuestionAnswer,
 * with any other result as Failed. The details variants rename the details button after the box is
 * shown and widen it to fit both of its captions. choose builds one exclusive radio group per
 * ChoiceGroup and returns each group's checked index, or nullopt on cancel.
 */
#include "QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <memory>

#include "files/QtText.h"

namespace vorlane {

namespace {

// Makes a button at least as wide as its style wants it for the widest of `captions`.
void fitCaptions(QAbstractButton* button, const QStringList& captions) {
    // The option carries the default and auto-default features because the style may add room for
    // them, so the width matches what the style draws.
    QStyleOptionButton option;
    option.initFrom(button);
    if (const auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        if (push->isDefault()) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
    }
    // Starts from the current minimum so the width only grows; each caption's text size is run
    // through the style to add margins and frame.
    int width = button->minimumWidth();
    for (const QString& caption : captions) {
        option.text = caption;
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, caption);
        width = std::max(width, button->style()
                                    ->sizeFromContents(QStyle::CT_PushButton, &option, text, button)
                                    .width());
    }
    button->setMinimumWidth(width);
}

// The toolkit names a box's details button in its own words, once the box is shown, and
// renames it on every click; ours follows, in the window's words.
void nameDetailsButton(QMessageBox& box) {
    // The single shot is tied to the box, so it is dropped if the box is destroyed first; it fires
    // once exec has started the box's event loop.
    QTimer::singleShot(0, &box, [&box] {
        for (QAbstractButton* button : box.buttons()) {
            // Only ActionRole buttons are renamed; the standard Ok, Yes, No and Cancel buttons
            // carry other roles and are left alone.
            if (box.buttonRole(button) != QMessageBox::ActionRole) {
                continue;
            }
            // The state lives in a shared_ptr so the click handler keeps it after this lambda
            // returns; it starts false because details open hidden.
            auto shown = std::make_shared<bool>(false);
            button->setText(QStringLiteral("显示详细信息"));
            // The toolkit sized the button for its own words: it is made wide enough for
            // ours, margins and all, whichever of the two it shows.
            fitCaptions(button, {QStringLiteral("显示详细信息"), QStringLiteral("隐藏详细信息")});
            QObject::connect(button, &QAbstractButton::clicked, button, [button, shown] {
                *shown = !*shown;
                button->setText(*shown ? QStringLiteral("隐藏详细信息")
                                       : QStringLiteral("显示详细信息"));
            });
        }
    });
}

}  // namespace

QWidget* QtDialogs::owner() const {
    // A destroyed owner reads as null through QPointer, so the active window is used; that can
    // also be null, leaving the box without a parent.
    return owner_ ? owner_.data() : QApplication::activeWindow();
}

void QtDialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, owner());
    box.exec();
}

void QtDialogs::messageWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, owner());
    box.setDetailedText(details);
    nameDetailsButton(box);
    box.exec();
}

QuestionAnswer QtDialogs::question(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, owner());
    // exec returns the standard button that closed the box; any other value is reported as Failed.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return QuestionAnswer::Yes;
        case QMessageBox::No:
            return QuestionAnswer::No;
        default:
            return QuestionAnswer::Failed;
    }
}

std::string QtDialogs::askFilePath(FileDialogKind kind, const QString& filter) {
    const QString chosen =
        kind == FileDialogKind::Open
            ? QFileDialog::getOpenFileName(owner(), QString(), QString(), shownFileFilter(filter))
            : QFileDialog::getSaveFileName(owner(), QString(), QString(), shownFileFilter(filter));
    // On cancel the Qt pickers return an empty string, which is what qStringToPath then receives.
    return qStringToPath(chosen);
}

std::string QtDialogs::browseForFolder(const QString& prompt) {
    return qStringToPath(QFileDialog::getExistingDirectory(owner(), prompt));
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& initial) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, initial, &accepted);
    // A cancelled dialog gives nullopt, so an accepted empty entry stays distinct from cancel.
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<int>> QtDialogs::choose(const QString& title,
                                                  const std::vector<ChoiceGroup>& groups) {
    QDialog dialog(owner());
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    std::vector<QButtonGroup*> choices;
    for (const ChoiceGroup& group : groups) {
        auto* frame = new QGroupBox(group.caption, &dialog);
        auto* rows = new QVBoxLayout(frame);
        auto* exclusive = new QButtonGroup(frame);
        // Button ids are the item indices, so checkedId maps straight back to a position in
        // group.items; a chosen index outside the items leaves no button checked.
        for (int i = 0; i < group.items.size(); ++i) {
            auto* item = new QRadioButton(group.items[i], frame);
            item->setChecked(i == group.chosen);
            exclusive->addButton(item, i);
            rows->addWidget(item);
        }
        layout->addWidget(frame);
        choices.push_back(exclusive);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // OK accepts and Cancel rejects, so exec's result tells the two apart.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::vector<int> chosen;
    for (std::size_t g = 0; g < choices.size(); ++g) {
        const int id = choices[g]->checkedId();
        // A group with nothing checked reports its original chosen value: chosen -1 with no click
        // returns -1.
        chosen.push_back(id >= 0 ? id : groups[g].chosen);
    }
    return chosen;
}

QuestionAnswer QtDialogs::confirmWithDetails(const QString& title, const QString& text,
                                             const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    owner());
    // The buttons are relabelled in the window's language; the mapping below still goes by the
    // standard codes, so Ok means Yes and Cancel means No.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDetailedText(details);
    nameDetailsButton(box);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return QuestionAnswer::Yes;
        case QMessageBox::Cancel:
            return QuestionAnswer::No;
        default:
            return QuestionAnswer::Failed;
    }
}

}  // namespace vorlane
