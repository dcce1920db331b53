#include "PairEditor.h"

#include "ProblemMessage.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "MatchChoice.h"
#include "SaveName.h"
#include "batch/FileProblem.h"
#include "batch/PairsFile.h"
#include "batch/ReplaceCore.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/EntryListModel.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/QtText.h"
#include "files/TextLineEdit.h"
#include "text/AtomicWrite.h"
#include "text/CharacterWalk.h"
#include "text/Encoding.h"
#include "text/FileRead.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// Pairs files are tab-separated text; both endings are offered.
constexpr const char* kPairsFileFilter = "替换对文件|*.tsv *.txt";
// Dictionaries are shared as plain text.
constexpr const char* kDictionaryFilter = "词典文件|*.txt";
// How many self-feeding pairs of an import the question names before "……".
constexpr std::size_t kListedSelfFeeding = 20;

// A replacement that holds its own find makes the progressive replace find it again
// after every character that follows, so the text grows without end.
bool feedsItself(std::string_view find, std::string_view replacement) {
    return findWhole(kPairTextEncoding, replacement, find) != std::string_view::npos;
}

QString shownSide(std::string_view text) {
    QString shown = textToQString(kPairTextEncoding, text);
    // One pair a line: its own line breaks and tabs show as the pairs file writes them.
    shown.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return shown;
}

QString shownPair(std::string_view find, std::string_view replacement) {
    return QStringLiteral("“%1” → “%2”").arg(shownSide(find), shownSide(replacement));
}

// Why a typed pattern cannot be added, or nothing when it compiles. Both sides in
// kPairTextEncoding; the pattern is compiled as every run compiles it, in UTF-8.
std::optional<QString> patternProblem(const Text& find, const Text& replacement) {
    // Bytes that are no character stay bytes here, and the compiler names them.
    const EncodeResult pattern = convertText(find, kPairTextEncoding, Encoding::Utf8);
    const EncodeResult substitute = convertText(replacement, kPairTextEncoding, Encoding::Utf8);
    if (!pattern.ok || !substitute.ok) {
        return QStringLiteral("%1里的%2无法转换成 UTF-8，没有添加。")
            .arg(pattern.ok ? QStringLiteral("替换内容") : QStringLiteral("正则表达式"),
                 describeCharacter(pattern.ok ? substitute.badCharacter : pattern.badCharacter));
    }
    const auto compiled = Pattern::compile(pattern.bytes, substitute.bytes);
    if (const auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
        return QStringLiteral("%1有误（第 %2 个字符）：%3\n没有添加。")
            .arg(bad->inReplacement ? QStringLiteral("替换内容") : QStringLiteral("正则表达式"))
            .arg(bad->character + 1)
            .arg(utf8(bad->message));
    }
    return std::nullopt;
}

// Yes when the user still wants the pairs listed in `named`.
bool confirmSelfFeeding(const QStringList& named, bool more) {
    QString text = QStringLiteral(
        "替换内容包含查找内容，每接上一个字都会再替换一次，结果会越来越长。仍然添加吗？");
    text += QLatin1Char('\n') + named.join(QLatin1Char('\n'));
    if (more) {
        text += QStringLiteral("\n……");
    }
    return dialogs().question(QStringLiteral("添加替换对"), text) == QuestionAnswer::Yes;
}

}  // namespace

std::vector<Pair> listedPairs(const EntryListModel& finds, const EntryListModel& replacements) {
    const EntryListModel::Snapshot found = finds.snapshot();
    const std::vector<Text> replacing = replacements.entries();
    std::vector<Pair> pairs;
    pairs.reserve(found.entries.size());
    for (std::size_t k = 0; k < found.entries.size(); ++k) {
        pairs.push_back(
            {found.entries[k], k < replacing.size() ? replacing[k] : Text(), found.marks[k]});
    }
    return pairs;
}

