#include "Scrambler.h"

#include <cstddef>
#include <string>

#include "Notifier.h"
#include "Random.h"
#include "TextPrimitives.h"

namespace vorlane {

// 112 bytes, 82 characters, 46 distinct byte values. The two-byte characters keep the
// count of byte values low: the punctuation shares the leads A1 and A3 and trails from
// A1-AF, the ideographs lead with AA-AF and trail with the lower-case letters below.
// "*" is among the ASCII symbols on purpose: a filler may look like the separator.
const std::string_view fillerAlphabet{
    // 猶獄玥玦琺瑄環璽產甦痠痲
    "\xAA\x71\xAA\x7A\xAB\x68\xAB\x69\xAC\x6D\xAC\x75\xAD\x68\xAD\x74\xAE\x61\xAE\x64\xAF\x69"
    "\xAF\x71"
    // 、。·—～…‘’
    "\xA1\xA2\xA1\xA3\xA1\xA4\xA1\xAA\xA1\xAB\xA1\xAD\xA1\xAE\xA1\xAF"
    // ！＂＃￥＊＋，－．／
    "\xA3\xA1\xA3\xA2\xA3\xA3\xA3\xA4\xA3\xAA\xA3\xAB\xA3\xAC\xA3\xAD\xA3\xAE\xA3\xAF"
    "abcdefhikmnoqrtuwzaeiounrtmhq"
    "703915824675"
    "*!#%&+?~*#!",
    112};

// 青山不改yunshen绿水长流buzhichu明月照松间huaqian清泉石上流
const std::string_view filePass{
    "\xC7\xE0\xC9\xBD\xB2\xBB\xB8\xC4"
    "yunshen"
    "\xC2\xCC\xCB\xAE\xB3\xA4\xC1\xF7"
    "buzhichu"
    "\xC3\xF7\xD4\xC2\xD5\xD5\xCB\xC9\xBC\xE4"
    "huaqian"
    "\xC7\xE5\xC8\xAA\xCA\xAF\xC9\xCF\xC1\xF7",
    58};

const std::string_view captionPass{"moonlit harbors guard 1024 drifting lanterns97531", 49};

namespace {

constexpr char kSeparator = '*';

std::string_view asText(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

// The generator is reseeded from the clock before every single draw. That clock read is
// most of the cost of scrambling, so nothing else is wrapped around it.
inline char drawFiller() {
    seedRandomFromClock();
    return fillerAlphabet[static_cast<std::size_t>(
        randomInRange(1, static_cast<int>(fillerAlphabet.size())) - 1)];
}

// Trimming the outer spaces of the tail after `star` drops the pad space.
bool tailMatches(std::string_view restored, std::size_t star, std::string_view pass) {
    return trimSpaces(restored.substr(star + 1)).view() == pass;
}

}  // namespace

Text scrambleText(std::string_view plain, std::string_view pass) {
    plain = asText(plain);
    pass = asText(pass);

    // The marked text is plain + mark; the mark stays apart so the plain bytes are read
    // in place instead of being copied once more.
    std::string mark;
    if (!pass.empty()) {
        mark.reserve(pass.size() + 2);
        mark.push_back(kSeparator);
        mark.append(pass);
        if (pass.size() % 2 == 0) {
            mark.push_back(' ');
        }
    }
    const std::size_t plainSize = plain.size();
    const std::size_t n = plainSize + mark.size();
    auto marked = [&](std::size_t i) { return i < plainSize ? plain[i] : mark[i - plainSize]; };

    if (n <= 3) {
        std::string reversed(n, '\0');
        for (std::size_t i = 0; i < n; ++i) {
            reversed[n - 1 - i] = marked(i);
        }
        return Text(std::move(reversed));
    }

    const std::size_t k = n / 2;
    const bool odd = n % 2 != 0;
    std::string out(odd ? 2 * n - 1 : 2 * n, '\0');
    char* to = out.data();
    for (std::size_t j = 0; j < k; ++j) {
        *to++ = marked(2 * j);
        *to++ = drawFiller();
    }
    for (std::size_t j = 0; j < k; ++j) {
        *to++ = marked(2 * j + 1);
        *to++ = drawFiller();
    }
    if (odd) {
        *to = marked(n - 1);
    }
    return Text(std::move(out));
}

UnscrambleResult unscrambleChecked(std::string_view scrambled, std::string_view pass) {
    scrambled = asText(scrambled);
    pass = asText(pass);

    const std::size_t m = scrambled.size();
    if (m <= 3) {
        const bool marked = scrambled.find(kSeparator) != std::string_view::npos;
        return {Text(std::string(scrambled.rbegin(), scrambled.rend())), false, !marked};
    }

    // Data bytes stand at the odd (1-based) positions: d(i) is scrambled[2 * (i - 1)].
    // The first half of them held the marked text's odd bytes, the second half its even
    // bytes, and an odd count ends with the marked text's last byte.
    const std::size_t k = (m + 1) / 2;
    const std::size_t h = k / 2;
    std::string restored(k, '\0');
    const char* data = scrambled.data();
    char* to = restored.data();
    for (std::size_t i = 0; i < h; ++i) {
        to[2 * i] = data[2 * i];
        to[2 * i + 1] = data[2 * (i + h)];
    }
    if (k % 2 != 0) {
        to[k - 1] = data[2 * (k - 1)];
    }

    const std::size_t first = restored.find(kSeparator);
    if (first == std::string::npos) {
        return {Text(std::move(restored)), false, true};
    }
    std::size_t star = first;
    if (!tailMatches(restored, first, pass)) {
        // A plain text with a "*" of its own puts the separator at the last "*", not the
        // first; checking only the first would refuse the right pass phrase and lose the text.
        const std::size_t last = restored.rfind(kSeparator);
        if (last == first || !tailMatches(restored, last, pass)) {
            return {Text(), true, false};
        }
        star = last;
    }
    restored.resize(star);
    return {Text(std::move(restored)), false, false};
}

Text unscrambleText(std::string_view scrambled, std::string_view pass) {
    UnscrambleResult result = unscrambleChecked(scrambled, pass);
    if (result.mismatch) {
        notifyUser(kPassMismatchMessage);
    }
    return std::move(result.text);
}

}  // namespace vorlane
