#include "text/BlockText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using vorlane::BlockText;

namespace {

// splitmix64: the same edits on every run.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string whole(BlockText& text) {
    std::string out;
    text.copyOut(0, text.size(), out);
    return out;
}

}  // namespace

// Appends and many-place edits, held to the same edits on one std::string, with block
// sizes small enough that edits straddle blocks, empty them and overgrow them; every
// stretch copied out agrees, and so does the text taken out at the end.
TEST(BlockTextTest, EditsAgreeWithOnePlainString) {
    struct Row {
        std::size_t blockSize;
        std::size_t findLength;
        std::string replacement;
    };
    const std::vector<Row> rows = {
        {2, 1, ""},    {2, 2, "xyz"}, {3, 2, "q"},     {3, 1, "long replacement"},
        {8, 3, "abc"}, {8, 4, ""},    {16, 1, "0123"}, {8192, 2, "zz"},
    };
    for (const Row& row : rows) {
        std::uint64_t state = row.blockSize * 131 + row.findLength;
        BlockText text(row.blockSize);
        std::string expected;
        for (int round = 0; round < 60; ++round) {
            std::string more;
            for (std::uint64_t k = nextRandom(state) % 40; k > 0; --k) {
                more.push_back(static_cast<char>('a' + nextRandom(state) % 26));
            }
            text.append(more.data(), more.size());
            expected += more;
            // A few sorted, non-overlapping places to edit, some of them side by side.
            std::vector<std::size_t> starts;
            std::size_t at = nextRandom(state) % 5;
            for (int k = 0; k < 12 && at + row.findLength <= expected.size(); ++k) {
                starts.push_back(at);
                at += row.findLength + nextRandom(state) % 2 * (nextRandom(state) % 20);
            }
            text.replaceAll(starts, row.findLength, row.replacement);
            for (std::size_t k = starts.size(); k > 0; --k) {
                expected.replace(starts[k - 1], row.findLength, row.replacement);
            }
            if (round % 3 == 0) {
                text.tidyIfNeeded();
            }
            ASSERT_EQ(text.size(), expected.size()) << row.blockSize << " round " << round;
            ASSERT_EQ(whole(text), expected) << row.blockSize << " round " << round;
            if (!expected.empty()) {
                const std::size_t from = nextRandom(state) % expected.size();
                const std::size_t length = nextRandom(state) % (expected.size() - from + 1);
                std::string part;
                text.copyOut(from, length, part);
                ASSERT_EQ(part, expected.substr(from, length)) << row.blockSize;
            }
        }
        EXPECT_EQ(text.takeAll(), expected) << row.blockSize;
        EXPECT_EQ(text.size(), 0u);
    }
}
