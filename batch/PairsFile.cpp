/*
 * Reads and writes lists of find/replace pairs, and gathers pairs from several sources into one
 * list in one encoding. A pairs file holds one pair per line, with fields cut at TAB, backslash
 * escapes in literal pairs, and a third field "regex" for patterns. parsePairsFile detects the
 * file's encoding, refuses files whose lines mix UTF-8 with another encoding, and parses each line
 * with parseLine. writePairsFile writes the same form back, with appendEscaped as the counterpart
 * of unescape. parseDictionary reads a simpler UTF-8 word list and keeps each word's first
 * candidate. gatherPairs reads every source, stops at the first problem, and converts pairs to
 * GB18030 when the sources' encodings differ.
 */
#include "PairsFile.h"

#include "batch/FileProblem.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/FileRead.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// One parsed line: either ok with its pair, or not ok with a message in error.
struct LineResult {
    bool ok = true;
    std::string error;
    Pair pair;
};

LineResult lineError(std::string error) {
    return {false, std::move(error), {}};
}

// One field with its escapes taken out.
std::optional<std::string> unescape(std::string_view field, Encoding encoding, std::string& error) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // A byte at or above 0x80 starts a multi-byte character, which is copied whole using the
        // length the encoding gives. This keeps a GBK trail byte equal to 0x5C, the backslash
        // value, from being read as an escape.
        if (byte >= 0x80) {
            const std::size_t length = characterLength(encoding, field, i);
            out.append(field.substr(i, length));
            i += length - 1;
            continue;
        }
        if (byte != '\\') {
            out.push_back(field[i]);
            continue;
        }
        // A backslash as the last byte of the field has nothing to escape and refuses the line.
        if (i + 1 >= field.size()) {
            error = "行末的反斜杠后面没有字符（要写反斜杠本身请用 \\\\）";
            return std::nullopt;
        }
        switch (field[++i]) {
            case 't':
                out.push_back('\t');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                error = std::string("未知的转义 \\") + field[i] + "（只能用 \\t \\n \\r \\\\）";
                return std::nullopt;
        }
    }
    return out;
}

// find TAB replacement, or find TAB replacement TAB regex: the fields are cut at TAB
// characters (a TAB inside a field is written \t); a pattern's fields are its own syntax,
// taken as they stand.
LineResult parseLine(std::string_view line, Encoding encoding) {
    std::vector<std::string_view> fields;
    std::size_t fieldStart = 0;
    // The line is walked character by character in its encoding, so only a TAB that starts a
    // character cuts a field.
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = characterLength(encoding, line, i);
        if (line.substr(i, length).find('\0') != std::string_view::npos) {
            // Refused like any other NUL, not kept to cut the pair short later.
            return lineError("含有 NUL 字节");
        }
        if (line[i] == '\t') {
            fields.push_back(line.substr(fieldStart, i - fieldStart));
            fieldStart = i + 1;
        }
        i += length;
    }
    // The text after the last TAB is always a field, so "a\tb\t" gives three fields, the third one
    // empty, which the regex check below refuses.
    fields.push_back(line.substr(fieldStart));
    if (fields.size() == 1) {
        return lineError("没有制表符：每行应为 查找内容<TAB>替换内容");
    }
    if (fields.size() > 3) {
        return lineError(
            "栏数太多：每行应为 查找内容<TAB>替换内容，正则表达式再加 <TAB>regex；"
            "内容里的制表符请写成 \\t");
    }
    LineResult result;
    // Pattern fields are not unescaped, so a backslash reaches the pattern as written. Only the
    // find side may not be empty; a pattern's replacement may be.
    if (fields.size() == 3) {
        if (fields[2] != "regex") {
            return lineError("第三栏只能是 regex（表示正则表达式），这里是“" +
                             std::string(fields[2]) + "”");
        }
        if (fields[0].empty()) {
            return lineError("正则表达式不能为空");
        }
        result.pair = {Text(fields[0]), Text(fields[1]), true};
        return result;
    }
    std::string error;
    std::optional<std::string> find = unescape(fields[0], encoding, error);
    // When find fails, replacement is not tried and error keeps find's message; replacement is
    // then empty too, so one test covers both failures.
    std::optional<std::string> replacement =
        find ? unescape(fields[1], encoding, error) : std::nullopt;
    if (!replacement) {
        return lineError(error);
    }
    // Literal pairs need text on both sides.
    if (find->empty() || replacement->empty()) {
        return lineError("查找内容和替换内容都不能为空");
    }
    result.pair = {Text(std::move(*find)), Text(std::move(*replacement)), false};
    return result;
}