PairEditor::PairEditor(QWidget* window)
    : QObject(window),
      finds_(control<ListBox>(window, "列表框2")),
      replacements_(control<ListBox>(window, "列表框6")),
      findInput_(control<TextLineEdit>(window, "编辑框4")),
      replacementInput_(control<TextLineEdit>(window, "编辑框5")),
      choice_(encodingChoiceOf(window)),
      match_(matchChoiceOf(window)) {
    // The lists keep every pair in one encoding; what may be typed follows the menu.
    auto follow = [this] {
        for (TextLineEdit* input : {findInput_, replacementInput_}) {
            input->setEncoding(kPairTextEncoding, choice_->pairAccepting());
        }
    };
    follow();
    connect(choice_, &EncodingChoice::changed, this, follow);
    linkRows(finds_, replacements_);
}

void PairEditor::addPair() {
    const Text find = findInput_->encodedText();
    const Text replacement = replacementInput_->encodedText();
    const bool pattern = addsPatterns_;
    // A pattern may replace what it matches with nothing (a line taken out).
    if (find.empty() || (replacement.empty() && !pattern)) {
        dialogs().message(QStringLiteral("您没有选择需要替换的文字！"));
        return;
    }
    if (pattern) {
        if (match_->mode() == MatchMode::OnePass) {
            dialogs().message(
                QStringLiteral("一遍替换（最长匹配）只能用普通的查找内容，正则表达式没有添加。"
                               "要用正则表达式，请在“匹配方式”里选“逐对替换”。"));
            return;
        }
        if (const std::optional<QString> problem = patternProblem(find, replacement)) {
            dialogs().message(*problem);
            return;
        }
    } else if (match_->mode() == MatchMode::InTurn && feedsItself(find, replacement) &&
               !confirmSelfFeeding({shownPair(find, replacement)}, false)) {
        // One pass never looks at a replacement again: there the question does not arise.
        return;
    }
    // Replacement first: a running batch replace counts pairs by the finds.
    replacements_->addEntry(replacement);
    finds_->addEntry(find, pattern);
    findInput_->setEncodedText({});
    replacementInput_->setEncodedText({});
}

void PairEditor::clearPairInputs() {
    replacementInput_->setEncodedText({});
    findInput_->setEncodedText({});
}

void PairEditor::deletePair() {
    // Taken once: removing the replacement moves the linked lists' selection.
    const int row = finds_->selectedIndex();
    replacements_->deleteEntry(row);
    finds_->deleteEntry(row);
}

void PairEditor::saveFindList() {
    const std::string name = askFilePath(FileDialogKind::Save, kTxtDocumentFilter);
    if (name.empty()) {
        return;
    }
    // GBK, as the lists have always been saved; UTF-8 while the menu says so.
    const Encoding encoding = choice_->forced() == Encoding::Utf8 ? Encoding::Utf8 : Encoding::Gbk;
    std::string content;
    for (const Text& find : finds_->entries()->entries()) {
        const EncodeResult converted = convertText(find, kPairTextEncoding, encoding);
        if (!converted.ok) {
            dialogs().message(QStringLiteral("查找内容“%1”里的%2无法用 %3 编码保存，没有保存。"
                                             "可以在“编码”菜单里选 UTF-8 后再保存。")
                                  .arg(textToQString(kPairTextEncoding, find),
                                       describeCharacter(converted.badCharacter),
                                       utf8(encodingLabel(encoding))));
            return;
        }
        content += converted.bytes;
        content += "\r\n";
    }
    saveWithTxtName(name, content);
}

void PairEditor::showPairHelp() {
    dialogs().message(
        QStringLiteral("第一个栏显示的是要被替换的内容，第二个栏显示的是被替换后的内容。"));
}

void PairEditor::setAddsPatterns(bool on) {
    addsPatterns_ = on;
    findInput_->setPlaceholderText(on ? QStringLiteral("正则表达式") : QString());
}

