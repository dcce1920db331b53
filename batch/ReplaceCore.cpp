/*
 * Runs one file of a batch replace from reading to writing. The PairTable constructor compiles
 * each pattern pair once and keeps the first problem. PairTable::in then builds, once per
 * encoding, the pairs converted into that encoding together with the ReplacePlan that applies
 * them. replaceFile wraps replaceFileOnce so that a bad_alloc becomes an OutOfMemory result.
 * replaceFileOnce takes the file and passes a file not held whole to replaceInPieces when the plan
 * allows breaks; otherwise it reads the whole file, applies the plan to the body, settles GBK
 * versus GB18030 for the report, and writes through AtomicFileWriter or hands the writer to
 * WriteBehind. Piece thresholds live in two atomics that detail::tuneReplacePieces sets.
 */
#include "ReplaceCore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "batch/TakeFile.h"
#include "batch/WriteBehind.h"
#include "text/AtomicWrite.h"
#include "text/ByteSearch.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {}  // namespace

// patterns_ is sized to pairs_ so that each pair index has a slot; the slots of literal pairs stay
// null. The loop ends at the first problem, so problem_ names only the earliest bad pair.
PairTable::PairTable(std::vector<Pair> pairs, std::optional<Encoding> written, MatchMode mode)
    : pairs_(std::move(pairs)), written_(written), mode_(mode), patterns_(pairs_.size()) {
    for (std::size_t k = 0; k < pairs_.size() && !problem_; ++k) {
        const Pair& pair = pairs_[k];
        if (!pair.pattern) {
            continue;
        }
        // The label is 1-based: k = 2 gives the third pair.
        const std::string number = "第 " + std::to_string(k + 1) + " 对";
        // A one-pass list takes no patterns at all, so the first pattern pair found becomes the
        // problem.
        if (mode_ == MatchMode::OnePass) {
            problem_ = Problem{static_cast<int>(k),
                               number + "是正则表达式，一遍替换（最长匹配）只能用普通的查找内容"};
            break;
        }
        // Patterns are compiled as UTF-8, whatever the file they run over.
        auto utf8 = [&](const Text& side) {
            // With written_ empty the bytes are passed through untouched and compiled as UTF-8.
            // Otherwise they are converted, which fails when a character has no UTF-8 form.
            return written_ ? convertText(side, *written_, Encoding::Utf8)
                            : EncodeResult{side.bytes()};
        };
        const EncodeResult find = utf8(pair.find);
        const EncodeResult replacement = utf8(pair.replacement);
        if (!find.ok || !replacement.ok) {
            problem_ = Problem{static_cast<int>(k), number + "含有 UTF-8 中没有的字符"};
            break;
        }
        // compile yields either a Pattern::Problem or the compiled pattern, so exactly one of the
        // two branches below applies.
        auto compiled = Pattern::compile(find.bytes, replacement.bytes);
        if (auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
            // bad->character is 0-based and is shown from 1.
            problem_ = Problem{static_cast<int>(k),
                               number + "的" + (bad->inReplacement ? "替换内容" : "正则表达式") +
                                   "有误（第 " + std::to_string(bad->character + 1) +
                                   " 个字符）：" + bad->message};
            break;
        }
        // Stored at the pair's own index so that in() can take it by k.
        patterns_[k] = std::get<std::shared_ptr<const Pattern>>(std::move(compiled));
    }
}

PairTable::~PairTable() = default;

