#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>

namespace vorlane {

// Asks for huge pages under a big buffer that is about to be filled (a text read whole,
// a result): thousands of page faults become a few. Only whole 2 MiB stretches inside
// it are asked for; where the system does not give them, nothing changes.
inline void adviseHugePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (begin + size) & ~(kHuge - 1);
    if (size >= 2 * kHuge && end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

// The first occurrence of `needle` (not empty) in [haystack, haystack + length), found
// byte by byte whatever the characters; nullptr when there is none. Needles of two bytes
// or more are found 16 positions at a time by comparing their first and last bytes at
// once and checking the middle only where both agree: on Chinese text the first byte
// alone (a common lead byte) stops a byte-wise search far too often.
inline const char* findBytes(const char* haystack, std::size_t length, std::string_view needle) {
    const std::size_t m = needle.size();
    if (m > length) {
        return nullptr;
    }
    if (m == 1) {
        return static_cast<const char*>(std::memchr(haystack, needle[0], length));
    }
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    for (; at + m - 1 + 16 <= length; at += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at));
        const __m128i tail =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at + m - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (m == 2 || std::memcmp(haystack + at + bit + 1, needle.data() + 1, m - 2) == 0) {
                return haystack + at + bit;
            }
            mask &= mask - 1;
        }
    }
#endif
    return static_cast<const char*>(
        ::memmem(haystack + at, length - at, needle.data(), needle.size()));
}

// The first byte from 0x80 up in [from, size), or size.
inline std::size_t nextHighByte(const unsigned char* p, std::size_t from, std::size_t size) {
#if defined(__SSE2__)
    for (; from + 16 <= size; from += 16) {
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from))));
        if (mask != 0) {
            return from + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    while (from < size && p[from] < 0x80) {
        ++from;
    }
    return from;
}

// The first byte below 0x80 in [from, size), or size.
inline std::size_t nextLowByte(const unsigned char* p, std::size_t from, std::size_t size) {
#if defined(__SSE2__)
    for (; from + 16 <= size; from += 16) {
        const auto mask = ~static_cast<unsigned>(_mm_movemask_epi8(
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)))) &
                          0xFFFFu;
        if (mask != 0) {
            return from + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    while (from < size && p[from] >= 0x80) {
        ++from;
    }
    return from;
}

// The character walk of a GBK or GB18030 text (the boundaries characterLength gives),
// taken a run of bytes at a time: each byte below 0x80 is a character of its own; a run
// of bytes from 0x80 up that begins on a boundary is two-byte characters at even offsets,
// and when the run is odd its last lead takes the byte after the run as its trail — or,
// in GB18030, with the three bytes after it makes a four-byte character. Runs are found
// 16 bytes at a time, so a Chinese text is walked many times faster than a character at
// a time. Goes forward only.
class DoubleByteWalk {
  public:
    DoubleByteWalk(std::string_view text, bool gb18030)
        : p_(reinterpret_cast<const unsigned char*>(text.data())),
          size_(text.size()),
          gb18030_(gb18030) {}

    // The first boundary at or after `target` (not before the last one given).
    std::size_t boundaryAtOrAfter(std::size_t target) {
        while (at_ < target) {
            if (p_[at_] < 0x80) {
                const std::size_t high = nextHighByte(p_, at_, size_);
                if (high >= target) {
                    at_ = target;  // every byte below 0x80 is a boundary
                    break;
                }
                at_ = high;
            }
            const std::size_t end = nextLowByte(p_, at_, size_);
            if (target < end) {
                at_ = target + ((target - at_) & 1U);
                break;
            }
            stepOver(end);
        }
        return at_;
    }
    // Continues from `boundary`, which the caller knows to be one (at or after the last).
    void restartAt(std::size_t boundary) { at_ = boundary; }
    // Walks to the end; stops early at the first four-byte character when asked to.
    void walkToEnd(bool untilFourByte = false) {
        while (at_ < size_ && !(untilFourByte && fourByte_)) {
            const std::size_t high = nextHighByte(p_, at_, size_);
            if (high == size_) {
                at_ = size_;
                break;
            }
            stepOver(nextLowByte(p_, high, size_), high);
        }
    }
    // What the walk has passed so far: a four-byte character; a two-byte character that
    // begins like a four-byte one (a half character, see hasHalfCharacters).
    bool sawFourByte() const { return fourByte_; }
    bool sawHalfCharacter() const { return half_; }

  private:
    static bool isDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }
    static bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

    // Past the run [start, end) of bytes from 0x80 up, begun on a boundary.
    void stepOver(std::size_t end, std::size_t start) {
        at_ = end;
        if (((end - start) & 1U) == 0 || end == size_) {
            return;  // even; or a lone lead at the very end, a byte of its own
        }
        const unsigned char lead = p_[end - 1];
        if (gb18030_ && isDigit(p_[end]) && isLead(lead)) {
            if (end + 2 < size_ && isLead(p_[end + 1]) && isDigit(p_[end + 2])) {
                fourByte_ = true;
                at_ = end + 3;
                return;
            }
            half_ = true;
        }
        at_ = end + 1;
    }
    void stepOver(std::size_t end) { stepOver(end, at_); }

    const unsigned char* p_;
    std::size_t size_;
    bool gb18030_;
    std::size_t at_ = 0;  // a boundary
    bool fourByte_ = false;
    bool half_ = false;
};

}  // namespace vorlane
