/*
 * Turns command-line words into bytes with a known encoding: textArgument decodes -x hexadecimal
 * into bytes with no encoding or tags the word with the terminal's, and argumentIn converts those
 * bytes into the encoding of the input they are matched against.
 */
#include "TextArguments.h"

#include <langinfo.h>

#include <cstdio>

#include "text/CharacterWalk.h"
#include "text/TextCodec.h"

namespace vorlane::cli {

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Each pair of digits makes one byte, high digit first: "4e" gives 4 << 4 | 14 = 0x4E.
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::optional<Encoding> terminalEncoding() {
    const std::string codeset = nl_langinfo(CODESET);
    // These codeset names are taken as GBK before the general name lookup.
    if (codeset == "GB2312" || codeset == "CP936" || codeset == "EUC-CN") {
        return Encoding::Gbk;
    }
    return encodingFromName(codeset);
}

std::optional<TextArgument> textArgument(bool hex, const std::string& raw, std::string& problem) {
    if (hex) {
        std::optional<std::string> bytes = fromHex(raw);
        if (!bytes) {
            problem = "not hexadecimal: " + raw;
            return std::nullopt;
        }
        return TextArgument{*bytes, std::nullopt};
    }
    std::optional<Encoding> encoding = terminalEncoding();
    // When the codeset names no encoding of ours, a word that is valid UTF-8 is taken as UTF-8;
    // otherwise it stays without encoding and is used byte for byte.
    if (!encoding && isValidUtf8(raw)) {
        encoding = Encoding::Utf8;
    }
    return TextArgument{raw, encoding};
}

std::optional<Text> argumentIn(const TextArgument& argument, Encoding to, std::string& problem) {
    if (!argument.encoding) {
        return Text(argument.bytes);
    }
    const EncodeResult converted = convertText(argument.bytes, *argument.encoding, to);
    if (!converted.ok) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(converted.badCharacter));
        problem = std::string(code) + " 在 " + std::string(encodingLabel(to)) + " 编码中没有";
        return std::nullopt;
    }
    return Text(converted.bytes);
}

}  // namespace vorlane::cli
