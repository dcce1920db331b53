/*
 * Implements a test double for the dialog interface. Each call appends one text line to calls,
 * then takes its reply from the front of the matching queue, so replies come out in the order the
 * test pushed them. question and confirmWithDetails both draw from answers. An empty queue yields
 * Failed, an empty path or nullopt. install puts one instance and a silent sound player in place
 * before any dialog is needed.
 */
#include "ScriptedDialogs.h"

#include <memory>

#include "app/StartupSound.h"

namespace vorlane {

namespace {
// Tests never make a sound, whatever the machine has.
class SilentPlayer final : public SoundPlayer {
  public:
    // Ignores the clip and its format, so no audio device is touched.
    void play(const QByteArray&, const QAudioFormat&) override {}
};
}  // namespace

ScriptedDialogs& ScriptedDialogs::install() {
    installSoundPlayer(std::make_unique<SilentPlayer>());
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The reference is taken before the move, since scripted is empty once installDialogs owns the
    // object.
    ScriptedDialogs& ref = *scripted;
    installDialogs(std::move(scripted));
    return ref;
}

QStringList ScriptedDialogs::messages() const {
    QStringList shown;
    for (const QString& call : calls) {
        // Texts from messageWithDetails are counted too, as both methods record the same prefix;
        // mid(8) drops the eight characters of "message:".
        if (call.startsWith(QStringLiteral("message:"))) {
            shown.append(call.mid(8));
        }
    }
    return shown;
}

void ScriptedDialogs::message(const QString& text) {
    calls.append(QStringLiteral("message:") + text);
}

void ScriptedDialogs::messageWithDetails(const QString& text, const QString& shown) {
    calls.append(QStringLiteral("message:") + text);
    details.append(shown);
}

QuestionAnswer ScriptedDialogs::question(const QString& title, const QString& text) {
    calls.append(QStringLiteral("question:") + title + QLatin1Char('|') + text);
    // Shares the answers queue with confirmWithDetails, so a test pushes replies in the order the
    // two kinds of box appear.
    if (answers.empty()) {
        return QuestionAnswer::Failed;
    }
    const QuestionAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string ScriptedDialogs::askFilePath(FileDialogKind kind, const QString& filter) {
    calls.append(
        (kind == FileDialogKind::Open ? QStringLiteral("open:") : QStringLiteral("save:")) +
        filter);
    // An empty path stands for a cancelled file dialog.
    if (filePaths.empty()) {
        return {};
    }
    std::string path = filePaths.front();
    filePaths.pop_front();
    return path;
}

std::string ScriptedDialogs::browseForFolder(const QString& prompt) {
    calls.append(QStringLiteral("folder:") + prompt);
    if (folders.empty()) {
        return {};
    }
    std::string folder = folders.front();
    folders.pop_front();
    return folder;
}

std::optional<QString> ScriptedDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString& initial) {
    calls.append(QStringLiteral("input:") + prompt + QLatin1Char('|') + title + QLatin1Char('|') +
                 initial);
    if (inputs.empty()) {
        return std::nullopt;
    }
    // A queued nullopt answers like a cancel; a queued string, even an empty one, is a confirmed
    // entry.
    const bool confirmed = inputs.front().has_value();
    const QString text = inputs.front().value_or(QString());
    inputs.pop_front();
    return confirmed ? std::optional<QString>(text) : std::nullopt;
}

std::optional<std::vector<int>> ScriptedDialogs::choose(const QString& title,
                                                        const std::vector<ChoiceGroup>& groups) {
    QString call = QStringLiteral("choose:") + title;
    for (const ChoiceGroup& group : groups) {
        call += QLatin1Char('|') + group.caption + QLatin1Char(':') +
                group.items.join(QLatin1Char('/')) + QLatin1Char('=') +
                QString::number(group.chosen);
    }
    calls.append(call);
    if (choices.empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<int>> answer = choices.front();
    choices.pop_front();
    // An empty queued vector means keep each group's preselection: with groups chosen at 2 and 0,
    // the reply becomes {2, 0}.
    if (answer && answer->empty()) {
        for (const ChoiceGroup& group : groups) {
            answer->push_back(group.chosen);
        }
    }
    return answer;
}

QuestionAnswer ScriptedDialogs::confirmWithDetails(const QString& title, const QString& text,
                                                   const QString& shown) {
    calls.append(QStringLiteral("confirm:") + title + QLatin1Char('|') + text);
    details.append(shown);
    if (answers.empty()) {
        return QuestionAnswer::Failed;
    }
    const QuestionAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace vorlane
