/*
 * Builds the report a batch replace gives for each file. reportLine assembles one JSON object per
 * file from a FileReplaceResult: its status word comes from reportStatus, and its message from
 * reportMessage, which joins the lines of fileProblems and then of fileNotices. Paths and the
 * message pass through jsonString, which keeps valid UTF-8 and puts U+FFFD in place of each bad
 * byte. A path that is not valid UTF-8 is also given exactly through hexOf. No state is kept
 * between calls.
 */
#include "ReplaceReport.h"

#include <cstdio>

#include "batch/FileProblem.h"
#include "text/CharacterWalk.h"
#include "text/Encoding.h"

namespace vorlane {

namespace {

// Gives two lowercase hex digits per byte, high nibble first, so the result is always twice the
// input's length: byte 0xC4 gives "c4".
std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}  // namespace

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // ASCII is handled one byte at a time here, and only bytes from 0x80 up go on to the
        // multi-byte check below.
        if (byte < 0x80) {
            switch (byte) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7F) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                        out += escaped;
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++at;
            continue;
        }
        // characterLength gives how many bytes the character starting here claims, and the run is
        // copied unchanged only when all of those bytes check as valid UTF-8.
        const std::size_t length = characterLength(Encoding::Utf8, bytes, at);
        if (isValidUtf8(bytes.substr(at, length))) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            // An invalid lead byte or a cut-off sequence costs exactly one byte and one U+FFFD.
            // The walk then restarts at the next byte, so each following stray continuation byte
            // gets its own U+FFFD too.
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++at;
        }
    }
    out += '"';
    return out;
}

std::string_view reportStatus(const FileReplaceResult& result) {
    using Outcome = FileReplaceResult::Outcome;
    switch (result.outcome) {
        case Outcome::Written:
            // A Written result that replaced nothing gets the same word as Outcome::Unchanged.
            return result.replacements == 0 ? "unchanged" : "written";
        case Outcome::DryRun:
            return "dry-run";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Unchanged:
            return "unchanged";
        case Outcome::TooLarge:
            return "too-large";
        // Every stop or error outcome leaves the switch and falls to the "failed" return below it.
        case Outcome::Stopped:
        case Outcome::WriteFailed:
        case Outcome::Refused:
        case Outcome::NotHeld:
        case Outcome::Failed:
        case Outcome::Unreadable:
        case Outcome::OutOfMemory:
            break;
    }
    return "failed";
}

std::vector<ProblemLine> fileProblems(const std::string& input, const FileReplaceResult& result,
                                      bool dryRun) {
    using Outcome = FileReplaceResult::Outcome;
    // A missing problem, or an outcome that went through, yields no problem lines, even when
    // result.problem is set.
    if (!result.problem || result.outcome == Outcome::Written ||
        result.outcome == Outcome::DryRun || result.outcome == Outcome::Unchanged) {
        return {};
    }
    // A problem of the output names the output; every other one the input.
    ProblemLine line =
        problemLine(*result.problem, dryRun ? Consequence::None : Consequence::NoOutput);
    if (result.problem->kind != FileProblem::Kind::CannotWrite) {
        line.path = input;
    }
    return {std::move(line)};
}

std::vector<std::string> fileNotices(const FileReplaceResult& result) {
    std::vector<std::string> notices;
    // writtenAs is set when the output went out in another encoding than the input's. Its notice
    // names both labels and comes before the result's own notices.
    if (result.writtenAs) {
        notices.push_back("结果含有 " + std::string(encodingLabel(result.encoding)) +
                          " 编码中没有的字符，按 " + std::string(encodingLabel(*result.writtenAs)) +
                          " 写出");
    }
    notices.insert(notices.end(), result.notices.begin(), result.notices.end());
    return notices;
}

std::string reportMessage(const std::string& input, const FileReplaceResult& result) {
    std::string message;
    // fileProblems is called here with dryRun left false. Problems come first and notices after,
    // all joined by a full-width semicolon that is added only once the message is non-empty.
    for (const ProblemLine& problem : fileProblems(input, result)) {
        message += message.empty() ? "" : "；";
        // A problem about another path than the input's is its output, not written.
        message += problem.path == input ? problem.reason : problem.path + "：" + problem.reason;
    }
    for (const std::string& notice : fileNotices(result)) {
        message += (message.empty() ? "" : "；") + notice;
    }
    return message;
}

std::string reportLine(const std::string& input, const std::string& output,
                       const FileReplaceResult& result) {
    using Outcome = FileReplaceResult::Outcome;
    // Skipped, refused and unreadable files had no encoding settled, so their encoding field is
    // null. Every other outcome, failures included, reports result.encoding.
    const bool taken = result.outcome != Outcome::Skipped && result.outcome != Outcome::Refused &&
                       result.outcome != Outcome::Unreadable;
    std::string line = "{\"input\": " + jsonString(input) + ", \"output\": " + jsonString(output);
    // A non-empty target switches the object from the replace shape (encoding, replacements) to
    // the conversion shape (from, to). A target of "utf-8", for example, gives "from": …, "to":
    // "utf-8" and no replacements field.
    line += result.target.empty() ? ", \"encoding\": " : ", \"from\": ";
    line += taken ? "\"" + std::string(encodingName(result.encoding)) + "\"" : "null";
    if (!result.target.empty()) {
        line += ", \"to\": \"" + result.target + "\"";
    } else {
        line += ", \"replacements\": " + std::to_string(result.replacements);
    }
    line += ", \"status\": \"" + std::string(reportStatus(result)) + "\"";
    if (result.writtenAs) {
        line += ", \"written_as\": \"" + std::string(encodingName(*result.writtenAs)) + "\"";
    }
    // The message goes through jsonString because it carries Chinese text and may carry raw path
    // bytes.
    const std::string message = reportMessage(input, result);
    if (!message.empty()) {
        line += ", \"message\": " + jsonString(message);
    }
    // The hex fields appear only when jsonString would have lost bytes, so a script can still
    // recover the exact path.
    if (!isValidUtf8(input)) {
        line += ", \"input_hex\": \"" + hexOf(input) + "\"";
    }
    if (!isValidUtf8(output)) {
        line += ", \"output_hex\": \"" + hexOf(output) + "\"";
    }
    line += "}\n";
    return line;
}

}  // namespace vorlane
