#include "ReplaceCore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "batch/WriteBehind.h"
#include "text/AtomicWrite.h"
#include "text/ByteSearch.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

std::string notHeldProblem(std::size_t pair, char32_t character, Encoding encoding) {
    return "第 " + std::to_string(pair + 1) + " 对的替换内容含有" + characterName(character) +
           "，" + std::string(encodingLabel(encoding)) + " 编码中没有这个字符，没有写出结果";
}

}  // namespace

PairTable::PairTable(std::vector<Pair> pairs, std::optional<Encoding> written, MatchMode mode)
    : pairs_(std::move(pairs)), written_(written), mode_(mode), patterns_(pairs_.size()) {
    for (std::size_t k = 0; k < pairs_.size() && !problem_; ++k) {
        const Pair& pair = pairs_[k];
        if (!pair.pattern) {
            continue;
        }
        const std::string number = "第 " + std::to_string(k + 1) + " 对";
        if (mode_ == MatchMode::OnePass) {
            problem_ = Problem{static_cast<int>(k),
                               number + "是正则表达式，一遍替换（最长匹配）只能用普通的查找内容"};
            break;
        }
        // Patterns are compiled as UTF-8, whatever the file they run over.
        auto utf8 = [&](const Text& side) {
            return written_ ? convertText(side, *written_, Encoding::Utf8)
                            : EncodeResult{side.bytes()};
        };
        const EncodeResult find = utf8(pair.find);
        const EncodeResult replacement = utf8(pair.replacement);
        if (!find.ok || !replacement.ok) {
            problem_ = Problem{static_cast<int>(k), number + "含有 UTF-8 中没有的字符"};
            break;
        }
        auto compiled = Pattern::compile(find.bytes, replacement.bytes);
        if (auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
            problem_ = Problem{static_cast<int>(k),
                               number + "的" + (bad->inReplacement ? "替换内容" : "正则表达式") +
                                   "有误（第 " + std::to_string(bad->character + 1) +
                                   " 个字符）：" + bad->message};
            break;
        }
        patterns_[k] = std::get<std::shared_ptr<const Pattern>>(std::move(compiled));
    }
}

PairTable::~PairTable() = default;

const PairTable::Form& PairTable::in(Encoding encoding) const {
    const auto slot = static_cast<std::size_t>(encoding);
    std::call_once(made_[slot], [&] {
        Form& form = forms_[slot];
        std::vector<PairBytes> converted;
        converted.reserve(pairs_.size());
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            const auto& [find, replacement, isPattern] = pairs_[k];
            if (isPattern) {
                form.mayLeaveGbk = true;
                converted.push_back({{}, {}, patterns_[k]});
                continue;
            }
            if (!written_ || *written_ == encoding) {
                form.mayLeaveGbk = form.mayLeaveGbk ||
                                   (encoding == Encoding::Gb18030 &&
                                    !convertText(replacement, Encoding::Gb18030, Encoding::Gbk).ok);
                converted.push_back({find.bytes(), replacement.bytes(), nullptr});
                continue;
            }
            const EncodeResult findBytes = convertText(find, *written_, encoding);
            const EncodeResult replacementBytes = convertText(replacement, *written_, encoding);
            if (!findBytes.ok && !find.empty()) {
                if (form.unheldFinds++ == 0) {
                    form.firstUnheldFind = static_cast<int>(k);
                    form.unheldCharacter = findBytes.badCharacter;
                }
            }
            if (encoding == Encoding::Gb18030 && replacementBytes.ok &&
                !convertText(replacementBytes.bytes, Encoding::Gb18030, Encoding::Gbk).ok) {
                form.mayLeaveGbk = true;
            }
            if (mode_ == MatchMode::OnePass) {
                // A dictionary holds characters of every kind: a replacement fails only
                // the texts where its find occurs.
                converted.push_back({findBytes.ok ? findBytes.bytes : std::string(),
                                     replacementBytes.bytes, nullptr,
                                     findBytes.ok && !replacementBytes.ok
                                         ? replacementBytes.badCharacter
                                         : char32_t{0}});
                continue;
            }
            if (findBytes.ok && !replacementBytes.ok && form.notHeld < 0) {
                form.notHeld = static_cast<int>(k);
                form.notHeldCharacter = replacementBytes.badCharacter;
            }
            // A find the encoding cannot hold never occurs: an empty find does nothing.
            converted.push_back(
                {findBytes.ok ? findBytes.bytes : std::string(), replacementBytes.bytes, nullptr});
        }
        form.plan = std::make_unique<ReplacePlan>(encoding, std::move(converted), mode_);
    });
    return forms_[slot];
}

