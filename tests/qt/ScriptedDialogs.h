#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <string>

#include "files/Dialogs.h"

namespace vorlane {

// Answers every box from queues the test fills, and records each call as a line of
// text ("message:…", "question:title|text", "open:filter", "save:filter",
// "folder:prompt", "input:prompt|title|initial", "choose:title|caption:item/item=chosen|…",
// "confirm:title|text"). An empty queue answers like a cancel.
class ScriptedDialogs final : public Dialogs {
  public:
    // Installs a fresh instance and returns it (owned by the dialog registry), and a
    // sound player that stays silent.
    static ScriptedDialogs& install();

    std::deque<std::string> filePaths;
    std::deque<std::string> folders;
    std::deque<QuestionAnswer> answers;
    std::deque<std::optional<QString>> inputs;
    // The answers of choice dialogs: an index a group (nullopt: cancelled). An empty
    // vector takes every group's preselected item.
    std::deque<std::optional<std::vector<int>>> choices;
    QStringList calls;
    // The details of each messageWithDetails and confirmWithDetails, in order (the text of
    // the first is a "message:" call, of the second a "confirm:" call).
    QStringList details;

    QStringList messages() const;

    void message(const QString& text) override;
    void messageWithDetails(const QString& text, const QString& details) override;
    QuestionAnswer question(const QString& title, const QString& text) override;
    std::string askFilePath(FileDialogKind kind, const QString& filter) override;
    std::string browseForFolder(const QString& prompt) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override;
    std::optional<std::vector<int>> choose(const QString& title,
                                           const std::vector<ChoiceGroup>& groups) override;
    // Answered from `answers` (Yes: 确定).
    QuestionAnswer confirmWithDetails(const QString& title, const QString& text,
                                      const QString& details) override;
};

}  // namespace vorlane