// Maps each problem kind to an outcome. Only CannotRead clears readOk and keeps the read error,
// and only CannotWrite keeps writeError.
void FileReplaceResult::fail(FileProblem why) {
    using Kind = FileProblem::Kind;
    failedPair = why.pair;
    switch (why.kind) {
        case Kind::CannotRead:
            outcome = Outcome::Unreadable;
            readOk = false;
            readError = why.error;
            break;
        case Kind::NulByte:
        case Kind::NotText:
        case Kind::NotOfEncoding:
        case Kind::BadBytes:
        case Kind::NotInTarget:
        case Kind::RoundTrip:
        case Kind::NotScrambled:
            outcome = Outcome::Refused;
            break;
        case Kind::TooLarge:
            outcome = Outcome::TooLarge;
            break;
        case Kind::NotHeld:
            outcome = Outcome::NotHeld;
            break;
        case Kind::PatternFailed:
        case Kind::ListCannotRun:
            outcome = Outcome::Failed;
            break;
        case Kind::WouldReplace:
            outcome = Outcome::Skipped;
            break;
        case Kind::CannotWrite:
            outcome = Outcome::WriteFailed;
            writeError = why.error;
            break;
        case Kind::Stopped:
            outcome = Outcome::Stopped;
            break;
        case Kind::OutOfMemory:
            outcome = Outcome::OutOfMemory;
            break;
    }
    // Moved last, because the fields of why are read above.
    problem = std::move(why);
}

// The encoding's enum value picks one of three slots in made_ and forms_. call_once builds each
// form exactly once even when threads ask at the same moment; every later call returns the same
// Form.
const PairTable::Form& PairTable::in(Encoding encoding) const {
    const auto slot = static_cast<std::size_t>(encoding);
    std::call_once(made_[slot], [&] {
        Form& form = forms_[slot];
        std::vector<PairBytes> converted;
        converted.reserve(pairs_.size());
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            const auto& [find, replacement, isPattern] = pairs_[k];
            // A pattern pair carries only its compiled pattern. Its output cannot be checked ahead
            // of time, so a GB18030 form is marked as possibly leaving GBK.
            if (isPattern) {
                form.mayLeaveGbk = true;
                converted.push_back({{}, {}, patterns_[k]});
                continue;
            }
            // No conversion is needed, so the bytes are used as they are. For GB18030 a
            // replacement with no GBK form sets mayLeaveGbk.
            if (!written_ || *written_ == encoding) {
                form.mayLeaveGbk = form.mayLeaveGbk ||
                                   (encoding == Encoding::Gb18030 &&
                                    !convertText(replacement, Encoding::Gb18030, Encoding::Gbk).ok);
                converted.push_back({find.bytes(), replacement.bytes(), nullptr});
                continue;
            }
            // Both sides are converted from the list's encoding into the file's.
            const EncodeResult findBytes = convertText(find, *written_, encoding);
            const EncodeResult replacementBytes = convertText(replacement, *written_, encoding);
            // An empty find is never counted as unheld. Every unheld find adds to the count, but
            // only the first is recorded: if pairs 2 and 5 (0-based 1 and 4) fail, unheldFinds is
            // 2 and firstUnheldFind is 1.
            if (!findBytes.ok && !find.empty()) {
                if (form.unheldFinds++ == 0) {
                    form.firstUnheldFind = static_cast<int>(k);
                    form.unheldCharacter = findBytes.badCharacter;
                }
            }
            // The converted replacement is checked against GBK only when it converted at all.
            if (encoding == Encoding::Gb18030 && replacementBytes.ok &&
                !convertText(replacementBytes.bytes, Encoding::Gb18030, Encoding::Gbk).ok) {
                form.mayLeaveGbk = true;
            }
            // In one-pass mode the bad character travels with the pair so the plan can report it
            // when the find occurs. It stays 0 when the replacement converted or when the find
            // itself did not.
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
            // In-turn mode: the first pair whose find converts but whose replacement does not
            // fails every file of this encoding. A pair whose find cannot convert never fires, so
            // its replacement is not judged.
            if (findBytes.ok && !replacementBytes.ok && form.notHeld < 0) {
                form.notHeld = static_cast<int>(k);
                form.notHeldCharacter = replacementBytes.badCharacter;
            }
            // A find the encoding cannot hold never occurs: an empty find does nothing.
            converted.push_back(
                {findBytes.ok ? findBytes.bytes : std::string(), replacementBytes.bytes, nullptr});
        }
        // The plan receives the converted pairs in list order, one entry per pair.
        form.plan = std::make_unique<ReplacePlan>(encoding, std::move(converted), mode_);
    });
    return forms_[slot];
}

