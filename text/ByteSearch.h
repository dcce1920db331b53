#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlane {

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

}  // namespace vorlane
