#include "QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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
    // The toolkit names its details button in English and renames it on every click;
    // ours follows, in the window's language.
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole) {
            auto caption = [button] {
                button->setText(button->text().startsWith(QStringLiteral("Hide"))
                                    ? QStringLiteral("隐藏详细信息")
                                    : QStringLiteral("显示详细信息"));
            };
            caption();
            QObject::connect(button, &QAbstractButton::clicked, button, caption);
        }
    }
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