namespace {
// Declared ahead because replaceFile, defined before it, calls it.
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
        // The caller's text is emptied so it does not keep a half-built result.
        if (workText != nullptr) {
            *workText = Text();
        }
        // A fresh result: nothing gathered before the bad_alloc is reported.
        FileReplaceResult result;
        result.fail(FileProblem::of(FileProblem::Kind::OutOfMemory, inputPath));
        return result;
    }
}

namespace {

// Defaults from shifts: 64 << 20 is 64 MiB and 16 << 20 is 16 MiB. They are atomics so
// tuneReplacePieces may change them while files run.
std::atomic<std::uint64_t> piecesAbove{std::uint64_t{64} << 20};
std::atomic<std::size_t> pieceSize{std::size_t{16} << 20};

// The encoding a file is worked in: a file found to be GBK is worked on as GB18030, of
// which GBK is the two-byte part, so that a replacement GBK lacks does not fail it. One
// the user chose is kept.
Encoding workingEncoding(const Detection& taken, std::optional<Encoding> forced) {
    // Detected GBK with nothing forced becomes GB18030; a forced GBK stays GBK, and every other
    // encoding is used as detected.
    return !forced && taken.encoding == Encoding::Gbk ? Encoding::Gb18030 : taken.encoding;
}

FileProblem notHeld(const std::string& path, int pair, char32_t character, Encoding encoding) {
    FileProblem problem = FileProblem::of(FileProblem::Kind::NotHeld, path);
    problem.pair = pair;
    problem.character = character;
    problem.encoding = encoding;
    return problem;
}

// The pairs as a file taken this way receives them, or null (with the outcome set) when
// the file goes no further.
const PairTable::Form* formFor(const std::string& path, const Detection& taken,
                               std::optional<Encoding> forced, const PairTable& pairs,
                               FileReplaceResult& result) {
    // The report keeps the detected encoding, not the working one.
    result.encoding = taken.encoding;
    const Encoding working = workingEncoding(taken, forced);
    const PairTable::Form& form = pairs.in(working);
    // A replacement the working encoding cannot hold stops the file here, before any replacing.
    if (form.notHeld >= 0) {
        result.fail(notHeld(path, form.notHeld, form.notHeldCharacter, working));
        return nullptr;
    }
    // Unheld finds only add a notice, and the file goes on. One message names a single pair;
    // another counts several and names the first.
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
    // working differs from result.encoding only when GBK was promoted to GB18030. The costly
    // conversion of the whole text runs last and only until writtenAs is set once.
    if (working != result.encoding && form.mayLeaveGbk && !result.writtenAs &&
        !convertText(text, Encoding::Gb18030, Encoding::Gbk).ok) {
        result.writtenAs = Encoding::Gb18030;
    }
}

// A list that passed the growth bound or could not be applied: no output.
void noteUnfinished(FileReplaceResult& result, const StepResult& replaced, Encoding encoding,
                    const std::string& path) {
    const int pair = static_cast<int>(replaced.failedPair);
    // TooLarge carries the bound reckoned from the input size. A nonzero notHeld means a one-pass
    // replacement met an occurrence of its find. Any other failure is a pattern's, with the plan's
    // message.
    if (replaced.status == ReplaceStatus::TooLarge) {
        FileProblem problem = FileProblem::of(FileProblem::Kind::TooLarge, path);
        problem.pair = pair;
        problem.bound = progressiveGrowthBound(result.inputBytes);
        result.fail(std::move(problem));
    } else if (replaced.notHeld != 0) {
        result.fail(notHeld(path, pair, replaced.notHeld, encoding));
    } else {
        FileProblem problem =
            FileProblem::of(FileProblem::Kind::PatternFailed, path, replaced.problem);
        problem.pair = pair;
        result.fail(std::move(problem));
    }
}

// Only a failed write changes the result; a successful one leaves the outcome as it was.
void noteWrite(FileReplaceResult& result, const WriteResult& written) {
    if (!written.ok) {
        result.fail(FileProblem::cannotWrite(result.outputPath, written.error));
    }
}

// A big file whose pairs change each piece on its own (ReplacePlan::pieceBreaks) goes
// through a piece at a time, so memory stays near a few pieces whatever its size. Empty
// when the list does not allow it: the caller reads the file whole.
std::optional<FileReplaceResult> replaceInPieces(
    TakenFile& file, const std::function<std::string()>& outputPath, const PairTable& pairs,
    const ReplaceCheckpoint& checkpoint,
    const std::function<void(int counter, int count)>& beforePair, std::optional<Encoding> encoding,
    bool dryRun) {
    using Outcome = FileReplaceResult::Outcome;
    // The piece size is read once, so a file uses one size throughout.
    const std::size_t want = pieceSize.load(std::memory_order_relaxed);
    FileReplaceResult result;
    const Detection& taken = file.detection();
    const PairTable::Form* form = formFor(file.path(), taken, encoding, pairs, result);
    if (form == nullptr) {
        return result;
    }
    const PieceBreaks& breaks = form->plan->pieceBreaks();
    // If the plan allows a break nowhere, no piece can stand alone: empty tells the caller to read
    // the file whole.
    if (std::none_of(breaks.begin(), breaks.end(), [](bool b) { return b; })) {
        return std::nullopt;
    }
    // The output path is asked for only once the file is known to go through in pieces.
    result.outputPath = outputPath();
    std::optional<AtomicFileWriter> writer;
    if (!dryRun) {
        writer.emplace(result.outputPath);
        // A byte-order mark is kept in front of the output and never searched.
        writer->append(file.mark());
    }
    const int count = pairs.count();
    bool first = true;
    for (;;) {
        // The checkpoint is asked before each piece, so a stop takes effect between pieces as well
        // as within one.
        if (checkpoint && !checkpoint()) {
            result.fail(FileProblem::of(FileProblem::Kind::Stopped, file.path()));
            return result;
        }
        std::string_view piece;
        std::optional<FileProblem> problem;
        // next fills piece. When it returns false, problem is set.
        if (!file.next(piece, want, breaks, problem)) {
            // What was written of it so far goes with the writer.
            result.inputBytes = 0;
            result.replacements = 0;
            result.fail(std::move(*problem));
            return result;
        }
        // An empty piece means the input is used up.
        if (piece.empty()) {
            break;
        }
        // The mark's length is counted once, with the first piece.
        result.inputBytes += piece.size() + (first ? file.bomLength() : 0);
        // beforePair runs only during the first piece, so progress is reported once per pair
        // rather than once per piece.
        StepResult replaced = form->plan->apply(piece, checkpoint, [&](std::size_t pair) {
            if (first && beforePair) {
                beforePair(static_cast<int>(pair) + 1, count);
            }
        });
        first = false;
        if (replaced.status == ReplaceStatus::Stopped) {
            result.fail(FileProblem::of(FileProblem::Kind::Stopped, file.path()));
            return result;
        }
        if (replaced.status != ReplaceStatus::Done) {  // the list rules these out
            noteUnfinished(result, replaced, workingEncoding(taken, encoding), file.path());
            return result;
        }
        result.replacements += replaced.replacements;
        noteLeftGbk(result, *form, workingEncoding(taken, encoding), replaced.text);
        // A failed append ends the loop. The commit that follows gives the writer's result, which
        // noteWrite turns into WriteFailed when it is not ok.
        if (writer && !writer->append(replaced.text)) {
            break;
        }
    }
    // With no writer this was a dry run.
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
    FileReplaceResult result;
    Text localText;
    // Work goes into the caller's text when one is given, else into a local one. It is emptied
    // first so it never holds an earlier file.
    Text& text = workText != nullptr ? *workText : localText;
    text = Text();
    // Taken by its bytes, a file that is not UTF-8 is worked on as GB18030 either way: the
    // walk that tells GB18030 from GBK (for the report) is left to the replace where its
    // own walk gives the answer, and made only where it does not.
    TakeOptions options = TakeOptions::text(encoding);
    // quick, the piece thresholds and the checkpoint are handed to takeFile; the threshold values
    // are read once per file.
    options.quick = true;
    options.piecesAbove = piecesAbove.load(std::memory_order_relaxed);
    options.pieceSize = pieceSize.load(std::memory_order_relaxed);
    options.checkpoint = checkpoint;
    Taken taken = takeFile(inputPath, options);
    if (!taken) {
        // Nothing to replace: no output, and an earlier result stays as it is.
        result.fail(std::move(*taken.problem));
        return result;
    }
    TakenFile& file = *taken.file;
    // A file not held whole tries pieces first. If pieces are refused it is read whole, and a read
    // failure ends the file.
    if (!file.whole()) {
        if (std::optional<FileReplaceResult> done = replaceInPieces(
                file, outputPath, pairs, checkpoint, beforePair, encoding, dryRun)) {
            return *done;
        }
        if (std::optional<FileProblem> problem = file.readWhole()) {
            result.fail(std::move(*problem));
            return result;
        }
    }
    const Detection& detected = file.detection();
    // inputBytes counts the size of file.text(), while only body() is searched.
    result.inputBytes = file.text().size();
    // A byte-order mark is kept in front of the output and never searched.
    const std::string_view body = file.body();
    // Runs only when detection left the four-byte question open and reported GBK. It uses the
    // plan's own answer when given, else walks the body itself: a four-byte sequence means
    // GB18030, none means GBK.
    auto settle = [&](std::optional<bool> fourByte = std::nullopt) {
        if (detected.fourByteUnknown && result.encoding == Encoding::Gbk) {
            if (!fourByte) {
                DoubleByteWalk walk(body, true);
                walk.walkToEnd(true);
                fourByte = walk.sawFourByte();
            }
            result.encoding = *fourByte ? Encoding::Gb18030 : Encoding::Gbk;
        }
    };
    const PairTable::Form* form = formFor(inputPath, detected, encoding, pairs, result);
    if (form == nullptr) {
        settle();
        return result;
    }
    const int count = pairs.count();
    // On this path beforePair runs for every pair the plan announces.
    StepResult replaced = form->plan->apply(body, checkpoint, [&](std::size_t pair) {
        if (beforePair) {
            beforePair(static_cast<int>(pair) + 1, count);
        }
    });
    // A stop returns before settle, so the encoding is left as detected.
    if (replaced.status == ReplaceStatus::Stopped) {
        result.fail(FileProblem::of(FileProblem::Kind::Stopped, inputPath));
        return result;
    }
    settle(replaced.fourByte);
    // The plan did not finish: no output, and the text is set back to the unchanged body.
    if (replaced.status != ReplaceStatus::Done) {
        noteUnfinished(result, replaced, workingEncoding(detected, encoding), inputPath);
        text = Text(body);
        return result;
    }
    text = std::move(replaced.text);
    result.replacements = replaced.replacements;
    noteLeftGbk(result, *form, workingEncoding(detected, encoding), text);
    // The output path is asked for only now that the result is ready.
    result.outputPath = outputPath();
    if (dryRun) {
        result.outcome = Outcome::DryRun;
        return result;
    }
    // Held through a unique_ptr so that it can be handed whole to writeBehind.
    auto writer = std::make_unique<AtomicFileWriter>(result.outputPath);
    writer->append(file.mark());
    writer->append(text);
    // Handed off only while the writer has no error so far. Otherwise it is committed here, so the
    // failure is reported at once and its space is let go before the next file.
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
// Relaxed stores: each value is read on its own at the start of a file, and no other data is
// ordered by them.
void tuneReplacePieces(std::uint64_t above, std::size_t size) {
    piecesAbove.store(above, std::memory_order_relaxed);
    pieceSize.store(size, std::memory_order_relaxed);
}
}  // namespace detail

}  // namespace vorlane
