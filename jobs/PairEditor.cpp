#include "PairEditor.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>

#include "PairsFile.h"
#include "SaveName.h"
#include "files/Controls.h"
#include "files/Dialogs.h"
#include "files/EncodingChoice.h"
#include "files/FilePickers.h"
#include "files/ListBox.h"
#include "files/QtText.h"
#include "files/TextLineEdit.h"
#include "text/Encoding.h"
#include "text/FileIo.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// Pairs files are tab-separated text; both endings are offered.
constexpr const char* kPairsFileFilter = "替换对文件|*.tsv *.txt";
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

PairEditor::PairEditor(QWidget* window)
    : QObject(window),
      finds_(control<ListBox>(window, "列表框2")),
      replacements_(control<ListBox>(window, "列表框6")),
      findInput_(control<TextLineEdit>(window, "编辑框4")),
      replacementInput_(control<TextLineEdit>(window, "编辑框5")),
      choice_(encodingChoiceOf(window)) {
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
    if (find.empty() || replacement.empty()) {
        dialogs().message(QStringLiteral("您没有选择需要替换的文字！"));
        return;
    }
    if (feedsItself(find, replacement) &&
        !confirmSelfFeeding({shownPair(find, replacement)}, false)) {
        return;
    }
    // Replacement first: a running batch replace counts pairs by the finds.
    replacements_->addEntry(replacement);
    finds_->addEntry(find);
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

void PairEditor::appendPairs(std::vector<Text> finds, std::vector<Text> replacements) {
    // Replacements first: a running batch replace counts pairs by the finds, so it never
    // sees a find whose replacement is not there yet.
    replacements_->addEntries(std::move(replacements));
    finds_->addEntries(std::move(finds));
}

void PairEditor::importPairs() {
    const std::string path = askFilePath(FileDialogKind::Open, kPairsFileFilter);
    if (path.empty()) {
        return;
    }
    const ReadResult file = readFileText(path);
    if (!file.ok) {
        dialogs().message(QStringLiteral("无法读取文件：%1\n原因：%2")
                              .arg(pathToQString(path), utf8(describeFileError(file.error))));
        return;
    }
    // Taken like every file the window reads: by its bytes, or as the menu says.
    const PairsFileResult parsed = parsePairsFile(file.text, file.head, choice_->forced());
    if (!parsed.ok) {
        dialogs().message(QStringLiteral("替换对文件第 %1 行有误：%2")
                              .arg(parsed.errorLine)
                              .arg(utf8(parsed.error)));
        return;
    }
    if (parsed.pairs.empty()) {
        dialogs().message(QStringLiteral("替换对文件里没有替换对。"));
        return;
    }

    std::vector<Text> finds;
    std::vector<Text> replacements;
    finds.reserve(parsed.pairs.size());
    replacements.reserve(parsed.pairs.size());
    std::vector<std::size_t> selfFeeding;
    for (const Pair& pair : parsed.pairs) {
        const EncodeResult find = convertText(pair.find, parsed.encoding, kPairTextEncoding);
        const EncodeResult replacement =
            convertText(pair.replacement, parsed.encoding, kPairTextEncoding);
        if (!find.ok || !replacement.ok) {
            // GB18030 holds every character, so this is not expected; if it ever happens,
            // the file is refused whole, like one with a bad line.
            dialogs().message(
                QStringLiteral("替换对文件里的%1无法转换成 %2，没有导入。")
                    .arg(describeCharacter(find.ok ? replacement.badCharacter : find.badCharacter),
                         utf8(encodingLabel(kPairTextEncoding))));
            return;
        }
        if (feedsItself(find.bytes, replacement.bytes)) {
            selfFeeding.push_back(finds.size());
        }
        finds.emplace_back(find.bytes);
        replacements.emplace_back(replacement.bytes);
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
            std::size_t next = 0;
            for (std::size_t i = 0; i < finds.size(); ++i) {
                if (next < selfFeeding.size() && selfFeeding[next] == i) {
                    ++next;
                    continue;
                }
                keptFinds.push_back(std::move(finds[i]));
                keptReplacements.push_back(std::move(replacements[i]));
            }
            finds = std::move(keptFinds);
            replacements = std::move(keptReplacements);
        }
    }
    appendPairs(std::move(finds), std::move(replacements));
}

void PairEditor::exportPairs() {
    const std::string path = askFilePath(FileDialogKind::Save, kPairsFileFilter);
    if (path.empty()) {
        return;
    }
    const std::vector<Text> finds = finds_->entries()->entries();
    const std::vector<Text> replacements = replacements_->entries()->entries();
    const std::size_t count = std::min(finds.size(), replacements.size());
    std::vector<Pair> pairs;
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const EncodeResult find = convertText(finds[i], kPairTextEncoding, Encoding::Utf8);
        const EncodeResult replacement =
            convertText(replacements[i], kPairTextEncoding, Encoding::Utf8);
        // Bytes that are no GB18030 character (typed as raw bytes) stay bytes, which are
        // no UTF-8 either: the file would read back as another encoding.
        if (!find.ok || !replacement.ok || !isValidUtf8(find.bytes) ||
            !isValidUtf8(replacement.bytes)) {
            dialogs().message(
                QStringLiteral("第 %1 对替换对（%2）里有不成字的字节，无法写成 UTF-8，没有导出。")
                    .arg(i + 1)
                    .arg(shownPair(finds[i], replacements[i])));
            return;
        }
        pairs.push_back({Text(find.bytes), Text(replacement.bytes)});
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
