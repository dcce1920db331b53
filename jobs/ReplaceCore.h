#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/Encoding.h"
#include "text/ProgressiveReplace.h"
#include "text/Text.h"

// One file of the batch replace, without any window: read it, take it in its encoding,
// apply the pairs in list order with the progressive replace, write the result through
// the atomic write. The window's worker and the command-line companion both run files
// through this.
namespace vorlane {

// A find/replacement pair in the bytes of the encoding of the file it is applied to.
struct EncodedPair {
    enum class Fit {
        Held,                // both texts have their form here
        FindNotHeld,         // the find cannot occur in such a file: the pair is skipped
        ReplacementNotHeld,  // the file cannot hold the result: it fails
    };
    Text find;
    Text replacement;
    Fit fit = Fit::Held;
    char32_t character = 0;  // the first character that has no form, when not Held
};

// The pair written in `from` as it is in `to`; with no `from` the bytes are exact and
// used as they are in every encoding.
EncodedPair encodePair(const Text& find, const Text& replacement, std::optional<Encoding> from,
                       Encoding to);

// Where the pairs come from. The window reads its lists live: the count when a file
// starts, each pair when it is applied, in the encoding of the file.
struct PairSource {
    std::function<int()> count;
    std::function<EncodedPair(int index, Encoding encoding)> pairAt;
};

// A fixed list of pairs and their forms in each encoding, each form made once, when a
// file of that encoding first asks. Safe to share between threads.
class PairTable {
  public:
    PairTable(std::vector<std::pair<Text, Text>> pairs, std::optional<Encoding> written);
    PairTable(const PairTable&) = delete;
    PairTable& operator=(const PairTable&) = delete;

    int count() const { return static_cast<int>(pairs_.size()); }
    const EncodedPair& at(int index, Encoding encoding) const;
    // Reads this table; it must outlive the source.
    PairSource source() const;

  private:
    std::vector<std::pair<Text, Text>> pairs_;
    std::optional<Encoding> written_;
    mutable std::array<std::once_flag, 3> made_;
    mutable std::array<std::vector<EncodedPair>, 3> forms_;
};

struct FileReplaceResult {
    enum class Outcome {
        Written,      // the output holds the result
        Stopped,      // stopped from outside; no output written
        TooLarge,     // a pair made the text pass the growth bound; no output written
        WriteFailed,  // the result could not be written; any older output is untouched
        Refused,      // not a text of any encoding we read (UTF-16, UTF-32); no output
        NotHeld,      // a replacement has no form in the file's encoding; no output
    };
    Outcome outcome = Outcome::Written;
    bool readOk = true;  // false: the input was processed as the empty text
    int readError = 0;
    int writeError = 0;
    int failedPair = -1;  // 0-based index of the pair that passed the bound or is not held
    Encoding encoding = Encoding::Gbk;  // how the file was taken
    std::string problem;                // why, for Refused and NotHeld (Chinese, for messages)
    std::string outputPath;
};

// Runs one file. `outputPath` is asked for when the result is ready (the window reads
// the path again at that point); `beforePair(counter, count)` runs before each pair
// (counter from 1). `workText` receives the text as it is replaced (without a UTF-8
// byte-order mark), so the caller can keep the last file's result; it may be null.
// The file is taken in `encoding`, or in the one its bytes show when that is empty; the
// output keeps the input's encoding and byte-order mark.
FileReplaceResult replaceFile(const std::string& inputPath,
                              const std::function<std::string()>& outputPath,
                              const PairSource& pairs, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(int counter, int count)>& beforePair,
                              Text* workText, std::optional<Encoding> encoding = std::nullopt);

}  // namespace vorlane
