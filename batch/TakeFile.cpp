/*
 * Reads an input file through its checks and settles its encoding. takeFile opens a PieceReader
 * and takes one of two paths. In bytes mode, or when the size is at most piecesAbove, it reads the
 * file whole, detects the encoding, and refuses NUL bytes and contradicted forced encodings.
 * Otherwise it sniffs the encoding from leading pieces and returns a TakenFile whose caller pulls
 * the text through next() or readWhole(). Both paths share check(), which names the first line
 * where a forced encoding fails. The counters taken_, lines_ and markGiven_ carry the piece walk
 * across calls to next().
 */
#include "TakeFile.h"

#include <algorithm>
#include <cstring>

#include "text/CharacterWalk.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

using namespace std::string_view_literals;

// Where the encoding walk may look at a text piece by piece (EncodingSniffer).
const PieceBreaks& sniffBreaks() {
    // Built once, on first use. For each ASCII byte from 1 to 0x7F it records whether that byte
    // always ends a GB18030 character, so a piece may be cut right after it. Byte 0 and every byte
    // from 0x80 up stay false.
    static const PieceBreaks breaks = [] {
        PieceBreaks bytes{};
        for (int byte = 1; byte < 0x80; ++byte) {
            bytes[byte] = endsEveryCharacter(Encoding::Gb18030, byte);
        }
        return bytes;
    }();
    return breaks;
}

FileProblem notText(const std::string& path, const Detection& detection) {
    return FileProblem::of(FileProblem::Kind::NotText, path, std::string(detection.refusedAs));
}

// Callers pass the length the reader delivered. When the text comes back shorter than the file,
// that length is where the read stopped at a NUL.
FileProblem nulAt(const std::string& path, std::uint64_t byte) {
    FileProblem problem = FileProblem::of(FileProblem::Kind::NulByte, path);
    problem.place.byte = byte;
    return problem;
}

}  // namespace

LineEndKind lineEndKind(std::string_view text) {
    // With no CR at all, the kind depends only on whether any LF exists.
    const std::size_t lf = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (text.find('\r') == std::string_view::npos) {
        return lf == 0 ? LineEndKind::None : LineEndKind::Lf;
    }
    std::size_t crlf = 0;
    std::size_t cr = 0;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos;
         at = text.find('\r', at + 1)) {
        // Each CR is counted either as the start of a CR LF or as a lone CR. A CR that is the last
        // byte counts as lone.
        ++(at + 1 < text.size() && text[at + 1] == '\n' ? crlf : cr);
    }
    // CrLf needs every LF to belong to a CR LF and no lone CR: "a\r\nb\r\n" gives crlf 2, lf 2, cr
    // 0. Cr needs no LF at all. "a\r\nb\n" gives crlf 1, lf 2, and so falls to Mixed.
    if (cr == 0 && crlf == lf) {
        return LineEndKind::CrLf;
    }
    if (crlf == 0 && lf == 0) {
        return LineEndKind::Cr;
    }
    return LineEndKind::Mixed;
}