// Lines of a file that mean one thing each: line ends LF or CR LF, blank lines left out.
template <typename Each>
bool forEachLine(std::string_view bytes, Each each) {
    // Blank lines are counted too, so the numbers given to each match the file's own lines, the
    // first being 1.
    int lineNumber = 0;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(from, end - from);
        // A last line without LF ends at the end of the bytes. A final LF adds no empty line,
        // since from then equals the size.
        from = end + 1;
        ++lineNumber;
        // Only a CR just before the LF is taken off; a CR elsewhere stays in the line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // When each returns false, the walk stops and the result is false.
        if (!line.empty() && !each(lineNumber, line)) {
            return false;
        }
    }
    return true;
}

// A line that is surely UTF-8: valid, with at least two three-byte characters (the
// Chinese ones) and no two-byte ones. Short GBK text is valid UTF-8 now and then, but
// hardly ever like this.
bool surelyUtf8(std::string_view line) {
    if (!isValidUtf8(line)) {
        return false;
    }
    int threeByte = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte from 0xC0 to 0xDF starts a two-byte character and makes the line unsure.
        // Lead bytes from 0xE0 to 0xEF are counted; four-byte leads neither count nor refuse. For
        // example, two Chinese characters in six valid bytes give a count of 2, so the result is
        // true.
        if (byte >= 0xC0 && byte < 0xE0) {
            return false;
        }
        threeByte += byte >= 0xE0 && byte < 0xF0 ? 1 : 0;
    }
    return threeByte >= 2;
}

// `pattern`: a backslash is the pattern's own and stays as it is; TAB and the line ends
// are written \t \n \r, which mean them in a pattern and its replacement too.
void appendEscaped(std::string& out, std::string_view side, bool pattern) {
    for (std::size_t i = 0; i < side.size(); ++i) {
        const char byte = side[i];
        // Bytes at or above 0x80 are copied whole by UTF-8 character length, so each side is read
        // as UTF-8 here, whatever encoding it came from.
        if (static_cast<unsigned char>(byte) >= 0x80) {
            const std::size_t length = characterLength(Encoding::Utf8, side, i);
            out.append(side.substr(i, length));
            i += length - 1;
            continue;
        }
        switch (byte) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                // In a literal side a backslash becomes "\\", which unescape turns back into one.
                // A pattern's backslash stays single, because parseLine does not unescape pattern
                // fields.
                out += pattern ? "\\" : "\\\\";
                break;
            default:
                out.push_back(byte);
        }
    }
}

}  // namespace

std::string writePairsFile(const std::vector<Pair>& pairs) {
    // The mark says UTF-8 however short the list: a few characters without it may read
    // as well in GBK, and are then judged by what they say. The reader takes one mark
    // only, so a first find that begins with U+FEFF keeps it.
    std::string out = "\xEF\xBB\xBF";
    for (const Pair& pair : pairs) {
        appendEscaped(out, pair.find.view(), pair.pattern);
        out.push_back('\t');
        appendEscaped(out, pair.replacement.view(), pair.pattern);
        // A pattern line gets the third field "regex", so parseLine reads it back as a pattern.
        out += pair.pattern ? "\tregex\n" : "\n";
    }
    return out;
}

PairsFileResult parsePairsFile(std::string_view bytes, std::string_view rawStart,
                               std::optional<Encoding> encoding) {
    PairsFileResult result;
    // Detection sees the bytes only up to the first NUL, so a NUL cannot sway it; parseLine then
    // refuses the NUL on its own line.
    const Detection detected = takeEncoding(bytes.substr(0, bytes.find('\0')), rawStart, encoding);
    result.encoding = detected.encoding;
    if (detected.refused) {
        result.ok = false;
        result.errorLine = 1;
        result.error = describe(
            FileProblem::of(FileProblem::Kind::NotText, {}, std::string(detected.refusedAs)));
        return result;
    }
    // The byte order mark, when detection found one, is kept out of the first line.
    bytes.remove_prefix(detected.bomLength);
    // fail also clears the pairs, so a failed result never carries part of the list.
    auto fail = [&result](int line, std::string error) {
        result.ok = false;
        result.errorLine = line;
        result.error = std::move(error);
        result.pairs.clear();
        return false;
    };
    // This check runs only when the encoding was detected rather than given, and came out other
    // than UTF-8.
    if (!encoding && result.encoding != Encoding::Utf8) {
        // A file put together from files of two encodings: its UTF-8 lines would become
        // other characters without a word.
        int utf8Line = 0;
        int otherLine = 0;
        forEachLine(bytes, [&](int number, std::string_view line) {
            if (utf8Line == 0 && surelyUtf8(line)) {
                utf8Line = number;
            } else if (otherLine == 0 && !isValidUtf8(line)) {
                otherLine = number;
            }
            // The scan stops as soon as both kinds of line are found; the error names the UTF-8
            // line and points to the other one.
            return utf8Line == 0 || otherLine == 0;
        });
        if (utf8Line != 0 && otherLine != 0) {
            fail(utf8Line, "这一行是 UTF-8 编码，第 " + std::to_string(otherLine) +
                               " 行却不是：一个文件里的各行要用同一种编码");
            return result;
        }
    }
    forEachLine(bytes, [&](int number, std::string_view line) {
        LineResult parsed = parseLine(line, result.encoding);
        if (!parsed.ok) {
            return fail(number, std::move(parsed.error));
        }
        result.pairs.push_back(std::move(parsed.pair));
        return true;
    });
    return result;
}

