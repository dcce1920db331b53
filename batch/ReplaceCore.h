#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/FileProblem.h"
#include "batch/PairsFile.h"
#include "batch/WriteBehind.h"
#include "text/AtomicWrite.h"
#include "text/Encoding.h"
#include "text/ProgressiveReplace.h"
#include "text/ReplacePlan.h"
#include "text/Text.h"

// One file of the batch replace, without any window: read it, take it in its encoding,
// apply the pairs in list order with the progressive replace, write the result through
// the atomic write. The window's worker and the command-line companion both run files
// through this.
namespace vorlane {

// A list of find/replacement pairs and its forms in each encoding: the pairs converted
// into that encoding and the plan that applies them (text/ReplacePlan.h), each made once,
// when a file of that encoding first asks. Safe to share between threads.
class PairTable {
  public:
    // `written`: the encoding the pairs are in; empty for exact bytes, used as they are in
    // every encoding (a pattern's bytes are then taken as UTF-8). Patterns are compiled
    // here, once: see problem().
    PairTable(std::vector<Pair> pairs, std::optional<Encoding> written,
              MatchMode mode = MatchMode::InTurn);
    ~PairTable();
    PairTable(const PairTable&) = delete;
    PairTable& operator=(const PairTable&) = delete;

    const std::vector<Pair>& pairs() const { return pairs_; }
    std::optional<Encoding> written() const { return written_; }
    MatchMode mode() const { return mode_; }
    int count() const { return static_cast<int>(pairs_.size()); }

    // Why the list cannot run at all, before any file is read: a pattern that does not
    // compile, or a pattern in a one-pass list. Empty when it can.
    struct Problem {
        int pair = -1;        // 0-based
        std::string message;  // names the pair (Chinese)
    };
    const std::optional<Problem>& problem() const { return problem_; }

    // The pairs as a file of `encoding` takes them. A find the encoding cannot hold
    // cannot occur: that pair is skipped there, and `unheldFinds` says so. A replacement
    // it cannot hold fails the file: `notHeld` names the first such pair and the
    // character. In a one-pass list it fails only a file where its find occurs (the plan
    // says so when it meets one).
    struct Form {
        std::unique_ptr<ReplacePlan> plan;
        int notHeld = -1;
        char32_t notHeldCharacter = 0;
        int unheldFinds = 0;       // pairs whose find the encoding cannot hold
        int firstUnheldFind = -1;  // the first of them, 0-based
        char32_t unheldCharacter = 0;
        // GB18030 only: a replacement may bring a character GBK lacks (or a pattern's
        // may), so a GBK text may come out needing GB18030.
        bool mayLeaveGbk = false;
    };
    const Form& in(Encoding encoding) const;

  private:
    std::vector<Pair> pairs_;
    std::optional<Encoding> written_;
    MatchMode mode_;
    std::optional<Problem> problem_;
    std::vector<std::shared_ptr<const Pattern>> patterns_;  // per pair; null for literals
    mutable std::array<std::once_flag, 3> made_;
    mutable std::array<Form, 3> forms_;
};

struct FileReplaceResult {
    enum class Outcome {
        Written,      // the output holds the result
        Stopped,      // stopped from outside; no output written
        TooLarge,     // a pair made the text pass the growth bound; no output written
        WriteFailed,  // the result could not be written; any older output is untouched
        Refused,      // not a text of any encoding we read (UTF-16, UTF-32); no output
        NotHeld,      // a replacement has no form in the file's encoding; no output
        Failed,       // a pattern could not be applied (its match limit); no output
        Unchanged,    // a conversion that would give the same bytes: nothing written
        Unreadable,   // the input is missing or could not be read: no output, an older one stays
        Skipped,      // not run: its output would replace a listed input not read yet
        OutOfMemory,  // the file could not be held in memory; no output
        DryRun,       // everything done but the writing: no output, by request
    };
    Outcome outcome = Outcome::Written;
    bool readOk = true;  // false: the input could not be read (Unreadable, or a refused conversion)
    int readError = 0;
    int writeError = 0;
    int failedPair = -1;  // 0-based index of the pair that passed the bound or is not held
    // The occurrences the pairs replaced, every pass of every pair summed (Written, DryRun).
    std::uint64_t replacements = 0;
    std::uint64_t inputBytes = 0;  // the bytes of the input taken (up to a NUL)
    // With a WriteBehind: the output's commit, still going on (outcome Written until it
    // says otherwise).
    std::shared_future<WriteResult> pendingWrite;
    Encoding encoding = Encoding::Gbk;  // how the file was taken
    // A file found to be GBK is worked on as GB18030, of which GBK is the two-byte part:
    // set when the result holds characters GBK lacks and so is GB18030.
    std::optional<Encoding> writtenAs;
    // Worth saying about a file that went through (Chinese): pairs that could not occur
    // in it because its encoding lacks a character of their find.
    std::vector<std::string> notices;
    // Decrypted under another pass phrase than the file was encrypted with.
    bool passMismatch = false;
    std::string target;  // a conversion's target ("utf-8-bom", …); empty for the replace
    // What went wrong, for every outcome but Written, DryRun and Unchanged.
    std::optional<FileProblem> problem;
    std::string outputPath;

    // The file did not go through: the outcome that `problem` means, and the problem.
    void fail(FileProblem why);
};

// Runs one file. `outputPath` is asked for when the result is ready (the window reads
// the path again at that point); `beforePair(counter, count)` runs before each pair's
// work (counter from 1; once for a run of pairs applied in one pass). `workText` receives the text
// as it is replaced (without a UTF-8 byte-order mark), so the caller can keep the last file's
// result; it may be null. The file is taken in `encoding`, or in the one its bytes show when that
// is empty; the output keeps the input's encoding and byte-order mark. `dryRun`: all but the
// writing (`outputPath` is still asked, for reports), outcome DryRun where Written would be.
// `writeBehind`: a whole-file output is written here and committed there, in the
// background (`pendingWrite`); a file worked through in pieces is committed here.
FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairTable& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText, std::optional<Encoding> encoding = std::nullopt,
                              bool dryRun = false, WriteBehind* writeBehind = nullptr);

namespace detail {
// A file bigger than `above` bytes whose pairs allow it (ReplacePlan::pieceBreaks) is
// read, replaced and written in pieces of about `size` bytes; then
// `workText` stays empty and `beforePair` runs during the first piece only. Tests make
// both small; the defaults (64 MiB, 16 MiB) are what runs.
void tuneReplacePieces(std::uint64_t above, std::size_t size);
}  // namespace detail

}  // namespace vorlane
