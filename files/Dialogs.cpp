#include "Dialogs.h"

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

Dialogs& dialogs() {
    return *installed();
}

void installDialogs(std::unique_ptr<Dialogs> implementation) {
    installed() = implementation ? std::move(implementation) : std::make_unique<NoDialogs>();
}

}  // namespace vorlane
