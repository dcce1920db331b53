#include "Random.h"

#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace vorlane {

namespace {

thread_local std::uint64_t state = 0x9E3779B97F4A7C15ull;

std::uint64_t clockTicks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// splitmix64: every seed, however close to the last, gives a well-mixed output.
std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void seedRandomFromClock() {
    state = clockTicks() * 0xD1B54A32D192ED03ull;
}

void seedRandom(unsigned long long seed) {
    state = seed;
}

int randomInRange(int low, int high) {
    const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
    // Multiply-shift keeps the draw unbiased enough for filler and costs no division.
    const auto scaled =
        static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * span) >> 64);
    return low + static_cast<int>(scaled);
}

}  // namespace vorlane