bool PairEditor::chooseMatchMode(MatchMode mode) {
    if (mode == MatchMode::OnePass) {
        const PairTable table(listedPairs(*finds_->entries(), *replacements_->entries()),
                              kPairTextEncoding, MatchMode::OnePass);
        if (const auto& problem = table.problem()) {
            dialogs().message(utf8(problem->message) +
                              QStringLiteral("\n匹配方式仍是“逐对替换”。"));
            return false;
        }
    }
    match_->setMode(mode);
    return true;
}

void PairEditor::appendPairs(std::vector<Text> finds, std::vector<Text> replacements,
                             std::vector<bool> patterns) {
    // Replacements first: a running batch replace counts pairs by the finds, so it never
    // sees a find whose replacement is not there yet.
    replacements_->addEntries(std::move(replacements));
    finds_->addEntries(std::move(finds), std::move(patterns));
}

void PairEditor::importPairs() {
    importList(kPairsFileFilter, QStringLiteral("替换对文件"), QStringLiteral("替换对"),
               [this](const ReadResult& file) {
                   // Taken like every file the window reads: by its bytes, or as the menu
                   // says.
                   return parsePairsFile(file.text, file.head, choice_->forced());
               });
}

void PairEditor::importDictionary() {
    importList(kDictionaryFilter, QStringLiteral("词典文件"), QStringLiteral("词条"),
               [](const ReadResult& file) { return parseDictionary(file.text); });
}

void PairEditor::importList(const char* filter, const QString& kind, const QString& entries,
                            const std::function<PairsFileResult(const ReadResult&)>& parse) {
    const std::string path = askFilePath(FileDialogKind::Open, filter);
    if (path.empty()) {
        return;
    }
    const ReadResult file = readFileText(path);
    if (!file.ok) {
        dialogs().message(problemMessage({}, FileProblem::cannotRead(path, file.error)));
        return;
    }
    const PairsFileResult parsed = parse(file);
    if (!parsed.ok) {
        dialogs().message(QStringLiteral("%1第 %2 行有误：%3")
                              .arg(kind)
                              .arg(parsed.errorLine)
                              .arg(utf8(parsed.error)));
        return;
    }
    if (parsed.pairs.empty()) {
        dialogs().message(QStringLiteral("%1里没有%2。").arg(kind, entries));
        return;
    }
    takePairs(parsed.pairs, parsed.encoding, kind);
}

