#pragma once

#include <cstdint>
#include <string>

#include "text/Encoding.h"

// What can go wrong with one file of a run, as data. Whoever takes, changes or writes a
// file says what happened with a FileProblem; describe() is the one place that words it,
// so the window and the command line say the same thing about the same file.
namespace vorlane {

// Where in a file a problem is: 1-based line and column (columns count characters) and
// the 0-based byte offset. A field that is not known is 0 (the byte: see hasByte).
struct FilePlace {
    std::size_t line = 0;
    std::size_t column = 0;
    std::uint64_t byte = 0;
};

struct FileProblem {
    enum class Kind {
        CannotRead,     // open or read failed: `error` (errno, kNotRegularFile)
        NulByte,        // a NUL at place.byte: no text, and no file to cut short
        NotText,        // UTF-16 or UTF-32 (`detail`): no encoding the program reads
        NotOfEncoding,  // bytes that are no character of the chosen `encoding` (place.line)
        BadBytes,       // conversion: the bytes `detail` (hex) at `place` are no character
        NotInTarget,    // conversion: `character` at `place` has no form in `encoding`
        RoundTrip,      // conversion: the result does not read back as the same text
        TooLarge,       // pair `pair` made the result pass `bound` bytes
        NotHeld,        // pair `pair`'s replacement holds `character`, which `encoding` lacks
        PatternFailed,  // pair `pair`, a pattern, could not be applied: `detail` says why
        ListCannotRun,  // the pair list itself cannot run: `detail` says why
        WouldReplace,   // the output (`detail`) is a listed input that is not read yet
        CannotWrite,    // the output `path` could not be written: `error`
        Stopped,        // stopped from outside before the file was done
        OutOfMemory,    // the file could not be held in memory
        NotScrambled,   // decryption of a file that was never encrypted
    };
    Kind kind = Kind::CannotRead;
    std::string path;  // the file the problem is about: the input, or the output
    FilePlace place;
    std::string detail;
    int error = 0;
    int pair = -1;  // 0-based
    char32_t character = 0;
    Encoding encoding = Encoding::Gbk;
    std::uint64_t bound = 0;

    // The file itself could not be taken: unreadable, a NUL, no text, not of the chosen
    // encoding (takeFile's refusals).
    bool notTaken() const {
        return kind == Kind::CannotRead || kind == Kind::NulByte || kind == Kind::NotText ||
               kind == Kind::NotOfEncoding;
    }

    static FileProblem cannotRead(std::string path, int error);
    static FileProblem cannotWrite(std::string path, int error);
    static FileProblem of(Kind kind, std::string path, std::string detail = {});
};

// What the run did instead, said after the reason.
enum class Consequence {
    None,
    NoOutput,  // "，没有写出结果"
    NoSplit,   // "，没有分割"
};

// The problem in words (Chinese), without the path: "无法读取（文件或文件夹不存在）",
// "第 3 个字节是 NUL，这不是文本文件", … A problem about the output (CannotWrite) has no
// consequence to add: its result was made and could not be put in place.
std::string describe(const FileProblem& problem, Consequence consequence = Consequence::None);

// A problem as a line of a list: the path it is about and its words. Standard error and
// the window's lists show "PATH：REASON".
struct ProblemLine {
    std::string path;
    std::string reason;
};
ProblemLine problemLine(const FileProblem& problem, Consequence consequence);

// A short Chinese description of a file error (errno, or kNotRegularFile), for messages.
std::string describeFileError(int error);
// The one wording of a file that could not be read, or written, wherever it is said:
// "无法读取（…）" and "无法写入（…）", after the path.
std::string cannotRead(int error);
std::string cannotWrite(int error);

}  // namespace vorlane
