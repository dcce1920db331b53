#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "batch/FileProblem.h"
#include "text/Detection.h"
#include "text/Encoding.h"
#include "text/FileRead.h"
#include "text/Text.h"

// Taking a file: every operation on files reads its inputs through takeFile, so that the
// same file meets the same checks in the same order, and the same words, everywhere.
// A file is read only if it is a regular file (opened without blocking); a NUL byte
// makes it no text, refused whole rather than cut; a UTF-16 or UTF-32 mark is refused;
// its encoding is the one its bytes show, or the one the user chose where the bytes do
// not contradict it; a UTF-8 byte-order mark is kept apart from the text.
namespace vorlane {

struct TakeOptions {
    // Empty: the encoding the bytes show. Given: the bytes must be characters of it.
    std::optional<Encoding> forced;
    // Merge, encryption and decryption take bytes: only the read and the NUL count (an
    // encrypted text is no text of any encoding).
    bool bytes = false;
    // Detection without the walk that tells GB18030 from GBK, for a caller whose own walk
    // answers that (Detection::fourByteUnknown).
    bool quick = false;
    // A file bigger than this is not read whole: its encoding is settled by a walk through
    // it in pieces and the caller goes on through the reader (TakenFile::next), or reads it
    // whole after all (TakenFile::readWhole).
    std::uint64_t piecesAbove = std::numeric_limits<std::uint64_t>::max();
    std::size_t pieceSize = std::size_t{16} << 20;
    // Looked at between pieces of that walk: false stops it (FileProblem::Kind::Stopped).
    std::function<bool()> checkpoint;

    // A text file, in the encoding its bytes show or in `forced`.
    static TakeOptions text(std::optional<Encoding> forced) {
        TakeOptions options;
        options.forced = forced;
        return options;
    }
    // Bytes, for merge, encryption and decryption.
    static TakeOptions asBytes() {
        TakeOptions options;
        options.bytes = true;
        return options;
    }
};

// How a text's lines end.
enum class LineEndKind { None, Lf, CrLf, Cr, Mixed };
LineEndKind lineEndKind(std::string_view text);

struct Taken;

class TakenFile {
  public:
    const std::string& path() const { return path_; }
    // The file's size when it was opened.
    std::uint64_t size() const { return reader_->size(); }
    Encoding encoding() const { return detection_.encoding; }
    const Detection& detection() const { return detection_; }
    std::size_t bomLength() const { return detection_.bomLength; }

    // Read whole: the text, its byte-order mark and the text after the mark.
    bool whole() const { return whole_; }
    const Text& text() const { return text_; }
    Text takeText() { return std::move(text_); }
    // The UTF-8 byte-order mark the file starts with, or nothing.
    std::string_view mark() const { return std::string_view("\xEF\xBB\xBF", detection_.bomLength); }
    std::string_view body() const { return text_.view().substr(detection_.bomLength); }
    // How the lines of the text end (read whole only).
    LineEndKind lineEnds() const { return lineEndKind(body()); }

    // A file not read whole, after all: the same checks and the same judgement of its
    // encoding as when it is taken whole.
    std::optional<FileProblem> readWhole();
    // A file not read whole, piece by piece from its first byte (PieceReader::next), the
    // mark left out of the first piece (mark() stands for it). False with `problem` set
    // when the read fails, a NUL turns up (found at the end: the caller must write nothing
    // before next() says the text is over) or a chosen encoding is contradicted.
    bool next(std::string_view& piece, std::size_t want, const PieceBreaks& breaks,
              std::optional<FileProblem>& problem);

  private:
    friend Taken takeFile(const std::string& path, const TakeOptions& options);
    std::optional<FileProblem> check(std::string_view text, std::size_t linesBefore) const;

    std::string path_;
    std::optional<Encoding> forced_;
    bool bytes_ = false;
    bool quick_ = false;
    std::unique_ptr<PieceReader> reader_;
    Detection detection_;
    bool whole_ = false;
    Text text_;
    // Going through in pieces.
    std::uint64_t taken_ = 0;
    std::size_t lines_ = 0;
    bool markGiven_ = false;
};

// Either the file or why it could not be taken.
struct Taken {
    std::unique_ptr<TakenFile> file;
    std::optional<FileProblem> problem;
    explicit operator bool() const { return file != nullptr; }
};

Taken takeFile(const std::string& path, const TakeOptions& options = {});

}  // namespace vorlane