PairsFileResult parseDictionary(std::string_view bytes) {
    PairsFileResult result;
    result.encoding = Encoding::Utf8;
    // A dictionary is always UTF-8: a mark at the start is skipped, and a line that is not valid
    // UTF-8 or holds a NUL stops the whole parse.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    forEachLine(bytes, [&](int number, std::string_view line) {
        auto fail = [&](std::string error) {
            result.ok = false;
            result.errorLine = number;
            result.error = std::move(error);
            result.pairs.clear();
            return false;
        };
        if (!isValidUtf8(line) || line.find('\0') != std::string_view::npos) {
            return fail("不是 UTF-8 文字（词典文件要用 UTF-8）");
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return fail("没有制表符：每行应为 词<TAB>替换词（后面可以有空格隔开的其他候选）");
        }
        const std::string_view key = line.substr(0, tab);
        // For example, "colour\t color colr" gives the key "colour" and the first candidate
        // "color". Spaces after the TAB are skipped, and the candidate ends at the next space or
        // TAB. The key is taken as it stands, with no escapes.
        std::string_view candidates = line.substr(tab + 1);
        const std::size_t lead = candidates.find_first_not_of(' ');
        candidates.remove_prefix(lead == std::string_view::npos ? candidates.size() : lead);
        const std::string_view first = candidates.substr(0, candidates.find_first_of(" \t"));
        if (key.empty() || first.empty()) {
            return fail("词和替换词都不能为空");
        }
        result.pairs.push_back({Text(key), Text(first), false});
        return true;
    });
    return result;
}

std::variant<GatheredPairs, PairsProblem> gatherPairs(const std::vector<PairSource>& sources) {
    struct Part {
        std::vector<Pair> pairs;
        std::optional<Encoding> encoding;
    };
    std::vector<Part> parts;
    for (const PairSource& source : sources) {
        // A literal or pattern given directly becomes a part of one pair, in the encoding the
        // source names, which may be none.
        if (source.kind == PairSource::Kind::Literal || source.kind == PairSource::Kind::Pattern) {
            parts.push_back({{{Text(source.first), Text(source.second),
                               source.kind == PairSource::Kind::Pattern}},
                             source.encoding});
            continue;
        }
        // The first file that cannot be read or parsed ends the gathering. The message puts the
        // path first and, for a parse error, the line number: "path:3: reason".
        const ReadResult file = readFileText(source.first);
        if (!file.ok) {
            return PairsProblem{source.first + ": " + cannotRead(file.error)};
        }
        const PairsFileResult parsed = source.kind == PairSource::Kind::PairsFile
                                           ? parsePairsFile(file.text, file.head)
                                           : parseDictionary(file.text);
        if (!parsed.ok) {
            return PairsProblem{source.first + ":" + std::to_string(parsed.errorLine) + ": " +
                                parsed.error};
        }
        parts.push_back({parsed.pairs, parsed.encoding});
    }
    GatheredPairs gathered;
    // With no parts, same is true and written stays empty.
    const bool same = std::all_of(parts.begin(), parts.end(), [&](const Part& part) {
        return part.encoding == parts[0].encoding;
    });
    gathered.written = parts.empty() ? std::nullopt : parts[0].encoding;
    // Sources in different encodings are written together as GB18030.
    if (!same) {
        gathered.written = Encoding::Gb18030;
    }
    for (Part& part : parts) {
        // GB18030 and GBK parts are kept byte for byte, since GB18030 contains GBK. When all parts
        // agree, nothing is converted.
        if (same || part.encoding == Encoding::Gb18030 || part.encoding == Encoding::Gbk) {
            std::move(part.pairs.begin(), part.pairs.end(), std::back_inserter(gathered.pairs));
            continue;
        }
        // A part with no encoding holds bytes with no characters to convert, so it cannot join a
        // mixed list.
        if (!part.encoding) {
            return PairsProblem{
                "text given as exact bytes cannot be mixed with pairs of an encoding", true};
        }
        for (Pair& pair : part.pairs) {
            // Every character has a GB18030 form.
            pair.find = Text(convertText(pair.find, *part.encoding, Encoding::Gb18030).bytes);
            pair.replacement =
                Text(convertText(pair.replacement, *part.encoding, Encoding::Gb18030).bytes);
            gathered.pairs.push_back(std::move(pair));
        }
    }
    return gathered;
}

}  // namespace vorlane
