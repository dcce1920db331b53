// The command line's pairs file parser on arbitrary bytes: no crash; a refusal names a
// line that exists and keeps no pairs; an accepted file has no empty side and no NUL, and
// writing its pairs out again with the escapes gives a file that parses to the same pairs.
// The same pairs in UTF-8, as the window exports them, read back unchanged too.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "batch/PairsFile.h"
#include "text/CharacterWalk.h"
#include "text/TextCodec.h"

using namespace vorlane;
using fuzz::check;

namespace {

// One side of a line, walked character by character as the parser walks it.
std::string escaped(std::string_view side, Encoding encoding) {
    std::string out;
    for (std::size_t i = 0; i < side.size(); ++i) {
        const char byte = side[i];
        if (static_cast<unsigned char>(byte) >= 0x80) {
            const std::size_t length = characterLength(encoding, side, i);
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
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PairsFileResult parsed = parsePairsFile(bytes);
    if (!parsed.ok) {
        std::size_t lines = 1;
        for (const char byte : bytes) {
            lines += byte == '\n';
        }
        check(parsed.pairs.empty() && !parsed.error.empty());
        check(parsed.errorLine >= 1 && static_cast<std::size_t>(parsed.errorLine) <= lines);
        return 0;
    }
    // In UTF-8 a byte-order mark goes first, so that a find that begins with U+FEFF
    // stays a find. Elsewhere a blank line does: a GBK find may begin with FE FF or FF FE,
    // which are refused as UTF-16 marks at the start of a file whatever the encoding.
    std::string written = parsed.encoding == Encoding::Utf8 ? "\xEF\xBB\xBF" : "\n";
    for (const Pair& pair : parsed.pairs) {
        // A pattern may delete what it matches: its replacement may be empty.
        check(!pair.find.empty() && (pair.pattern || !pair.replacement.empty()));
        check(pair.find.view().find('\0') == std::string_view::npos);
        // CR LF: a raw trail byte 0x0D at the end of a side would lose to a bare LF's
        // line-end trimming. A pattern's fields stand as they are.
        written += pair.pattern ? std::string(pair.find.view()) + "\t" +
                                      std::string(pair.replacement.view()) + "\tregex\r\n"
                                : escaped(pair.find, parsed.encoding) + "\t" +
                                      escaped(pair.replacement, parsed.encoding) + "\r\n";
    }
    const PairsFileResult again = parsePairsFile(written, {}, parsed.encoding);
    check(again.ok && again.pairs.size() == parsed.pairs.size());
    for (std::size_t i = 0; i < again.pairs.size(); ++i) {
        check(again.pairs[i].find == parsed.pairs[i].find);
        check(again.pairs[i].replacement == parsed.pairs[i].replacement);
        check(again.pairs[i].pattern == parsed.pairs[i].pattern);
    }

    // The export: UTF-8 with its mark. Sides with bytes that are no character of their
    // encoding stay such bytes in UTF-8, and the window refuses to export those.
    std::vector<Pair> utf8Pairs;
    for (const Pair& pair : parsed.pairs) {
        const EncodeResult find = convertText(pair.find, parsed.encoding, Encoding::Utf8);
        const EncodeResult replacement =
            convertText(pair.replacement, parsed.encoding, Encoding::Utf8);
        if (!find.ok || !replacement.ok || !isValidUtf8(find.bytes) ||
            !isValidUtf8(replacement.bytes)) {
            return 0;
        }
        // The export writes a pattern's CR as \r, which the pattern reads as CR but the
        // file gives back as the two characters: such lists are not for this check.
        if (pair.pattern && (find.bytes.find('\r') != std::string::npos ||
                             replacement.bytes.find('\r') != std::string::npos)) {
            return 0;
        }
        utf8Pairs.push_back({Text(find.bytes), Text(replacement.bytes), pair.pattern});
    }
    const std::string exported = writePairsFile(utf8Pairs);
    check(exported.starts_with("\xEF\xBB\xBF") && exported.find('\r') == std::string::npos);
    const PairsFileResult imported = parsePairsFile(exported);
    check(imported.ok && imported.pairs.size() == utf8Pairs.size());
    for (std::size_t i = 0; i < imported.pairs.size(); ++i) {
        check(imported.pairs[i].find == utf8Pairs[i].find);
        check(imported.pairs[i].replacement == utf8Pairs[i].replacement);
        check(imported.pairs[i].pattern == utf8Pairs[i].pattern);
    }
    return 0;
}
