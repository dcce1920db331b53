/*
 * Runs one file against a fixed pair table. PairTable keeps the pairs as written and builds each
 * encoding's form lazily in in(): the converted pairs, a ReplacePlan, and the first pair whose
 * replacement the encoding cannot hold. replaceFile wraps replaceFileOnce and turns bad_alloc into
 * an OutOfMemory result. replaceFileOnce reads the file, takes its encoding, fetches that form,
 * applies the plan to the text after any byte-order mark, and writes the mark followed by the
 * result.
 */
#include "ReplaceCore.h"

#include <new>

#include "text/FileIo.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// Message form of a character, such as "“é”（U+00E9）". The character goes through UTF-16 to UTF-8:
// for U+1F600, 0xF600>>10 gives 0xD83D and 0xF600&0x3FF gives 0xDE00. If encoding fails, only the
// code is shown.
std::string characterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::u16string units;
    if (character >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(character));
    }
    const EncodeResult shown = encodeText(Encoding::Utf8, units);
    return (shown.ok ? "“" + shown.bytes + "”" : std::string()) + "（" + code + "）";
}

}  // namespace

PairTable::PairTable(std::vector<std::pair<Text, Text>> pairs, std::optional<Encoding> written)
    : pairs_(std::move(pairs)), written_(written) {}

PairTable::~PairTable() = default;

const PairTable::Form& PairTable::in(Encoding encoding) const {
    const auto slot = static_cast<std::size_t>(encoding);
    // call_once builds each encoding's form exactly once. Threads asking for the same encoding
    // wait for that build, and other encodings build independently.
    std::call_once(made_[slot], [&] {
        Form& form = forms_[slot];
        std::vector<PairBytes> converted;
        converted.reserve(pairs_.size());
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            const auto& [find, replacement] = pairs_[k];
            if (!written_ || *written_ == encoding) {
                converted.push_back({find.bytes(), replacement.bytes()});
                continue;
            }
            const EncodeResult findBytes = convertText(find, *written_, encoding);
            const EncodeResult replacementBytes = convertText(replacement, *written_, encoding);
            // Only the first pair whose find fits but whose replacement does not is recorded. A
            // pair whose find cannot be converted is not recorded, since its find can never match.
            if (findBytes.ok && !replacementBytes.ok && form.notHeld < 0) {
                form.notHeld = static_cast<int>(k);
                form.notHeldCharacter = replacementBytes.badCharacter;
            }
            // A find the encoding cannot hold never occurs: an empty find does nothing.
            converted.push_back(
                {findBytes.ok ? findBytes.bytes : std::string(), replacementBytes.bytes});
        }
        form.plan = std::make_unique<ReplacePlan>(encoding, std::move(converted));
    });
    return forms_[slot];
}

namespace {
FileReplaceResult replaceFileOnce(const std::string& inputPath,
                                  const std::function<std::string()>& outputPath,
                                  const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                                  const std::function<void(int counter, int count)>& beforePair,
                                  Text* workText, std::optional<Encoding> encoding);
}  // namespace

FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText, std::optional<Encoding> encoding) {
    // A file too big for the memory there is fails alone; the run goes on.
    try {
        return replaceFileOnce(inputPath, outputPath, pairs, checkpoint, beforePair, workText,
                               encoding);
    } catch (const std::bad_alloc&) {
        // The caller's work text is emptied rather than left holding whatever the failed attempt
        // had put there.
        if (workText != nullptr) {
            *workText = Text();
        }
        FileReplaceResult result;
        result.outcome = FileReplaceResult::Outcome::OutOfMemory;
        result.problem = "内存不足，无法处理：" + inputPath;
        return result;
    }
}

namespace {

FileReplaceResult replaceFileOnce(const std::string& inputPath,
                                  const std::function<std::string()>& outputPath,
                                  const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                                  const std::function<void(int counter, int count)>& beforePair,
                                  Text* workText, std::optional<Encoding> encoding) {
    using Outcome = FileReplaceResult::Outcome;
    FileReplaceResult result;
    Text localText;
    Text& text = workText != nullptr ? *workText : localText;
    ReadResult input = readFileText(inputPath);
    // A failed read is recorded but does not end the file; processing goes on with what
    // readFileText returned.
    result.readOk = input.ok;
    result.readError = input.error;
    const Detection taken = takeEncoding(input.text, input.head, encoding);
    result.encoding = taken.encoding;
    if (taken.refused) {
        result.outcome = Outcome::Refused;
        result.problem = taken.problem + "，没有写出结果";
        return result;
    }
    const PairTable::Form& form = pairs.in(taken.encoding);
    // A replacement the file's encoding cannot hold fails the file before anything is replaced.
    // The 0-based index becomes 1-based in the message, so index 2 reads "第 3 对".
    if (form.notHeld >= 0) {
        result.outcome = Outcome::NotHeld;
        result.failedPair = form.notHeld;
        result.problem = "第 " + std::to_string(form.notHeld + 1) + " 对的替换内容含有" +
                         characterName(form.notHeldCharacter) + "，" +
                         std::string(encodingLabel(taken.encoding)) +
                         " 编码中没有这个字符，没有写出结果";
        return result;
    }
    // A byte-order mark is kept in front of the output and never searched.
    const std::string_view body = input.text.view().substr(taken.bomLength);
    const int count = pairs.count();
    ReplacePlan::ApplyResult replaced = form.plan->apply(body, checkpoint, [&](std::size_t pair) {
        if (beforePair) {
            beforePair(static_cast<int>(pair) + 1, count);
        }
    });
    if (replaced.status == ReplaceStatus::Stopped) {
        result.outcome = Outcome::Stopped;
        return result;
    }
    if (replaced.status == ReplaceStatus::TooLarge) {
        result.outcome = Outcome::TooLarge;
        result.failedPair = static_cast<int>(replaced.failedPair);
        // The work text is reset to the unreplaced body, so the caller never keeps a text that
        // passed the bound.
        text = Text(body);
        return result;
    }
    // The mark is copied out before text is overwritten, and the output path is asked for only
    // once replacement has succeeded.
    const std::string mark(input.text.view().substr(0, taken.bomLength));
    text = std::move(replaced.text);
    result.outputPath = outputPath();
    const WriteResult written = mark.empty()
                                    ? writeFileBytes(result.outputPath, text)
                                    : writeFileBytes(result.outputPath, mark + text.bytes());
    // The output path stays in the result even when the write fails, so the failure can name it.
    if (!written.ok) {
        result.outcome = Outcome::WriteFailed;
        result.writeError = written.error;
    }
    return result;
}

}  // namespace

}  // namespace vorlane
