#include "CharacterWalk.h"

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

}  // namespace vorlane
