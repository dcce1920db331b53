/*
 * Byte-wise text helpers: measuring, joining, 1-based searching and slicing, splitting, trimming,
 * and turning numbers into display text. Out-of-range positions and counts are clamped or give
 * empty text instead of failing. percentText builds on numberToText.
 */
#include "TextPrimitives.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vorlane {

std::size_t textLength(std::string_view text) {
    return text.size();
}

Text joinTexts(std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (std::string_view part : parts) {
        total += part.size();
    }
    std::string joined;
    // Summing the sizes first lets the appends run without reallocating.
    joined.reserve(total);
    for (std::string_view part : parts) {
        joined.append(part);
    }
    return Text(std::move(joined));
}

long long findText(std::string_view text, std::string_view sought) {
    const std::size_t at = text.find(sought);
    // Turns the 0-based find result into a 1-based position, so an empty `sought`, found at 0,
    // gives 1.
    return at == std::string_view::npos ? -1 : static_cast<long long>(at) + 1;
}

Text textMid(std::string_view text, long long start, long long count) {
    if (start < 1) {
        start = 1;
    }
    const auto size = static_cast<long long>(text.size());
    if (count <= 0 || start > size) {
        return Text();
    }
    // substr clamps the count to what remains: "abc" with start 3 and count 5 gives "c".
    return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

Text textRight(std::string_view text, long long n) {
    if (n <= 0) {
        return Text();
    }
    const auto size = static_cast<long long>(text.size());
    if (n >= size) {
        return Text(text);
    }
    return Text(text.substr(static_cast<std::size_t>(size - n)));
}

std::vector<Text> splitText(std::string_view text, std::string_view delimiter) {
    std::vector<Text> pieces;
    // Without this, find would match an empty delimiter at `from` every time, and the loop would
    // never advance.
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos) {
            // A trailing delimiter leaves an empty last piece: "a,b," splits into "a", "b", "".
            pieces.emplace_back(text.substr(from));
            return pieces;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
}

Text trimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return Text();
    }
    const std::size_t last = text.find_last_not_of(' ');
    return Text(text.substr(first, last - first + 1));
}

std::string numberToText(double value) {
    if (!std::isfinite(value)) {
        // NaN shows as "0"; infinities keep their sign.
        return std::isnan(value) ? "0" : (value > 0 ? "inf" : "-inf");
    }
    char buffer[64];
    // Whole numbers below 1e15 print without a point. -0.0 compares equal to 0, so the ternary
    // returns "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return value == 0 ? "0" : buffer;  // never "-0"
    }
    // Four significant fractional digits: more places when the fraction starts with
    // zeros (0.001234), never more than the double can carry.
    const double fraction = std::fabs(value - std::trunc(value));
    int places = 4;
    if (fraction > 0 && fraction < 0.1) {
        // For 0.001234, -log10 gives about 2.91, floor gives 2, so 6 places print "0.001234".
        places += static_cast<int>(std::floor(-std::log10(fraction)));
    }
    if (places > 15) {
        places = 15;
    }
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        // 2.5 prints as "2.5000" and is cut to "2.5".
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    // A tiny negative value rounds to "-0.000…", which trims to "-0".
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::string percentText(long long position, long long maximum) {
    // 1 of 3 gives 33.3333…, printed with four places as "33.3333%". A zero maximum divides by
    // zero, so 0/0 shows "0%".
    return numberToText(static_cast<double>(position) / static_cast<double>(maximum) * 100.0) + "%";
}

}  // namespace vorlane
