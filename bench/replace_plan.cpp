// The list planner and its engines on one generated text, against a plain replace-all of
// the same finds in the same run.
//
//   bench_replace_plan [--mib N] [--repeat R]
//
// A seeded generator writes a GBK text (default 8 MiB): the common GB2312 characters with a
// skewed frequency, full-width punctuation, a little ASCII, CR LF line breaks. Each list is
// applied by ReplacePlan::apply, the best of R runs (default 5):
// - table:    20 characters to 20 others (one one-pass run);
// - one find: 的 to 地 in GB18030 (the one-find path, which walks the whole text);
// - cascade:  的的 to 的 (a pair that goes alone, with the progressive replace);
// - pattern:  a regular expression over the digits;
// - onepass:  2,000 two-character words to single characters, longest match.
// The peer is std::string's find and replace, pair after pair over the whole text (bytes,
// not characters: the same work a sed or perl script does); the ratio is ours over it. The
// 2,000 words have no peer (pair after pair, they take minutes).
// Always exits 0.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "text/Pattern.h"
#include "text/ReplacePlan.h"

namespace {

using Clock = std::chrono::steady_clock;
using vorlane::Encoding;
using vorlane::PairBytes;
using vorlane::ReplacePlan;

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

// The GB2312 characters in order of a skewed frequency (the earlier, the more frequent).
std::vector<std::string> commonCharacters() {
    std::vector<std::string> characters;
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    return characters;
}

std::string makeText(std::size_t size, const std::vector<std::string>& characters) {
    Random random(7);
    const char* const punctuation[] = {"\xA3\xAC", "\xA1\xA3", "\xA3\xBF", "\xA1\xA2"};
    std::string text;
    text.reserve(size + 16);
    std::size_t sinceBreak = 0;
    while (text.size() < size) {
        const std::size_t roll = random.below(100);
        if (roll < 8) {
            text += punctuation[random.below(std::size(punctuation))];
        } else if (roll < 9) {
            text += std::to_string(random.below(3000));
        } else {
            // Rank k drawn with weight about 1 / (k + 3): the minimum of two uniform draws,
            // squared, leans hard towards the front.
            const std::size_t a = random.below(characters.size());
            const std::size_t b = random.below(characters.size());
            const std::size_t k = std::min(a, b) * std::min(a, b) / characters.size();
            text += characters[k];
        }
        if (++sinceBreak > 40 && random.below(30) == 0) {
            text += "\r\n";
            sinceBreak = 0;
        }
    }
    return text;
}

double best(int repeat, const std::function<void()>& run) {
    double fastest = 1e30;
    for (int r = 0; r < repeat; ++r) {
        const Clock::time_point start = Clock::now();
        run();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

PairBytes literal(std::string find, std::string replacement) {
    PairBytes pair;
    pair.find = std::move(find);
    pair.replacement = std::move(replacement);
    return pair;
}

// The peer: every find replaced by its bytes, pair after pair.
std::string plainReplaceAll(std::string text, const std::vector<PairBytes>& pairs) {
    for (const PairBytes& pair : pairs) {
        if (pair.find.empty()) {
            continue;
        }
        std::string out;
        out.reserve(text.size());
        std::size_t copied = 0;
        for (std::size_t at = text.find(pair.find); at != std::string::npos;
             at = text.find(pair.find, copied)) {
            out.append(text, copied, at - copied);
            out += pair.replacement;
            copied = at + pair.find.size();
        }
        out.append(text, copied, std::string::npos);
        text.swap(out);
    }
    return text;
}

void measure(const char* name, Encoding encoding, const std::vector<PairBytes>& pairs,
             vorlane::MatchMode mode, const std::string& text, int repeat) {
    const ReplacePlan plan(encoding, pairs, mode);
    std::uint64_t replacements = 0;
    bool done = true;
    const double ours = best(repeat, [&] {
        const auto result = plan.apply(text, {});
        done = result.status == vorlane::ReplaceStatus::Done;
        replacements = result.replacements;
    });
    std::printf("%-9s %5zu steps %9llu replaced  ours %8.2f ms", name, plan.steps().size(),
                static_cast<unsigned long long>(replacements), ours * 1e3);
    // Pair after pair, a long list would take minutes: no peer for it.
    if (pairs.size() <= 100) {
        const double peer = best(repeat, [&] { (void)plainReplaceAll(text, pairs); });
        std::printf("  plain %8.2f ms  ratio %5.2f", peer * 1e3, ours / peer);
    }
    std::printf("%s\n", done ? "" : "  (not done)");
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mib = 8;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mib") == 0) {
            mib = std::max<std::size_t>(1, std::strtoull(argv[i + 1], nullptr, 10));
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const std::vector<std::string> characters = commonCharacters();
    const std::string text = makeText(mib << 20, characters);
    std::printf("text: %zu bytes of GBK, best of %d runs\n", text.size(), repeat);

    std::vector<PairBytes> table;
    for (std::size_t k = 0; k < 20; ++k) {
        // Frequent characters to rare ones that no find holds.
        table.push_back(literal(characters[k], characters[characters.size() - 1 - k]));
    }
    measure("table", Encoding::Gbk, table, vorlane::MatchMode::InTurn, text, repeat);

    const std::vector<PairBytes> oneFind = {literal("\xB5\xC4", "\xB5\xD8")};  // 的 -> 地
    measure("one find", Encoding::Gb18030, oneFind, vorlane::MatchMode::InTurn, text, repeat);

    const std::vector<PairBytes> cascade = {literal(characters[0] + characters[0], characters[0])};
    measure("cascade", Encoding::Gbk, cascade, vorlane::MatchMode::InTurn, text, repeat);

    auto compiled = vorlane::Pattern::compile("[0-9]+", "#");
    if (auto* pattern = std::get_if<std::shared_ptr<const vorlane::Pattern>>(&compiled)) {
        PairBytes pair;
        pair.pattern = *pattern;
        measure("pattern", Encoding::Gbk, {pair}, vorlane::MatchMode::InTurn, text, repeat);
    }

    std::vector<PairBytes> words;
    Random random(11);
    for (std::size_t k = 0; k < 2000; ++k) {
        words.push_back(literal(characters[random.below(300)] + characters[random.below(300)],
                                characters[characters.size() - 1 - random.below(200)]));
    }
    measure("onepass", Encoding::Gbk, words, vorlane::MatchMode::OnePass, text, repeat);
    return 0;
}
