#include "Encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ByteSearch.h"

namespace vorlane {

namespace {

bool isContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

unsigned char byteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

// True when `bytes` is a proper beginning of a well-formed UTF-8 sequence, so that the
// bytes after it decide whether it is one character or several.
bool utf8NeedsMore(std::string_view bytes) {
    const auto lead = byteAt(bytes, 0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (bytes.size() >= length) {
        return false;
    }
    if (bytes.size() >= 2 && (byteAt(bytes, 1) < low || byteAt(bytes, 1) > high)) {
        return false;
    }
    for (std::size_t k = 2; k < bytes.size(); ++k) {
        if (!isContinuation(byteAt(bytes, k))) {
            return false;
        }
    }
    return true;
}

bool isGb18030FourByteStart(std::string_view bytes) {
    return bytes.size() >= 2 && byteAt(bytes, 0) >= 0x81 && byteAt(bytes, 0) <= 0xFE &&
           byteAt(bytes, 1) >= 0x30 && byteAt(bytes, 1) <= 0x39;
}

// The start of the last character of `text` by its own walk (text not empty).
std::size_t lastCharacterStart(Encoding encoding, std::string_view text) {
    std::size_t at = 0;
    std::size_t last = 0;
    while (at < text.size()) {
        last = at;
        at += characterLength(encoding, text, at);
    }
    return last;
}

}  // namespace

namespace {
struct Names {
    std::string_view name;
    std::string_view label;
};
constexpr Names kNames[] = {{"gbk", "GBK"}, {"gb18030", "GB18030"}, {"utf-8", "UTF-8"}};
}  // namespace

std::string_view encodingName(Encoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)].name;
}

std::string_view encodingLabel(Encoding encoding) {
    return kNames[static_cast<std::size_t>(encoding)].label;
}

std::optional<Encoding> encodingFromName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (lower == "gbk") {
        return Encoding::Gbk;
    }
    if (lower == "gb18030") {
        return Encoding::Gb18030;
    }
    if (lower == "utf-8" || lower == "utf8") {
        return Encoding::Utf8;
    }
    return std::nullopt;
}

std::size_t maxCharacterLength(Encoding encoding) {
    return encoding == Encoding::Gbk ? 2 : 4;
}

std::size_t boundaryAtOrAfter(Encoding encoding, std::string_view text, std::size_t known,
                              std::size_t x) {
    if (x >= text.size()) {
        return text.size();
    }
    switch (encoding) {
        case Encoding::Gbk: {
            // A byte below 0x80 ends a character, alone or as a trail byte; in the run of
            // high bytes after it, characters are pairs.
            std::size_t run = x;
            // Eight high bytes at a time: in Chinese text the run goes back to the line's
            // start.
            while (run - known >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, text.data() + run - 8, 8);
                const std::uint64_t low = ~word & 0x8080808080808080ull;  // bytes below 0x80
                if (low != 0) {
                    // The run starts after the last of them (little-endian: highest bit).
                    run = run - 8 + static_cast<std::size_t>(63 - __builtin_clzll(low)) / 8 + 1;
                    return ((x - run) % 2 == 0) ? x : x + 1;
                }
                run -= 8;
            }
            while (run > known && byteAt(text, run - 1) >= 0x80) {
                --run;
            }
            return ((x - run) % 2 == 0) ? x : x + 1;
        }
        case Encoding::Utf8: {
            // Any byte that is not a continuation byte starts a character; a continuation
            // byte is inside a character only when a sequence that starts at most three
            // bytes back covers it.
            if (!isContinuation(byteAt(text, x))) {
                return x;
            }
            const std::size_t stop = (x - known) > 3 ? x - 3 : known;
            for (std::size_t p = x; p > stop;) {
                --p;
                if (!isContinuation(byteAt(text, p))) {
                    const std::size_t end = p + characterLength(encoding, text, p);
                    return end > x ? end : x;
                }
            }
            return x;
        }
        case Encoding::Gb18030: {
            std::size_t at = x;
            while (at > known && !endsEveryCharacter(encoding, byteAt(text, at - 1))) {
                --at;
            }
            while (at < x) {
                at += characterLength(encoding, text, at);
            }
            return at;
        }
    }
    return x;
}

std::size_t findWhole(Encoding encoding, std::string_view text, std::string_view needle,
                      std::size_t from, std::size_t lastStart, std::size_t known) {
    const std::size_t m = needle.size();
    if (m == 0 || m > text.size()) {
        return std::string_view::npos;
    }
    lastStart = std::min(lastStart, text.size() - m);
    if (known > from) {
        known = from;
    }
    while (from <= lastStart) {
        const char* hit = findBytes(text.data() + from, lastStart + m - from, needle);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        const auto at = static_cast<std::size_t>(hit - text.data());
        const std::size_t start = boundaryAtOrAfter(encoding, text, known, at);
        if (start != at) {
            known = from = start;  // every start before it is inside a character
            continue;
        }
        std::size_t end = at;
        while (end < at + m) {
            end += characterLength(encoding, text, end);
        }
        if (end == at + m) {
            return at;
        }
        known = from = at + characterLength(encoding, text, at);
    }
    return std::string_view::npos;
}

