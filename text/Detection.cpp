#include "Detection.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ByteSearch.h"
#include "CharacterWalk.h"

namespace vorlane {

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
        result.refusedAs = "UTF-32";
    } else if (startsWith("\xFF\xFE"sv) || startsWith("\xFE\xFF"sv)) {
        result.refused = true;
        result.refusedAs = "UTF-16";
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
