/*
 * Splits a novel into one file per chapter. splitByChapters asks for a file, reads it under the
 * window's forced encoding, asks for a heading rule (and a pattern for the custom rule), then
 * finds the chapters. It then shows a summary with up to eight warnings, with the contents table
 * as details, and writes the chapters to a new folder only after the user confirms. An allocation
 * failure at any of these steps ends in a single out-of-memory message.
 */
#include "ChapterSplit.h"

#include "ProblemMessage.h"
#include "batch/TakeFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <new>
#include <variant>

#include "batch/Chapters.h"
#include "batch/FileProblem.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/QtText.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// Every warning is counted, but only this many are listed; the rest show as a trailing ellipsis.
constexpr int kListedWarnings = 8;
const QString kTitle = QStringLiteral("按章节分割");

struct RuleChoice {
    const char* caption;
    HeadingRule rule;
};
// The dialog's answer is an index into this array, so the order of the entries is the order of the
// choices shown.
constexpr RuleChoice kRules[] = {
    {"中文标题：第N章 等与序章、楔子、番外 等", HeadingRule::Chinese},
    {"只认第N章、第N节、第N回、第N卷 等", HeadingRule::Numbered},
    {"只认序章、楔子、尾声、番外 等", HeadingRule::Named},
    {"英文：Chapter N", HeadingRule::English},
    {"自定义正则表达式…", HeadingRule::Custom},
};

// Keeps the window's cursor busy while something runs on the window thread.
struct BusyCursor {
    // Restoring in the destructor puts the cursor back even when the work throws. Copying is
    // deleted so that one override is never restored twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The number a chapter's file starts with: the text before the first heading is 0.

QString chapterTitle(const ChapterPlan& plan, const Chapter& chapter) {
    // The text before the first heading has no title of its own, so it gets a fixed label instead
    // of a decoded one.
    return chapter.preface ? QStringLiteral("（第一个标题前的文字）")
                           : textToQString(plan.encoding, chapter.title);
}

// The user's pattern, compiled as the replace pairs compile theirs; the message when it
// cannot be used.
std::variant<std::shared_ptr<const Pattern>, QString> askForPattern() {
    // Three outcomes: a null pointer when the dialog is cancelled, a message when the input cannot
    // be used, or the compiled pattern.
    const std::optional<QString> typed = dialogs().inputText(
        QStringLiteral("标题行的正则表达式（在每一行里查找，例：^卷[一二三四五]）"), kTitle,
        QString());
    if (!typed) {
        // A null pointer, not a message, so the caller can stop silently on cancel.
        return std::shared_ptr<const Pattern>();
    }
    if (typed->isEmpty()) {
        return QStringLiteral("没有输入正则表达式，没有分割。");
    }
    // The text passes through the pair encoding before UTF-8, so a character the pairs could not
    // hold is refused here with the same message.
    const EncodeResult text = qStringToText(kPairTextEncoding, *typed);
    if (!text.ok) {
        return refusalMessage(kPairTextEncoding, text.badCharacter);
    }
    const EncodeResult pattern = convertText(text.bytes, kPairTextEncoding, Encoding::Utf8);
    if (!pattern.ok) {
        return refusalMessage(Encoding::Utf8, pattern.badCharacter);
    }
    // Only the matching is used here, so the replacement is empty.
    auto compiled = Pattern::compile(pattern.bytes, "");
    if (const auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
        // The position is zero-based; adding one means a problem at character 0 reads as 第 1 个.
        return QStringLiteral("正则表达式有误（第 %1 个字符）：%2\n没有分割。")
            .arg(bad->character + 1)
            .arg(utf8(bad->message));
    }
    return std::get<std::shared_ptr<const Pattern>>(std::move(compiled));
}

}  // namespace

// Parented to the window, so it is destroyed with it.
ChapterSplit::ChapterSplit(QWidget* window) : QObject(window), choice_(encodingChoiceOf(window)) {
    setObjectName(QStringLiteral("按章节分割"));
}

QString ChapterSplit::contentsTable(const ChapterPlan& plan) {
    // Titles are decoded from the plan's encoding for each row, and the UTF-8 table is turned back
    // into a QString.
    return utf8(vorlane::contentsTable(plan, [&plan](const Chapter& chapter) {
        return textToQString(plan.encoding, chapter.title).toStdString();
    }));
}