bool hasHalfCharacters(Encoding encoding, std::string_view text) {
    if (encoding != Encoding::Gb18030) {
        return false;
    }
    DoubleByteWalk walk(text, true);
    walk.walkToEnd();
    return walk.sawHalfCharacter();
}

bool keepsBoundaries(Encoding encoding, std::string_view find, std::string_view replacement,
                     bool noHalves) {
    if (replacement.empty()) {
        // In gbk a character's length hangs on its first byte only, so the characters on
        // both sides of a removed occurrence stay as they were; the others look ahead.
        return encoding == Encoding::Gbk;
    }
    const std::string_view tail = replacement.substr(lastCharacterStart(encoding, replacement));
    switch (encoding) {
        case Encoding::Gbk:
            return !(tail.size() == 1 && byteAt(tail, 0) >= 0x80);
        case Encoding::Gb18030: {
            // The character before an occurrence is a half character only when the
            // occurrence does not itself begin like a four-byte character, and only in a
            // text that has half characters: none come from a replacement without them.
            if (isGb18030FourByteStart(replacement) && !isGb18030FourByteStart(find) &&
                !(noHalves && !hasHalfCharacters(encoding, replacement))) {
                return false;
            }
            const bool loneLead = tail.size() == 1 && byteAt(tail, 0) >= 0x80;
            const bool mayGrow = tail.size() == 2 && isGb18030FourByteStart(tail);
            return !loneLead && !mayGrow;
        }
        case Encoding::Utf8: {
            if (isContinuation(byteAt(replacement, 0))) {
                return false;
            }
            // A character among the last three bytes that a following byte could make
            // longer: a lead byte whose sequence the end of the replacement cuts.
            const std::size_t r = replacement.size();
            for (std::size_t at = 0; at < r;) {
                if (r - at <= 3 && utf8NeedsMore(replacement.substr(at))) {
                    return false;
                }
                at += characterLength(encoding, replacement, at);
            }
            return true;
        }
    }
    return false;
}

std::vector<std::uint32_t> charactersOf(Encoding encoding, std::string_view text) {
    std::vector<std::uint32_t> characters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(encoding, text, at);
        characters.push_back(characterKey(text.data() + at, length));
        at += length;
    }
    return characters;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    const std::size_t n = bytes.size();
    while (at < n) {
        // Eight ASCII bytes at a time where possible.
        if (at + 8 <= n) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        if (byteAt(bytes, at) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = characterLength(Encoding::Utf8, bytes, at);
        if (length == 1) {
            return false;
        }
        at += length;
    }
    return true;
}

EncodingSniffer::EncodingSniffer(std::string_view rawStart, bool fourByte)
    : rawStart_(rawStart), lookForFourByte_(fourByte) {}

