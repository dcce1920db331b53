#include "ReplaceCore.h"

#include "text/FileIo.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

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

EncodedPair encodePair(const Text& find, const Text& replacement, std::optional<Encoding> from,
                       Encoding to) {
    if (!from || *from == to) {
        return {find, replacement};
    }
    EncodedPair pair;
    const EncodeResult findBytes = convertText(find, *from, to);
    if (!findBytes.ok) {
        pair.fit = EncodedPair::Fit::FindNotHeld;
        pair.character = findBytes.badCharacter;
        return pair;
    }
    const EncodeResult replacementBytes = convertText(replacement, *from, to);
    if (!replacementBytes.ok) {
        pair.fit = EncodedPair::Fit::ReplacementNotHeld;
        pair.character = replacementBytes.badCharacter;
        return pair;
    }
    pair.find = Text(findBytes.bytes);
    pair.replacement = Text(replacementBytes.bytes);
    return pair;
}

PairTable::PairTable(std::vector<std::pair<Text, Text>> pairs, std::optional<Encoding> written)
    : pairs_(std::move(pairs)), written_(written) {}

const EncodedPair& PairTable::at(int index, Encoding encoding) const {
    const auto slot = static_cast<std::size_t>(encoding);
    std::call_once(made_[slot], [&] {
        forms_[slot].reserve(pairs_.size());
        for (const auto& [find, replacement] : pairs_) {
            forms_[slot].push_back(encodePair(find, replacement, written_, encoding));
        }
    });
    return forms_[slot][static_cast<std::size_t>(index)];
}

PairSource PairTable::source() const {
    return {[this] { return count(); },
            [this](int index, Encoding encoding) { return at(index, encoding); }};
}

FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairSource& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText, std::optional<Encoding> encoding) {
    using Outcome = FileReplaceResult::Outcome;
    FileReplaceResult result;
    Text localText;
    Text& text = workText != nullptr ? *workText : localText;
    ReadResult input = readFileText(inputPath);
    result.readOk = input.ok;
    result.readError = input.error;
    const Detection taken = takeEncoding(input.text, input.head, encoding);
    result.encoding = taken.encoding;
    if (taken.refused) {
        result.outcome = Outcome::Refused;
        result.problem = taken.problem + "，没有写出结果";
        return result;
    }
    // A byte-order mark is kept in front of the output and never searched.
    const std::string mark(input.text.view().substr(0, taken.bomLength));
    text = taken.bomLength == 0 ? std::move(input.text)
                                : Text(input.text.view().substr(taken.bomLength));

    ReplaceOptions options{.encoding = taken.encoding, .checkpoint = checkpoint};
    // Whether the text holds half characters is found once; a pair that keeps the
    // boundaries and brings none keeps it so.
    options.noHalves = !hasHalfCharacters(taken.encoding, text);
    const int count = pairs.count();
    for (int index = 0; index < count; ++index) {
        if (checkpoint && !checkpoint()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (beforePair) {
            beforePair(index + 1, count);
        }
        const EncodedPair pair = pairs.pairAt(index, taken.encoding);
        if (pair.fit == EncodedPair::Fit::FindNotHeld) {
            continue;
        }
        if (pair.fit == EncodedPair::Fit::ReplacementNotHeld) {
            result.outcome = Outcome::NotHeld;
            result.failedPair = index;
            result.problem = "第 " + std::to_string(index + 1) + " 对的替换内容含有" +
                             characterName(pair.character) + "，" +
                             std::string(encodingLabel(taken.encoding)) +
                             " 编码中没有这个字符，没有写出结果";
            return result;
        }
        ReplaceResult replaced = progressiveReplace(text, pair.find, pair.replacement, options);
        if (replaced.status == ReplaceStatus::Stopped) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (replaced.status == ReplaceStatus::TooLarge) {
            result.outcome = Outcome::TooLarge;
            result.failedPair = index;
            return result;
        }
        text = std::move(replaced.text);
        options.noHalves = options.noHalves &&
                           keepsBoundaries(taken.encoding, pair.find, pair.replacement, true) &&
                           !hasHalfCharacters(taken.encoding, pair.replacement);
    }
    result.outputPath = outputPath();
    const WriteResult written = mark.empty()
                                    ? writeFileBytes(result.outputPath, text)
                                    : writeFileBytes(result.outputPath, mark + text.bytes());
    if (!written.ok) {
        result.outcome = Outcome::WriteFailed;
        result.writeError = written.error;
    }
    return result;
}

}  // namespace vorlane
