#include "QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <memory>

#include "files/QtText.h"

namespace vorlane {

namespace {

// "description|pattern" becomes the toolkit's "description (pattern)".
QString toolkitFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return filter;
    }
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

}  // namespace

QWidget* QtDialogs::owner() const {
    return owner_ ? owner_.data() : QApplication::activeWindow();
}

void QtDialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, owner());
    box.exec();
}

void QtDialogs::messageWithDetails(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, owner());
    box.setDetailedText(details);
    // The toolkit names its details button in its own words, once the box is shown, and
    // renames it on every click; ours follows, in the window's words.
    QTimer::singleShot(0, &box, [&box] {
        for (QAbstractButton* button : box.buttons()) {
            if (box.buttonRole(button) != QMessageBox::ActionRole) {
                continue;
            }
            auto shown = std::make_shared<bool>(false);
            button->setText(QStringLiteral("显示详细信息"));
            QObject::connect(button, &QAbstractButton::clicked, button, [button, shown] {
                *shown = !*shown;
                button->setText(*shown ? QStringLiteral("隐藏详细信息")
                                       : QStringLiteral("显示详细信息"));
            });
        }
    });
    box.exec();
}

QuestionAnswer QtDialogs::question(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, owner());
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
            ? QFileDialog::getOpenFileName(owner(), QString(), QString(), toolkitFilter(filter))
            : QFileDialog::getSaveFileName(owner(), QString(), QString(), toolkitFilter(filter));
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
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

}  // namespace vorlane
