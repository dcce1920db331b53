#include "PairsFile.h"

namespace vorlane {

namespace {

struct LineResult {
    bool ok = true;
    std::string error;
    std::string find;
    std::string replacement;
};

LineResult parseLine(std::string_view line, Encoding encoding) {
    LineResult result;
    std::string* side = &result.find;
    bool tabSeen = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Multibyte characters are copied whole. A trail byte that equals a tab or a backslash
        // (GBK trail bytes include 0x5C) is therefore never read as a separator or an escape.
        if (byte >= 0x80) {
            const std::size_t length = characterLength(encoding, line, i);
            const std::string_view character = line.substr(i, length);
            if (character.find('\0') != std::string_view::npos) {
                // Refused like any other NUL, not kept to cut the pair short later.
                return {false, "含有 NUL 字节", {}, {}};
            }
            side->append(character);
            i += length - 1;
            continue;
        }
        // Only the first tab splits the line: "a<TAB>b<TAB>c" gives find "a" and replacement
        // "b<TAB>c", because later tabs fall through to the plain copy below.
        if (byte == '\t' && !tabSeen) {
            tabSeen = true;
            side = &result.replacement;
            continue;
        }
        if (byte == '\\') {
            if (i + 1 >= line.size()) {
                return {false, "行末的反斜杠后面没有字符（要写反斜杠本身请用 \\\\）", {}, {}};
            }
            // The escape letter is consumed here: "\t" adds one tab byte to the current side,
            // while "\q" fails with a message naming q.
            switch (line[++i]) {
                case 't':
                    side->push_back('\t');
                    break;
                case 'n':
                    side->push_back('\n');
                    break;
                case 'r':
                    side->push_back('\r');
                    break;
                case '\\':
                    side->push_back('\\');
                    break;
                default:
                    return {false,
                            std::string("未知的转义 \\") + line[i] + "（只能用 \\t \\n \\r \\\\）",
                            {},
                            {}};
            }
            continue;
        }
        if (byte == 0) {
            return {false, "含有 NUL 字节", {}, {}};
        }
        side->push_back(line[i]);
    }
    if (!tabSeen) {
        return {false, "没有制表符：每行应为 查找内容<TAB>替换内容", {}, {}};
    }
    // Both sides must hold something after unescaping, so "<TAB>x" and "x<TAB>" are refused.
    if (result.find.empty() || result.replacement.empty()) {
        return {false, "查找内容和替换内容都不能为空", {}, {}};
    }
    return result;
}

// UTF-8 characters pass through whole. Of the ASCII bytes, only tab, newline, carriage return and
// backslash are escaped, so each pair stays on one line and its only raw tab is the separator. For
// example, a find of "a<TAB>b" is written as "a\tb".
void appendEscaped(std::string& out, std::string_view side) {
    for (std::size_t i = 0; i < side.size(); ++i) {
        const char byte = side[i];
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
                out += "\\\\";
                break;
            default:
                out.push_back(byte);
        }
    }
}

}  // namespace

std::string writePairsFile(const std::vector<Pair>& pairs) {
    std::string out;
    // A first find that begins with U+FEFF would be taken for a byte-order mark and lost;
    // after a blank line (skipped by the reader) it is just a character.
    if (!pairs.empty() && pairs.front().find.view().starts_with("\xEF\xBB\xBF")) {
        out.push_back('\n');
    }
    for (const Pair& pair : pairs) {
        appendEscaped(out, pair.find.view());
        out.push_back('\t');
        appendEscaped(out, pair.replacement.view());
        out.push_back('\n');
    }
    return out;
}

PairsFileResult parsePairsFile(std::string_view bytes, std::string_view rawStart,
                               std::optional<Encoding> encoding) {
    PairsFileResult result;
    const Detection detected = takeEncoding(bytes.substr(0, bytes.find('\0')), rawStart, encoding);
    result.encoding = detected.encoding;
    if (detected.refused) {
        result.ok = false;
        result.errorLine = 1;
        result.error = detected.problem;
        return result;
    }
    bytes.remove_prefix(detected.bomLength);
    int lineNumber = 0;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(from, end - from);
        from = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        LineResult parsed = parseLine(line, result.encoding);
        if (!parsed.ok) {
            result.ok = false;
            result.errorLine = lineNumber;
            result.error = std::move(parsed.error);
            // All or nothing: pairs already taken from earlier lines are dropped along with the
            // failure.
            result.pairs.clear();
            return result;
        }
        result.pairs.push_back({Text(std::move(parsed.find)), Text(std::move(parsed.replacement))});
    }
    return result;
}

}  // namespace vorlane