namespace {
FileReplaceResult replaceFileOnce(const std::string& inputPath,
                                  const std::function<std::string()>& outputPath,
                                  const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                                  const std::function<void(int counter, int count)>& beforePair,
                                  Text* workText, std::optional<Encoding> encoding, bool dryRun,
                                  WriteBehind* writeBehind);
}  // namespace

FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText, std::optional<Encoding> encoding, bool dryRun,
                              WriteBehind* writeBehind) {
    // A file too big for the memory there is fails alone; the run goes on.
    try {
        return replaceFileOnce(inputPath, outputPath, pairs, checkpoint, beforePair, workText,
                               encoding, dryRun, writeBehind);
    } catch (const std::bad_alloc&) {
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

std::atomic<std::uint64_t> piecesAbove{std::uint64_t{64} << 20};
std::atomic<std::size_t> pieceSize{std::size_t{16} << 20};

// The encoding a file is worked in: a file found to be GBK is worked on as GB18030, of
// which GBK is the two-byte part, so that a replacement GBK lacks does not fail it. One
// the user chose is kept.
Encoding workingEncoding(const Detection& taken, std::optional<Encoding> forced) {
    return !forced && taken.encoding == Encoding::Gbk ? Encoding::Gb18030 : taken.encoding;
}

// The pairs as a file taken this way receives them, or null (with the outcome set) when
// the file goes no further.
const PairTable::Form* formFor(const Detection& taken, std::optional<Encoding> forced,
                               const PairTable& pairs, FileReplaceResult& result) {
    using Outcome = FileReplaceResult::Outcome;
    result.encoding = taken.encoding;
    if (taken.refused) {
        result.outcome = Outcome::Refused;
        result.problem = taken.problem + "，没有写出结果";
        return nullptr;
    }
    const Encoding working = workingEncoding(taken, forced);
    const PairTable::Form& form = pairs.in(working);
    if (form.notHeld >= 0) {
        result.outcome = Outcome::NotHeld;
        result.failedPair = form.notHeld;
        result.problem =
            notHeldProblem(static_cast<std::size_t>(form.notHeld), form.notHeldCharacter, working);
        return nullptr;
    }
    if (form.unheldFinds > 0) {
        const std::string label(encodingLabel(working));
        result.notices.push_back(
            form.unheldFinds == 1
                ? "第 " + std::to_string(form.firstUnheldFind + 1) + " 对的查找内容含有" +
                      characterName(form.unheldCharacter) + "，" + label +
                      " 编码中没有这个字符，这一对在这个文件里不会替换"
                : "有 " + std::to_string(form.unheldFinds) + " 对的查找内容含有 " + label +
                      " 编码中没有的字符（第一对是第 " + std::to_string(form.firstUnheldFind + 1) +
                      " 对，" + characterName(form.unheldCharacter) +
                      "），这些对在这个文件里不会替换");
    }
    return &form;
}

// A GBK file worked on as GB18030 whose result holds characters GBK lacks: it is written
// as GB18030, and says so.
void noteLeftGbk(FileReplaceResult& result, const PairTable::Form& form, Encoding working,
                 std::string_view text) {
    if (working != result.encoding && form.mayLeaveGbk && !result.writtenAs &&
        !convertText(text, Encoding::Gb18030, Encoding::Gbk).ok) {
        result.writtenAs = Encoding::Gb18030;
    }
}

// A file with a NUL byte is no text: cutting it there would lose the rest, so it gets no
// output at all.
void refuseNul(FileReplaceResult& result, std::uint64_t at) {
    result.outcome = FileReplaceResult::Outcome::Refused;
    result.problem = "第 " + std::to_string(at + 1) + " 个字节是 NUL，这不是文本文件，没有写出结果";
}

// A file taken in an encoding the user chose must be characters of it: bytes that are
// none mean it is in another one, and replacing in it would change the wrong bytes.
// False (the file refused, the first such line named) when it is not.
bool fitsForcedEncoding(FileReplaceResult& result, Encoding encoding, std::string_view text,
                        std::size_t linesBefore) {
    const std::size_t bad = firstNonCharacter(encoding, text);
    if (bad == std::string_view::npos) {
        return true;
    }
    const std::size_t line =
        linesBefore + 1 +
        static_cast<std::size_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
    result.outcome = FileReplaceResult::Outcome::Refused;
    result.problem = "按 " + std::string(encodingLabel(encoding)) + " 读取时第 " +
                     std::to_string(line) +
                     " 行有不成字的字节，这个文件大概是别的编码：请选择自动识别，没有写出结果";
    return false;
}

// A list that passed the growth bound or could not be applied: no output.
void noteUnfinished(FileReplaceResult& result, const StepResult& replaced, Encoding encoding) {
    using Outcome = FileReplaceResult::Outcome;
    result.failedPair = static_cast<int>(replaced.failedPair);
    if (replaced.status == ReplaceStatus::TooLarge) {
        result.outcome = Outcome::TooLarge;
    } else if (replaced.notHeld != 0) {
        result.outcome = Outcome::NotHeld;
        result.problem = notHeldProblem(replaced.failedPair, replaced.notHeld, encoding);
    } else {
        result.outcome = Outcome::Failed;
        result.problem = "第 " + std::to_string(replaced.failedPair + 1) + " 对（正则表达式）" +
                         replaced.problem;
    }
}

void noteWrite(FileReplaceResult& result, const WriteResult& written) {
    if (!written.ok) {
        result.outcome = FileReplaceResult::Outcome::WriteFailed;
        result.writeError = written.error;
    }
}

// Where the encoding walk may look at a text piece by piece (EncodingSniffer).
const PieceBreaks& sniffBreaks() {
    static const PieceBreaks breaks = [] {
        PieceBreaks bytes{};
        for (int byte = 1; byte < 0x80; ++byte) {
            bytes[byte] = endsEveryCharacter(Encoding::Gb18030, byte);
        }
        return bytes;
    }();
    return breaks;
}

// A big file whose pairs change each piece on its own (ReplacePlan::pieceBreaks) goes
// through a piece at a time, so memory stays near a few pieces whatever its size. Empty
// when the list does not allow it: the caller reads the file whole.
std::optional<FileReplaceResult> replaceInPieces(
    PieceReader& reader, const std::function<std::string()>& outputPath, const PairTable& pairs,
    const ReplaceCheckpoint& checkpoint,
    const std::function<void(int counter, int count)>& beforePair, std::optional<Encoding> encoding,
    bool dryRun) {
    using Outcome = FileReplaceResult::Outcome;
    const std::size_t want = pieceSize.load(std::memory_order_relaxed);
    FileReplaceResult result;
    std::string_view piece;
    // The encoding first: a walk through the whole text unless it is given (then the
    // first piece shows the marks that still count).
    if (!reader.next(piece, want, sniffBreaks())) {
        return std::nullopt;
    }
    EncodingSniffer sniffer(reader.head());
    sniffer.feed(piece);
    while (!encoding && !piece.empty() && !sniffer.settled()) {
        if (checkpoint && !checkpoint()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (!reader.next(piece, want, sniffBreaks())) {
            return std::nullopt;
        }
        sniffer.feed(piece);
    }
    const Detection taken = takeEncoding(sniffer.result(), encoding);
    const PairTable::Form* form = formFor(taken, encoding, pairs, result);
    if (form == nullptr) {
        return result;
    }
    const PieceBreaks& breaks = form->plan->pieceBreaks();
    if (std::none_of(breaks.begin(), breaks.end(), [](bool b) { return b; }) || !reader.rewind()) {
        return std::nullopt;
    }

    result.outputPath = outputPath();
    std::optional<AtomicFileWriter> writer;
    if (!dryRun) {
        writer.emplace(result.outputPath);
    }
    const int count = pairs.count();
    bool first = true;
    std::size_t lineBase = 0;  // lines before this piece
    for (;;) {
        if (checkpoint && !checkpoint()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (!reader.next(piece, want, breaks)) {
            // A read that fails half way: the file counts as unreadable, as when read whole,
            // and what was written of it so far goes.
            result.outcome = Outcome::Unreadable;
            result.readOk = false;
            result.readError = reader.error();
            result.inputBytes = 0;
            result.replacements = 0;
            return result;
        }
        if (piece.empty()) {
            break;
        }
        result.inputBytes += piece.size();
        if (first) {
            // A byte-order mark is kept in front of the output and never searched.
            if (writer) {
                writer->append(piece.substr(0, taken.bomLength));
            }
            piece.remove_prefix(taken.bomLength);
        }
        if (encoding && !fitsForcedEncoding(result, *encoding, piece, lineBase)) {
            return result;  // the temporary goes with the writer
        }
        lineBase += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        StepResult replaced = form->plan->apply(piece, checkpoint, [&](std::size_t pair) {
            if (first && beforePair) {
                beforePair(static_cast<int>(pair) + 1, count);
            }
        });
        first = false;
        if (replaced.status == ReplaceStatus::Stopped) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (replaced.status != ReplaceStatus::Done) {  // the list rules these out
            noteUnfinished(result, replaced, workingEncoding(taken, encoding));
            return result;
        }
        result.replacements += replaced.replacements;
        noteLeftGbk(result, *form, workingEncoding(taken, encoding), replaced.text);
        if (writer && !writer->append(replaced.text)) {
            break;
        }
    }
    if (result.inputBytes < reader.size()) {
        refuseNul(result, result.inputBytes);  // the temporary goes with the writer
        return result;
    }
    if (!writer) {
        result.outcome = Outcome::DryRun;
        return result;
    }
    noteWrite(result, writer->commit());
    return result;
}

FileReplaceResult replaceFileOnce(const std::string& inputPath,
                                  const std::function<std::string()>& outputPath,
                                  const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                                  const std::function<void(int counter, int count)>& beforePair,
                                  Text* workText, std::optional<Encoding> encoding, bool dryRun,
                                  WriteBehind* writeBehind) {
    using Outcome = FileReplaceResult::Outcome;
    // One open for either way of reading.
    PieceReader reader(inputPath);
    if (reader.error() == 0 && reader.size() > piecesAbove.load(std::memory_order_relaxed)) {
        if (std::optional<FileReplaceResult> done = replaceInPieces(
                reader, outputPath, pairs, checkpoint, beforePair, encoding, dryRun)) {
            if (workText != nullptr) {
                *workText = Text();  // too big to keep
            }
            return *done;
        }
    }
    FileReplaceResult result;
    Text localText;
    Text& text = workText != nullptr ? *workText : localText;
    ReadResult input = reader.readWhole();
    if (!input.ok) {
        // Nothing to replace: no output, and an earlier result stays as it is.
        result.outcome = Outcome::Unreadable;
        result.readOk = false;
        result.readError = input.error;
        if (workText != nullptr) {
            *workText = Text();
        }
        return result;
    }
    result.inputBytes = input.text.size();
    // Taken by its bytes, a file that is not UTF-8 is worked on as GB18030 either way: the
    // walk that tells GB18030 from GBK (for the report) is left to the replace where its
    // own walk gives the answer, and made only where it does not.
    const Detection taken = encoding ? takeEncoding(input.text, input.head, encoding)
                                     : detectEncodingQuickly(input.text, input.head);
    // A byte-order mark is kept in front of the output and never searched.
    const std::string_view body = input.text.view().substr(taken.bomLength);
    auto settle = [&](std::optional<bool> fourByte = std::nullopt) {
        if (taken.fourByteUnknown && result.encoding == Encoding::Gbk) {
            if (!fourByte) {
                DoubleByteWalk walk(body, true);
                walk.walkToEnd(true);
                fourByte = walk.sawFourByte();
            }
            result.encoding = *fourByte ? Encoding::Gb18030 : Encoding::Gbk;
        }
    };
    if (!taken.refused && input.text.size() < reader.size()) {
        refuseNul(result, input.text.size());
        if (workText != nullptr) {
            *workText = Text();
        }
        return result;
    }
    const PairTable::Form* form = formFor(taken, encoding, pairs, result);
    if (form == nullptr) {
        settle();
        return result;
    }
    if (encoding && !fitsForcedEncoding(result, *encoding, body, 0)) {
        if (workText != nullptr) {
            *workText = Text();
        }
        return result;
    }
    const int count = pairs.count();
    StepResult replaced = form->plan->apply(body, checkpoint, [&](std::size_t pair) {
        if (beforePair) {
            beforePair(static_cast<int>(pair) + 1, count);
        }
    });
    if (replaced.status == ReplaceStatus::Stopped) {
        result.outcome = Outcome::Stopped;
        return result;
    }
    settle(replaced.fourByte);
    if (replaced.status != ReplaceStatus::Done) {
        noteUnfinished(result, replaced, workingEncoding(taken, encoding));
        text = Text(body);
        return result;
    }
    const std::string_view mark = input.text.view().substr(0, taken.bomLength);
    text = std::move(replaced.text);
    result.replacements = replaced.replacements;
    noteLeftGbk(result, *form, workingEncoding(taken, encoding), text);
    result.outputPath = outputPath();
    if (dryRun) {
        result.outcome = Outcome::DryRun;
        return result;
    }
    auto writer = std::make_unique<AtomicFileWriter>(result.outputPath);
    writer->append(mark);
    writer->append(text);
    if (writeBehind != nullptr && writer->error() == 0) {
        result.pendingWrite = writeBehind->commit(std::move(writer));
        return result;
    }
    // Here, or at once when it failed already (a full disk): its space is let go before
    // the next file.
    noteWrite(result, writer->commit());
    return result;
}

}  // namespace

namespace detail {
void tuneReplacePieces(std::uint64_t above, std::size_t size) {
    piecesAbove.store(above, std::memory_order_relaxed);
    pieceSize.store(size, std::memory_order_relaxed);
}
}  // namespace detail

}  // namespace vorlane
