/*
 * Cuts a text down by its encoding's characters, keeping its one-byte characters (as separate
 * Texts or joined) or what precedes a delimiter; a shared walk steps whole characters after each
 * argument is stopped at its first NUL.
 */
#include "Extraction.h"

#include <cstddef>
#include <string>

#include "CharacterWalk.h"

namespace vorlane {

namespace {

std::string_view asText(std::string_view bytes) {
    // With no NUL, find gives npos and substr keeps the whole view.
    return bytes.substr(0, bytes.find('\0'));
}

// Calls keep(byte) for every kept byte, stepping by characters.
template <typename Keep>
void forEachOneByteCharacter(std::string_view source, Encoding encoding, Keep keep) {
    const std::size_t size = source.size();
    std::size_t i = 0;
    while (i < size) {
        if (static_cast<unsigned char>(source[i]) < 0x80) {
            keep(source[i]);
            ++i;
        } else {
            // A byte of 0x80 or more starts a multi-byte character, so the walk skips the length
            // characterLength gives and its trailing bytes below 0x80 are never mistaken for
            // ASCII.
            i += characterLength(encoding, source, i);
        }
    }
}

}  // namespace

std::vector<Text> extractNonChinese(std::string_view source, Encoding encoding) {
    source = asText(source);
    // Counting first keeps a mostly-ASCII source from doubling the vector's storage.
    std::size_t count = 0;
    forEachOneByteCharacter(source, encoding, [&count](char) { ++count; });
    std::vector<Text> pieces;
    pieces.reserve(count);
    forEachOneByteCharacter(source, encoding,
                            [&pieces](char byte) { pieces.emplace_back(std::string(1, byte)); });
    return pieces;
}

Text extractNonChineseJoined(std::string_view source, Encoding encoding) {
    source = asText(source);
    // The kept bytes can never outnumber the source's, so one allocation of that size is enough
    // and the resize trims it to the count written.
    std::string joined(source.size(), '\0');
    char* to = joined.data();
    forEachOneByteCharacter(source, encoding, [&to](char byte) { *to++ = byte; });
    joined.resize(static_cast<std::size_t>(to - joined.data()));
    return Text(std::move(joined));
}

Text frontOfDelimiter(std::string_view source, std::string_view delimiter, Encoding encoding) {
    source = asText(source);
    delimiter = asText(delimiter);
    if (delimiter.empty()) {
        return Text(source);
    }
    return Text(source.substr(0, findWhole(encoding, source, delimiter)));
}

}  // namespace vorlane
