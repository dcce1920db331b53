/*
 * Converts one file's text to another encoding. The file is taken in the given or detected source
 * encoding, and its line ends are rewritten first. Every byte is then checked to form a character,
 * and the text is encoded and decoded back; only after that is it written through an atomic
 * writer. Refusals point at a line and column found by walking characters from the start.
 */
#include "Convert.h"

#include <cstdio>
#include <new>

#include "batch/FileProblem.h"
#include "batch/ReplaceReport.h"
#include "batch/TakeFile.h"
#include "text/AtomicWrite.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// The UTF-8 byte-order mark, put in front of the output only when byteOrderMark is set.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

// The line and column of the character that starts at byte `at` of `text`; columns count
// characters.
FilePlace placeOf(Encoding encoding, std::string_view text, std::size_t at) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); i += characterLength(encoding, text, i)) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column, at};
}

// The byte offset of character number `index` (from 0) of `text`.
std::size_t offsetOfCharacter(Encoding encoding, std::string_view text, std::size_t index) {
    std::size_t at = 0;
    // An index past the last character gives text.size().
    for (std::size_t k = 0; k < index && at < text.size(); ++k) {
        at += characterLength(encoding, text, at);
    }
    return at;
}

// A CR LF pair or a lone LF becomes the chosen end, and a lone CR is copied unchanged. Example:
// "a\r\nb\n" with CrLf gives "a\r\nb\r\n".
std::string withLineEnds(std::string_view text, LineEnds lineEnds) {
    if (lineEnds == LineEnds::Keep) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf || text[i] == '\n') {
            out += lineEnds == LineEnds::CrLf ? "\r\n" : "\n";
            i += crlf ? 1 : 0;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

FileReplaceResult convertOnce(const std::string& inputPath, const std::string& outputPath,
                              const ConvertOptions& options) {
    using Outcome = FileReplaceResult::Outcome;
    using Kind = FileProblem::Kind;
    FileReplaceResult result;
    result.outputPath = outputPath;
    // Reports the target encoding for a character it lacks and the source's encoding for
    // everything else, and returns a copy of result for the caller to return.
    auto refuse = [&result, &inputPath, &options](Kind kind, FilePlace place = {},
                                                  std::string detail = {}, char32_t character = 0) {
        FileProblem problem = FileProblem::of(kind, inputPath, std::move(detail));
        problem.place = place;
        problem.character = character;
        problem.encoding = kind == Kind::NotInTarget ? options.to : result.encoding;
        result.fail(std::move(problem));
        return result;
    };
    Taken taken = takeFile(inputPath, TakeOptions::text(options.from));
    if (!taken) {
        result.fail(std::move(*taken.problem));
        return result;
    }
    const TakenFile& file = *taken.file;
    result.inputBytes = file.text().size();
    result.encoding = file.encoding();
    // Line ends are bytes of their own in every encoding here (no trail byte is CR or LF):
    // they change before the characters do.
    const std::string source = withLineEnds(file.body(), options.lineEnds);
    const Encoding from = file.encoding();
    if (const std::size_t bad = firstNonCharacter(from, source); bad != std::string_view::npos) {
        const std::size_t length = characterLength(from, source, bad);
        return refuse(Kind::BadBytes, placeOf(from, source, bad),
                      hexBytes(std::string_view(source).substr(bad, length), HexForm::Message));
    }
    EncodeResult encoded;
    // The same encoding keeps the bytes; any other pair goes through convertText, which names the
    // first character the target lacks by its index.
    if (from == options.to) {
        encoded.bytes = source;
    } else if (options.to == Encoding::Utf8) {
        encoded.bytes = utf8ForMatching(from, source);  // every byte a character
    } else {
        encoded = convertText(source, from, options.to);
    }
    if (!encoded.ok) {
        // That character index becomes a byte offset and then a line and column.
        return refuse(Kind::NotInTarget,
                      placeOf(from, source, offsetOfCharacter(from, source, encoded.badIndex)), {},
                      encoded.badCharacter);
    }
    // Read back: the same characters, or nothing is written.
    if (from != options.to && convertText(encoded.bytes, options.to, from).bytes != source) {
        return refuse(Kind::RoundTrip);
    }
    const std::string_view mark = options.byteOrderMark ? kMark : std::string_view();
    const std::string_view input = file.text().view();
    // Unchanged only when the input equals the optional mark plus the new bytes; an input with a
    // mark converted without one is rewritten.
    if (input.size() == mark.size() + encoded.bytes.size() && input.starts_with(mark) &&
        input.substr(mark.size()) == encoded.bytes) {
        result.outcome = Outcome::Unchanged;
        return result;
    }
    result.replacements = 1;
    if (options.dryRun) {
        result.outcome = Outcome::DryRun;
        return result;
    }
    // The output appears only on commit, so writing over the input replaces it whole or not at
    // all.
    AtomicFileWriter writer(outputPath);
    writer.append(mark);
    writer.append(encoded.bytes);
    if (const WriteResult written = writer.commit(); !written.ok) {
        result.fail(FileProblem::cannotWrite(outputPath, written.error));
    }
    return result;
}

}  // namespace

std::optional<std::pair<Encoding, bool>> conversionTarget(std::string_view name) {
    // The mark-bearing names are checked before encodingFromName; any other known name is a target
    // without a mark.
    if (name == "utf-8-bom" || name == "utf8-bom") {
        return std::pair{Encoding::Utf8, true};
    }
    if (const std::optional<Encoding> encoding = encodingFromName(name)) {
        return std::pair{*encoding, false};
    }
    return std::nullopt;
}

FileReplaceResult convertFile(const std::string& inputPath, const std::string& outputPath,
                              const ConvertOptions& options) {
    try {
        return convertOnce(inputPath, outputPath, options);
    } catch (const std::bad_alloc&) {
        FileReplaceResult result;
        result.fail(FileProblem::of(FileProblem::Kind::OutOfMemory, inputPath));
        return result;
    }
}

}  // namespace vorlane