void PairEditor::takePairs(const std::vector<Pair>& pairs, Encoding encoding,
                           const QString& source) {
    std::vector<Text> finds;
    std::vector<Text> replacements;
    std::vector<bool> patterns;
    finds.reserve(pairs.size());
    replacements.reserve(pairs.size());
    patterns.reserve(pairs.size());
    std::vector<std::size_t> selfFeeding;
    const bool inTurn = match_->mode() == MatchMode::InTurn;
    for (const Pair& pair : pairs) {
        const EncodeResult find = convertText(pair.find, encoding, kPairTextEncoding);
        const EncodeResult replacement = convertText(pair.replacement, encoding, kPairTextEncoding);
        if (!find.ok || !replacement.ok) {
            // GB18030 holds every character, so this is not expected; if it ever happens,
            // the file is refused whole, like one with a bad line.
            dialogs().message(
                QStringLiteral("%1里的%2无法转换成 %3，没有导入。")
                    .arg(source,
                         describeCharacter(find.ok ? replacement.badCharacter : find.badCharacter),
                         utf8(encodingLabel(kPairTextEncoding))));
            return;
        }
        // Only pairs applied in turn by the progressive replace can feed themselves.
        if (inTurn && !pair.pattern && feedsItself(find.bytes, replacement.bytes)) {
            selfFeeding.push_back(finds.size());
        }
        finds.emplace_back(find.bytes);
        replacements.emplace_back(replacement.bytes);
        patterns.push_back(pair.pattern);
    }

    // A pattern that does not compile refuses the file, as it could not be added by hand.
    if (std::find(patterns.begin(), patterns.end(), true) != patterns.end()) {
        std::vector<Pair> taken;
        taken.reserve(finds.size());
        for (std::size_t i = 0; i < finds.size(); ++i) {
            taken.push_back({finds[i], replacements[i], patterns[i]});
        }
        const PairTable table(std::move(taken), kPairTextEncoding);
        if (const auto& problem = table.problem()) {
            dialogs().message(
                QStringLiteral("%1里%2\n没有导入。").arg(source, utf8(problem->message)));
            return;
        }
    }

    if (!selfFeeding.empty()) {
        QStringList named;
        for (std::size_t i = 0; i < std::min(selfFeeding.size(), kListedSelfFeeding); ++i) {
            named << shownPair(finds[selfFeeding[i]], replacements[selfFeeding[i]]);
        }
        if (!confirmSelfFeeding(named, selfFeeding.size() > kListedSelfFeeding)) {
            // The rest of the file still comes in, in its order.
            std::vector<Text> keptFinds;
            std::vector<Text> keptReplacements;
            std::vector<bool> keptPatterns;
            std::size_t next = 0;
            for (std::size_t i = 0; i < finds.size(); ++i) {
                if (next < selfFeeding.size() && selfFeeding[next] == i) {
                    ++next;
                    continue;
                }
                keptFinds.push_back(std::move(finds[i]));
                keptReplacements.push_back(std::move(replacements[i]));
                keptPatterns.push_back(patterns[i]);
            }
            finds = std::move(keptFinds);
            replacements = std::move(keptReplacements);
            patterns = std::move(keptPatterns);
        }
    }
    appendPairs(std::move(finds), std::move(replacements), std::move(patterns));
}

void PairEditor::exportPairs() {
    // No pairs: said so before a name is asked for, and no empty file is written.
    if (finds_->entryCount() == 0) {
        dialogs().message(QStringLiteral("没有替换对可以导出。"));
        return;
    }
    const std::string path = askFilePath(FileDialogKind::Save, kPairsFileFilter);
    if (path.empty()) {
        return;
    }
    const std::vector<Pair> listed = listedPairs(*finds_->entries(), *replacements_->entries());
    std::vector<Pair> pairs;
    pairs.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const EncodeResult find = convertText(listed[i].find, kPairTextEncoding, Encoding::Utf8);
        const EncodeResult replacement =
            convertText(listed[i].replacement, kPairTextEncoding, Encoding::Utf8);
        // Bytes that are no GB18030 character (typed as raw bytes) stay bytes, which are
        // no UTF-8 either: the file would read back as another encoding.
        if (!find.ok || !replacement.ok || !isValidUtf8(find.bytes) ||
            !isValidUtf8(replacement.bytes)) {
            dialogs().message(
                QStringLiteral("第 %1 对替换对（%2）里有不成字的字节，无法写成 UTF-8，没有导出。")
                    .arg(i + 1)
                    .arg(shownPair(listed[i].find, listed[i].replacement)));
            return;
        }
        // A pattern keeps its mark: the file gives it the third field, regex.
        pairs.push_back({Text(find.bytes), Text(replacement.bytes), listed[i].pattern});
    }
    // Exactly the name chosen: a pairs file is as often .tsv as .txt, and nothing else
    // reads the name.
    const WriteResult written = writeFileBytes(path, writePairsFile(pairs));
    if (!written.ok) {
        dialogs().message(writeFailureMessage(path, written.error));
    }
}

void PairEditor::clearPairs() {
    if (dialogs().question(QStringLiteral("清空替换对"),
                           QStringLiteral("确定要清空全部替换对吗？")) != QuestionAnswer::Yes) {
        return;
    }
    // Finds first, for the same reason as in appendPairs.
    finds_->clearEntries();
    replacements_->clearEntries();
}

}  // namespace vorlane
