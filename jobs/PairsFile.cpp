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
        if (byte == '\t' && !tabSeen) {
            tabSeen = true;
            side = &result.replacement;
            continue;
        }
        if (byte == '\\') {
            if (i + 1 >= line.size()) {
                return {false, "行末的反斜杠后面没有字符（要写反斜杠本身请用 \\\\）", {}, {}};
            }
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
    if (result.find.empty() || result.replacement.empty()) {
        return {false, "查找内容和替换内容都不能为空", {}, {}};
    }
    return result;
}

}  // namespace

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
            result.pairs.clear();
            return result;
        }
        result.pairs.push_back({Text(std::move(parsed.find)), Text(std::move(parsed.replacement))});
    }
    return result;
}

}  // namespace vorlane
