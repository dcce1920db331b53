#include "Dialogs.h"

#include <QRegularExpression>

namespace vorlane {

namespace {

// Stands in until the window installs the real boxes: answers like a cancel.
class NoDialogs final : public Dialogs {
  public:
    void message(const QString&) override {}
    void messageWithDetails(const QString&, const QString&) override {}
    QuestionAnswer question(const QString&, const QString&) override {
        return QuestionAnswer::Failed;
    }
    std::string askFilePath(FileDialogKind, const QString&) override { return {}; }
    std::string browseForFolder(const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> current = std::make_unique<NoDialogs>();
    return current;
}

}  // namespace

QString shownFileFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return filter;
    }
    QString description = filter.left(bar).trimmed();
    // A pattern in parentheses at the end, as the toolkit itself reads one.
    static const QRegularExpression ownPattern(
        QStringLiteral("\\s*\\([a-zA-Z0-9_.,*? +;#\\-\\[\\]@\\{\\}/!<>\\$%&=^~:]*\\)$"));
    // A description already ending in its own parenthesised pattern loses it, so the pattern is
    // not shown twice: "Text (*.txt)|*.txt" becomes "Text (*.txt)"; if stripping leaves nothing,
    // the description is kept.
    const QString stripped = QString(description).remove(ownPattern).trimmed();
    if (!stripped.isEmpty()) {
        description = stripped;
    }
    return description + QStringLiteral(" (") + filter.mid(bar + 1).trimmed() + QLatin1Char(')');
}

Dialogs& dialogs() {
    return *installed();
}

void installDialogs(std::unique_ptr<Dialogs> implementation) {
    installed() = implementation ? std::move(implementation) : std::make_unique<NoDialogs>();
}

}  // namespace vorlane