// A chosen encoding the bytes contradict: replacing or converting in it would change the
// wrong bytes, so the file is refused and the first such line named.
std::optional<FileProblem> TakenFile::check(std::string_view text, std::size_t linesBefore) const {
    // Bytes mode and unforced detection never fail here, so only a user-chosen encoding is tested.
    if (bytes_ || !forced_) {
        return std::nullopt;
    }
    const std::size_t bad = firstNonCharacter(*forced_, text);
    if (bad == std::string_view::npos) {
        return std::nullopt;
    }
    FileProblem problem = FileProblem::of(FileProblem::Kind::NotOfEncoding, path_);
    problem.encoding = *forced_;
    problem.place.line = linesBefore + 1 +
                         static_cast<std::size_t>(std::count(
                             text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
    return problem;
}

std::optional<FileProblem> TakenFile::readWhole() {
    // A second call after a successful read returns no problem and keeps the stored text.
    if (whole_) {
        return std::nullopt;
    }
    ReadResult read = reader_->readWhole();
    if (!read.ok) {
        return FileProblem::cannotRead(path_, read.error);
    }
    // This is the same NUL test as in takeFile: a text shorter than the size at opening means the
    // read stopped at a NUL.
    if (read.text.size() < reader_->size()) {
        return nulAt(path_, read.text.size());
    }
    text_ = std::move(read.text);
    whole_ = true;
    if (!bytes_ && !forced_) {
        // A text seen whole is judged by what it says, as every file read whole is.
        detection_ =
            quick_ ? detectEncodingQuickly(text_, read.head) : detectEncoding(text_, read.head);
    }
    return check(body(), 0);
}

bool TakenFile::next(std::string_view& piece, std::size_t want, const PieceBreaks& breaks,
                     std::optional<FileProblem>& problem) {
    // On the first call the reader is rewound, because takeFile's sniffing walk has already
    // consumed pieces. A failed rewind counts as a read failure.
    if (!markGiven_ && !reader_->rewind()) {
        problem = FileProblem::cannotRead(path_, reader_->error());
        return false;
    }
    if (!reader_->next(piece, want, breaks)) {
        // A read that fails half way: the file counts as unreadable, as when read whole.
        problem = FileProblem::cannotRead(path_, reader_->error());
        return false;
    }
    if (piece.empty()) {
        // taken_ counts bytes before the mark is removed, so it is a file offset and names where
        // the NUL cut the read short.
        if (taken_ < reader_->size()) {
            problem = nulAt(path_, taken_);
            return false;
        }
        return true;
    }
    taken_ += piece.size();
    if (!markGiven_) {
        markGiven_ = true;
        piece.remove_prefix(detection_.bomLength);  // mark() stands for it
    }
    // check gets the LFs of all earlier pieces, so its line number counts from the file's start.
    // lines_ grows only after a piece passes.
    if ((problem = check(piece, lines_))) {
        return false;
    }
    lines_ += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    return true;
}

Taken takeFile(const std::string& path, const TakeOptions& options) {
    Taken taken;
    auto file = std::make_unique<TakenFile>();
    file->path_ = path;
    file->forced_ = options.forced;
    file->bytes_ = options.bytes;
    file->quick_ = options.quick;
    file->reader_ = std::make_unique<PieceReader>(path);
    PieceReader& reader = *file->reader_;
    if (reader.error() != 0) {
        taken.problem = FileProblem::cannotRead(path, reader.error());
        return taken;
    }
    // Bytes mode always reads whole, whatever the size. With the default piecesAbove, the uint64
    // maximum, every file is read whole.
    if (options.bytes || reader.size() <= options.piecesAbove) {
        ReadResult read = reader.readWhole();
        if (!read.ok) {
            taken.problem = FileProblem::cannotRead(path, read.error);
            return taken;
        }
        if (!options.bytes) {
            // Detection runs before the NUL test, so a refusal such as a UTF-16 mark is reported
            // ahead of a NUL byte.
            file->detection_ = options.forced  ? takeEncoding(read.text, read.head, options.forced)
                               : options.quick ? detectEncodingQuickly(read.text, read.head)
                                               : detectEncoding(read.text, read.head);
            if (file->detection_.refused) {
                taken.problem = notText(path, file->detection_);
                return taken;
            }
        }
        if (read.text.size() < reader.size()) {
            taken.problem = nulAt(path, read.text.size());
            return taken;
        }
        file->text_ = std::move(read.text);
        file->whole_ = true;
        // check returns nothing in bytes mode, so only a forced encoding can refuse the file here.
        if ((taken.problem = file->check(file->body(), 0))) {
            return taken;
        }
        taken.file = std::move(file);
        return taken;
    }
    // Too big to read whole here: the encoding from a walk through it in pieces (only the
    // first piece, for the marks, when it is given).
    std::string_view piece;
    // The first piece is read even with a forced encoding, because the sniffer needs reader.head()
    // and that piece to find the byte-order mark.
    if (!reader.next(piece, options.pieceSize, sniffBreaks())) {
        taken.problem = FileProblem::cannotRead(path, reader.error());
        return taken;
    }
    EncodingSniffer sniffer(reader.head());
    sniffer.feed(piece);
    // Without a forced encoding, the walk goes on until the sniffer settles or an empty piece
    // marks the end. The checkpoint is polled before each further piece.
    while (!options.forced && !piece.empty() && !sniffer.settled()) {
        if (options.checkpoint && !options.checkpoint()) {
            taken.problem = FileProblem::of(FileProblem::Kind::Stopped, path);
            return taken;
        }
        if (!reader.next(piece, options.pieceSize, sniffBreaks())) {
            taken.problem = FileProblem::cannotRead(path, reader.error());
            return taken;
        }
        sniffer.feed(piece);
    }
    // whole_ stays false and the reader is left mid-file. The first next() rewinds it, and
    // readWhole() reads it again.
    file->detection_ = takeEncoding(sniffer.result(), options.forced);
    if (file->detection_.refused) {
        taken.problem = notText(path, file->detection_);
        return taken;
    }
    taken.file = std::move(file);
    return taken;
}

}  // namespace vorlane
