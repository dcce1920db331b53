#include "Convert.h"

#include <cstdio>
#include <new>

#include "text/AtomicWrite.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/FileErrors.h"
#include "text/FileRead.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// "第 L 行第 C 列" of the character that starts at byte `at` of `text`; columns count
// characters.
std::string placeOf(Encoding encoding, std::string_view text, std::size_t at) {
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
    return "第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 列";
}

// The byte offset of character number `index` (from 0) of `text`.
std::size_t offsetOfCharacter(Encoding encoding, std::string_view text, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < index && at < text.size(); ++k) {
        at += characterLength(encoding, text, at);
    }
    return at;
}

std::string hexBytes(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += out.empty() ? "" : " ";
        out += hex;
    }
    return out;
}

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
    FileReplaceResult result;
    result.outputPath = outputPath;
    auto refuse = [&result](std::string problem) {
        result.outcome = Outcome::Refused;
        result.problem = std::move(problem) + "，没有写出结果";
        return result;
    };
    PieceReader reader(inputPath);
    const ReadResult input = reader.readWhole();
    result.inputBytes = input.text.size();
    if (!input.ok) {
        result.readOk = false;
        result.readError = input.error;
        return refuse("无法读取：" + describeFileError(input.error));
    }
    if (reader.size() > input.text.size()) {  // the read stopped at a NUL
        return refuse("第 " + std::to_string(input.text.size() + 1) + " 个字节是 NUL，不是文字");
    }
    const Detection taken = takeEncoding(input.text, input.head, options.from);
    result.encoding = taken.encoding;
    if (taken.refused) {
        return refuse(taken.problem);
    }
    // Line ends are bytes of their own in every encoding here (no trail byte is CR or LF):
    // they change before the characters do.
    const std::string source =
        withLineEnds(input.text.view().substr(taken.bomLength), options.lineEnds);
    if (const std::size_t bad = firstNonCharacter(taken.encoding, source);
        bad != std::string_view::npos) {
        const std::size_t length = characterLength(taken.encoding, source, bad);
        return refuse(placeOf(taken.encoding, source, bad) + "的字节 " +
                      hexBytes(std::string_view(source).substr(bad, length)) + " 不是 " +
                      std::string(encodingLabel(taken.encoding)) + " 的字");
    }
    EncodeResult encoded;
    if (taken.encoding == options.to) {
        encoded.bytes = source;
    } else if (options.to == Encoding::Utf8) {
        encoded.bytes = utf8ForMatching(taken.encoding, source);  // every byte a character
    } else {
        encoded = convertText(source, taken.encoding, options.to);
    }
    if (!encoded.ok) {
        return refuse(placeOf(taken.encoding, source,
                              offsetOfCharacter(taken.encoding, source, encoded.badIndex)) +
                      "的字" + characterName(encoded.badCharacter) + "在 " +
                      std::string(encodingLabel(options.to)) + " 编码中没有");
    }
    // Read back: the same characters, or nothing is written.
    if (taken.encoding != options.to &&
        convertText(encoded.bytes, options.to, taken.encoding).bytes != source) {
        return refuse("转换后读回的文字与原文不同");
    }
    const std::string_view mark = options.byteOrderMark ? kMark : std::string_view();
    if (input.text.size() == mark.size() + encoded.bytes.size() &&
        input.text.view().starts_with(mark) &&
        input.text.view().substr(mark.size()) == encoded.bytes) {
        result.outcome = Outcome::Unchanged;
        return result;
    }
    result.replacements = 1;
    if (options.dryRun) {
        result.outcome = Outcome::DryRun;
        return result;
    }
    AtomicFileWriter writer(outputPath);
    writer.append(mark);
    writer.append(encoded.bytes);
    const WriteResult written = writer.commit();
    if (!written.ok) {
        result.outcome = Outcome::WriteFailed;
        result.writeError = written.error;
    }
    return result;
}

}  // namespace

std::optional<std::pair<Encoding, bool>> conversionTarget(std::string_view name) {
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
        result.outcome = FileReplaceResult::Outcome::OutOfMemory;
        result.problem = "内存不足，无法处理：" + inputPath;
        return result;
    }
}

}  // namespace vorlane
