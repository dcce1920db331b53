// Scrambles and unscrambles a 10 MB text under the file pass phrase and compares each
// direction with a plain memcpy of the same bytes, measured in the same run. Scrambling
// reseeds from the clock before every filler draw, so "draws only" (that reseed and draw,
// once per plain byte, with nothing else) is the floor it can reach.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/Random.h"
#include "text/Scrambler.h"

using namespace vorlane;

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double bestSeconds(int runs, Work work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// A mix of GBK text, ASCII, spaces and line breaks, without NUL.
std::string makePlain(std::size_t size) {
    const std::string line =
        "\xB5\xDA"
        "1\xD5\xC2 chapter one, \xD6\xD0\xCE\xC4\xA3\xAC text 12345 * end.\r\n";
    std::string plain;
    plain.reserve(size + line.size());
    while (plain.size() < size) {
        plain += line;
    }
    plain.resize(size);
    return plain;
}

}  // namespace

int main() {
    constexpr std::size_t kSize = 10 * 1000 * 1000;
    const std::string plain = makePlain(kSize);
    const double megabytes = static_cast<double>(kSize) / 1e6;
    constexpr int kRuns = 5;

    std::vector<char> copy(kSize);
    const double memcpySeconds = bestSeconds(kRuns * 4, [&] {
        std::memcpy(copy.data(), plain.data(), kSize);
        asm volatile("" : : "r"(copy.data()) : "memory");
    });

    // The floor of scrambling: one clock reseed and one draw per plain byte, and nothing else.
    std::vector<char> drawn(kSize);
    const double drawSeconds = bestSeconds(kRuns, [&] {
        for (char& byte : drawn) {
            seedRandomFromClock();
            byte = fillerAlphabet[static_cast<std::size_t>(randomInRange(1, 112) - 1)];
        }
        asm volatile("" : : "r"(drawn.data()) : "memory");
    });

    Text scrambled;
    const double scrambleSeconds =
        bestSeconds(kRuns, [&] { scrambled = scrambleText(plain, filePass); });
    Text back;
    const double unscrambleSeconds =
        bestSeconds(kRuns, [&] { back = unscrambleText(scrambled, filePass); });

    // The plain text holds "*", so this also runs the separator search to its last "*".
    const bool same = back.view() == plain;
    std::printf("text: %.1f MB of plain text, scrambled %.1f MB, best of %d runs\n", megabytes,
                static_cast<double>(scrambled.size()) / 1e6, kRuns);
    std::printf("%-12s %10.1f MB/s\n", "memcpy", megabytes / memcpySeconds);
    std::printf("%-12s %10.1f MB/s   %6.1fx memcpy time\n", "draws only", megabytes / drawSeconds,
                drawSeconds / memcpySeconds);
    std::printf(
        "%-12s %10.1f MB/s   %6.1fx memcpy time   %5.2fx draws-only time   (goal: >= 100 MB/s)\n",
        "scramble", megabytes / scrambleSeconds, scrambleSeconds / memcpySeconds,
        scrambleSeconds / drawSeconds);
    std::printf("%-12s %10.1f MB/s   %6.1fx memcpy time   (goal: >= 100 MB/s)\n", "unscramble",
                megabytes / unscrambleSeconds, unscrambleSeconds / memcpySeconds);
    std::printf("round trip: %s\n", same ? "ok" : "DIFFERS");
    return 0;
}
