/*
 * Declares the Dialogs implementation that shows real Qt modal boxes. Each box is parented to
 * owner(), which is the widget given to setOwner while that widget lives, and otherwise the
 * application's active window.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "files/Dialogs.h"

namespace vorlane {

// The real modal boxes, shown over the main window.
class QtDialogs final : public Dialogs {
  public:
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const QString& text) override;
    void messageWithDetails(const QString& text, const QString& details) override;
    QuestionAnswer question(const QString& title, const QString& text) override;
    std::string askFilePath(FileDialogKind kind, const QString& filter) override;
    std::string browseForFolder(const QString& prompt) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override;
    std::optional<std::vector<int>> choose(const QString& title,
                                           const std::vector<ChoiceGroup>& groups) override;
    QuestionAnswer confirmWithDetails(const QString& title, const QString& text,
                                      const QString& details) override;

  private:
    QWidget* owner() const;

    // A QPointer, so it reads as null once the owner widget is destroyed; owner() then falls back
    // to the active window.
    QPointer<QWidget> owner_;
};

}  // namespace vorlane
