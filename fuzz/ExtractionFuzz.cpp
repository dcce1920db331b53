// extractNonChinese, extractNonChineseJoined and frontOfDelimiter on arbitrary bytes,
// each against a plain walk of its rule.
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "tests/text/ProgressiveReference.h"
#include "text/CharacterWalk.h"
#include "text/Extraction.h"
#include "text/Text.h"

using namespace vorlane;

using fuzz::check;

// Input: options (the encoding, modulo 3), delimiter, NUL, source.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input input = fuzz::splitInput(data, size, 2);
    static constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    const Encoding encoding = kEncodings[input.options % 3];
    const std::string_view delimiter = input.field(0);  // never holds a NUL
    const std::string_view raw = input.field(1);
    const Text source(raw);

    // The expected result comes from walking the characters by characterLength. Each single-byte
    // character below 0x80 is kept; multi-byte characters and single bytes at 0x80 or above are
    // dropped.
    std::string kept;
    for (std::size_t i = 0; i < source.size();) {
        const std::size_t length = characterLength(encoding, source.view(), i);
        if (length == 1 && source.byteAt(i) < 0x80) {
            kept.push_back(static_cast<char>(source.byteAt(i)));
        }
        i += length;
    }
    const std::vector<Text> pieces = extractNonChinese(raw, encoding);
    // extractNonChinese must give one one-byte Text per kept byte, in order, and the joined form
    // must equal those bytes end to end.
    check(pieces.size() == kept.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        check(pieces[i].size() == 1 && pieces[i].byteAt(0) == static_cast<unsigned char>(kept[i]));
    }
    check(extractNonChineseJoined(raw, encoding).bytes() == kept);

    // The first occurrence whose ends are both boundaries of the walk.
    const std::vector<bool> boundary = reference::boundariesOf(source.bytes(), encoding);
    // cut starts at the source's end, so with no match, or with an empty delimiter,
    // frontOfDelimiter must return the whole source.
    std::size_t cut = source.size();
    if (!delimiter.empty()) {
        for (std::size_t at = 0; at + delimiter.size() <= source.size(); ++at) {
            // A match counts only when both its start and its end fall on character boundaries of
            // the reference walk. A delimiter whose bytes occur inside a multi-byte character is
            // therefore passed over.
            if (source.view().compare(at, delimiter.size(), delimiter) == 0 && boundary[at] &&
                boundary[at + delimiter.size()]) {
                cut = at;
                break;
            }
        }
    }
    check(frontOfDelimiter(raw, delimiter, encoding).view() == source.view().substr(0, cut));
    return 0;
}