void ChapterSplit::splitByChapters() {
    const std::string novel = askFilePath(FileDialogKind::Open, kTxtFilter);
    if (novel.empty()) {
        return;
    }
    const QString shownPath = pathToQString(novel);
    try {
        // A failed read is shown with its problem and nothing is split.
        Taken taken = takeFile(novel, TakeOptions::text(choice_->forced()));
        if (!taken) {
            dialogs().message(problemMessage(QStringLiteral("无法分割"), *taken.problem));
            return;
        }
        const TakenFile& file = *taken.file;

        ChoiceGroup rules{QStringLiteral("标题规则（标题是单独的一行）"), {}, 0};
        for (const RuleChoice& choice : kRules) {
            const std::string_view example = headingRuleExample(choice.rule);
            rules.items
                << (example.empty()
                        ? utf8(choice.caption)
                        : QStringLiteral("%1（例：%2）").arg(utf8(choice.caption), utf8(example)));
        }
        const std::optional<std::vector<int>> chosen = dialogs().choose(kTitle, {rules});
        // A cancelled dialog, an answer with other than one choice, or an index outside kRules all
        // stop without a message.
        if (!chosen || chosen->size() != 1 || (*chosen)[0] < 0 ||
            (*chosen)[0] >= static_cast<int>(std::size(kRules))) {
            return;
        }
        const HeadingRule rule = kRules[(*chosen)[0]].rule;
        std::shared_ptr<const Pattern> pattern;
        if (rule == HeadingRule::Custom) {
            auto asked = askForPattern();
            if (const QString* problem = std::get_if<QString>(&asked)) {
                dialogs().message(*problem);
                return;
            }
            pattern = std::get<std::shared_ptr<const Pattern>>(std::move(asked));
            // Reaching here with no message and no pattern means the pattern dialog was cancelled.
            if (!pattern) {
                return;  // cancelled
            }
        }

        std::optional<ChapterPlan> found;
        {
            // The block scope restores the cursor before any dialog that follows.
            BusyCursor busy;
            found =
                findChapters(file.text(), file.encoding(), file.bomLength(), rule, pattern.get());
        }
        const ChapterPlan& plan = *found;
        // No chapters at all, or a lone preface chapter, means no heading matched. For example, a
        // text without headings yields just the preface, so nothing is split.
        const bool anyHeading =
            !plan.chapters.empty() && !(plan.chapters.size() == 1 && plan.chapters[0].preface);
        if (!anyHeading) {
            dialogs().message(
                QStringLiteral("%1\n里没有找到符合这个规则的标题行，没有分割。").arg(shownPath));
            return;
        }

        const std::string folder = chapterFolder(novel);
        std::size_t headings = 0;
        std::size_t warnings = 0;
        QStringList listed;
        for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
            const Chapter& chapter = plan.chapters[k];
            // The preface is written as a file but is not counted as a chapter, so the file count
            // can be one more than the heading count.
            headings += chapter.preface ? 0 : 1;
            for (const std::string& warning : chapter.warnings) {
                if (++warnings <= kListedWarnings) {
                    listed << QStringLiteral("%1 %2：%3")
                                  .arg(chapterNumber(plan, k), 4, 10, QLatin1Char('0'))
                                  .arg(chapterTitle(plan, chapter), utf8(warning));
                }
            }
        }
        QString text = QStringLiteral("%1\n找到 %2 章（%3）")
                           .arg(QFileInfo(shownPath).fileName())
                           .arg(headings)
                           .arg(utf8(encodingLabel(plan.encoding)));
        if (warnings == 0) {
            text += QStringLiteral("，没有警告。");
        } else {
            text +=
                QStringLiteral("，%1 个警告：\n").arg(warnings) + listed.join(QLatin1Char('\n'));
            if (warnings > kListedWarnings) {
                text += QStringLiteral("\n……");
            }
        }
        text += QStringLiteral("\n\n目录见“显示详细信息”。按“确定”把 %1 个文件写到新文件夹：\n%2")
                    .arg(plan.chapters.size())
                    .arg(pathToQString(folder));
        // Any answer other than Yes leaves the disk untouched.
        if (dialogs().confirmWithDetails(kTitle, text, contentsTable(plan)) !=
            QuestionAnswer::Yes) {
            return;
        }
        std::string problem;
        {
            BusyCursor busy;
            // An empty string means every file was written.
            problem = writeChapters(file.text(), plan, folder);
        }
        if (!problem.empty()) {
            dialogs().message(QStringLiteral("没有分割：%1").arg(utf8(problem)));
            return;
        }
        dialogs().message(
            QStringLiteral(
                "已把 %1 个文件写到：\n%2\n在“合并”页选这个文件夹，可以按文件名顺序合并回原文。")
                .arg(plan.chapters.size())
                .arg(pathToQString(folder)));
    } catch (const std::bad_alloc&) {
        // Only allocation failures are caught here; any other exception passes on to the caller.
        dialogs().message(QStringLiteral("内存不足，无法分割：%1").arg(shownPath));
    }
}

}  // namespace vorlane
