#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/Encoding.h"
#include "text/Text.h"

// The pairs file, read by the command-line batch replace and by the window's 替换对
// menu, written by the window: one pair a line, find TAB replacement, LF or CR LF line
// ends, escapes \t \n \r \\, blank lines skipped. Its encoding is found like any
// input's (UTF-8 with or without a byte-order mark, else GB18030 or GBK). Backslashes are
// looked at character by character, so a GBK trail byte that happens to be 0x5C is never
// taken for an escape.
namespace vorlane {

struct Pair {
    Text find;
    Text replacement;
    bool pattern = false;  // a regular expression and its replacement (text/Pattern.h)
    bool operator==(const Pair&) const = default;
};

struct PairsFileResult {
    std::vector<Pair> pairs;  // in the bytes of `encoding`
    Encoding encoding = Encoding::Gbk;
    bool ok = true;
    int errorLine = 0;  // 1-based
    std::string error;  // what is wrong with that line (UTF-8)
};

// `rawStart`: the file's first bytes before any cut at a NUL (ReadResult::head).
// `encoding`: taken instead of the one the bytes show (a UTF-8 mark is still skipped).
PairsFileResult parsePairsFile(std::string_view bytes, std::string_view rawStart = {},
                               std::optional<Encoding> encoding = std::nullopt);

// A dictionary in the text form character tables are shared in: UTF-8 (a byte-order mark
// is skipped), one entry a line, key TAB candidate, more candidates after spaces; the
// first candidate is the replacement. Blank lines are skipped; any other line without a
// key and a candidate, or not UTF-8, is named and nothing is taken. No escapes.
PairsFileResult parseDictionary(std::string_view bytes);

// The file for `pairs` in UTF-8: a byte-order mark, then one pair a line ending in LF, TAB,
// LF, CR and backslash escaped wherever they stand as characters of their own; a pattern
// gets a third field, regex, and keeps its backslashes as they are. Reading it back gives
// the same pairs, provided every side is non-empty, strictly valid UTF-8 (bytes
// of no character would make the file another encoding's) and holds no NUL.
std::string writePairsFile(const std::vector<Pair>& pairs);

// Where a batch replace's pairs come from, in the order given.
struct PairSource {
    enum class Kind { PairsFile, Dictionary, Literal, Pattern } kind = Kind::PairsFile;
    std::string first;   // the file, or the find / pattern
    std::string second;  // the replacement
    // Literal and Pattern: the encoding `first` and `second` are in; empty: exact bytes,
    // used as they are in every input.
    std::optional<Encoding> encoding;
};

// The pairs of every source, in order, in one encoding: the sources' own when they share
// one, else GB18030, which holds every character of the others.
struct GatheredPairs {
    std::vector<Pair> pairs;
    std::optional<Encoding> written;  // empty: exact bytes
};

// Why no pairs were gathered (UTF-8). `usage`: the sources given do not go together; else
// a file could not be read or holds a bad line, and the message begins with its path
// ("PATH: reason", "PATH:LINE: reason").
struct PairsProblem {
    std::string message;
    bool usage = false;
};

// Reads the files among `sources` and brings every pair into one encoding. Texts given as
// exact bytes do not mix with pairs of an encoding (a usage problem). Prints nothing.
std::variant<GatheredPairs, PairsProblem> gatherPairs(const std::vector<PairSource>& sources);

}  // namespace vorlane