void EncodingSniffer::feed(std::string_view piece, bool last) {
    if (first_ && !piece.empty()) {
        first_ = false;
        bom_ = piece.substr(0, 3) == std::string_view("\xEF\xBB\xBF");
    }
    if (settled()) {
        return;
    }
    if (!multiByte_) {
        multiByte_ = std::any_of(piece.begin(), piece.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    if (validUtf8_) {
        validUtf8_ = isValidUtf8(piece);
        if (last && validUtf8_) {
            return;  // utf-8 (or ASCII) whatever four-byte characters the walk would see
        }
    }
    if (!fourByte_ && lookForFourByte_) {
        DoubleByteWalk walk(piece, true);
        walk.walkToEnd(true);
        fourByte_ = walk.sawFourByte();
    }
}

bool EncodingSniffer::settled() const {
    return bom_ || (!validUtf8_ && (fourByte_ || !lookForFourByte_)) || result().refused;
}

Detection EncodingSniffer::result() const {
    Detection result;
    auto startsWith = [this](std::string_view mark) {
        return std::string_view(rawStart_).substr(0, mark.size()) == mark;
    };
    using namespace std::string_view_literals;
    if (startsWith("\x00\x00\xFE\xFF"sv) || startsWith("\xFF\xFE\x00\x00"sv)) {
        result.refused = true;
        result.problem = "这是 UTF-32 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本";
    } else if (startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv)) {
        result.refused = true;
        result.problem = "这是 UTF-16 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本";
    } else if (bom_) {
        result.encoding = Encoding::Utf8;
        result.bomLength = 3;
    } else if (!multiByte_) {
        // ASCII is the same in all three: taken as gbk
    } else if (validUtf8_) {
        result.encoding = Encoding::Utf8;
    } else if (fourByte_) {
        result.encoding = Encoding::Gb18030;
    }
    return result;
}

namespace {

// A code point that text in UTF-8 plausibly holds: letters and signs of the common
// scripts, CJK, symbols, emoji. What GBK bytes read as UTF-8 give is mostly outside:
// 詩 (D4 8A) is U+050A, 夜 (D2 B9) U+04B9, 山 (C9 BD) U+027D, and four GBK bytes may
// give a code point past the assigned CJK planes.
bool plausibleInUtf8(char32_t c) {
    return (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x45F) ||
           (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x323AF);
}

bool isCyrillicLetter(char32_t c) {
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}
bool isUpperCyrillic(char32_t c) {
    return (c >= 0x410 && c <= 0x42F) || c == 0x401;
}

// Cyrillic as people write it: at least three letters, every word in lower case, upper
// case, or with a capital first. GBK's common characters read as UTF-8 give a Cyrillic
// letter for each character of the row D0 (小 is С, 写 is д), in either case at random.
// `words`: the non-ASCII characters, with one U+0020 where ASCII stood between them.
bool naturalCyrillic(const std::u32string& words) {
    std::size_t letters = 0;
    for (std::size_t start = 0; start < words.size();) {
        std::size_t end = std::min(words.find(U' ', start), words.size());
        std::size_t upper = 0;
        for (std::size_t i = start; i < end; ++i) {
            if (!isCyrillicLetter(words[i])) {
                return false;
            }
            upper += isUpperCyrillic(words[i]) ? 1 : 0;
        }
        const bool capitalised = upper == 1 && isUpperCyrillic(words[start]);
        if (upper != 0 && upper != end - start && !capitalised) {
            return false;
        }
        letters += end - start;
        start = end + 1;
    }
    return letters >= 3;
}

// Valid UTF-8 that is also well-formed GBK/GB18030 (every byte above 0x7F in a two-byte
// character with a GBK trail byte, or a four-byte one) may be either. Short texts are
// read by what they say: GBK when the UTF-8 reading holds a code point no text of that
// kind would, or when it holds only accented Latin, Greek or Cyrillic letters (no ASCII
// letter beside them, and not Cyrillic as people write it) while the GBK reading is all
// common Chinese (GB2312's characters and punctuation).
bool readsAsGbk(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool allCommon = true;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(Encoding::Gb18030, bytes, at);
        if (length == 2) {
            const unsigned char lead = p[at];
            const unsigned char trail = p[at + 1];
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
                return false;  // no GBK character
            }
            allCommon = allCommon && trail >= 0xA1 && trail <= 0xFE &&
                        ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7));
        } else if (length == 1 && p[at] >= 0x80) {
            return false;
        } else if (length == 4) {
            allCommon = false;
        }
        at += length;
    }
    bool onlyLetters = true;
    bool asciiLetters = false;
    std::u32string words;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(Encoding::Utf8, bytes, at);
        char32_t c = p[at];
        if (length > 1) {
            c = utf8Character(p + at, length);
            if (!plausibleInUtf8(c)) {
                return true;
            }
            onlyLetters = onlyLetters && c < 0x460;
            words.push_back(c);
        } else {
            asciiLetters = asciiLetters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!words.empty() && words.back() != U' ') {
                words.push_back(U' ');
            }
        }
        at += length;
    }
    return onlyLetters && !asciiLetters && allCommon && !naturalCyrillic(words);
}

// Up to this size a text valid in both is judged by what it says; longer ones are UTF-8,
// as they always were (a long GBK text is hardly ever valid UTF-8).
constexpr std::size_t kJudgedBelow = 4096;

}  // namespace

namespace {

Detection detect(std::string_view bytes, std::string_view rawStart, bool fourByte) {
    EncodingSniffer sniffer(rawStart.empty() ? bytes.substr(0, 4) : rawStart, fourByte);
    sniffer.feed(bytes, true);
    Detection result = sniffer.result();
    result.fourByteUnknown = !fourByte && !result.refused && result.encoding != Encoding::Utf8;
    if (!result.refused && result.encoding == Encoding::Utf8 && result.bomLength == 0 &&
        bytes.size() < kJudgedBelow && readsAsGbk(bytes)) {
        result.encoding = Encoding::Gbk;
        result.fourByteUnknown = !fourByte;
    }
    return result;
}

}  // namespace

Detection detectEncoding(std::string_view bytes, std::string_view rawStart) {
    return detect(bytes, rawStart, true);
}

Detection detectEncodingQuickly(std::string_view bytes, std::string_view rawStart) {
    return detect(bytes, rawStart, false);
}

Detection takeEncoding(std::string_view bytes, std::string_view rawStart,
                       std::optional<Encoding> forced) {
    return takeEncoding(detectEncoding(bytes, rawStart), forced);
}

Detection takeEncoding(Detection detected, std::optional<Encoding> forced) {
    if (!forced || detected.refused) {
        return detected;
    }
    Detection result;
    result.encoding = *forced;
    result.bomLength = (*forced == Encoding::Utf8) ? (detected.bomLength) : 0;
    return result;
}

}  // namespace vorlane
