#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlane {

// The working text of the progressive replace's cascade path: blocks of a few KiB, a
// Fenwick tree over their sizes to find the block of a position, edits that rebuild only
// the blocks they touch, so that an edit far from the end moves one block, not the whole
// tail. Blocks may be empty or oversized between tidy-ups.
class BlockText {
  public:
    explicit BlockText(std::size_t blockSize) : blockSize_(std::max<std::size_t>(blockSize, 2)) {}

    std::size_t size() const { return total_; }

    // Adds bytes at the end.
    void append(const char* bytes, std::size_t length);

    // Copies [pos, pos + length) to `out` (replacing its content).
    void copyOut(std::size_t pos, std::size_t length, std::string& out);

    // Replaces `length` bytes at each of `starts` (sorted, non-overlapping, positions in
    // the text as it is now) by `replacement`. Blocks with several edits are rebuilt once.
    void replaceAll(const std::vector<std::size_t>& starts, std::size_t length,
                    std::string_view replacement);

    // Tidies up (below) after edits that left blocks empty or far from their size.
    void tidyIfNeeded() {
        if (untidy_) {
            tidy();
        }
    }

    // The whole text, leaving this one empty.
    std::string takeAll();

  private:
    void pushBlock();

    // Sum of the sizes of the first `count` blocks.
    std::size_t prefix(std::size_t count) const;

    // Adds `amount` (modulo 2^64, so shrinking works) to block `index`'s size.
    void addToTree(std::size_t index, std::size_t amount);

    // The block holding byte `pos` (< size()) and the offset in it.
    std::pair<std::size_t, std::size_t> locate(std::size_t pos) const;

    // Moves bytes from the following blocks to the end of block `index` until it holds
    // at least `need` bytes (an edit that straddles a block boundary).
    void gatherInto(std::size_t index, std::size_t need);

    // Re-chunks the blocks so that every block but the last holds blockSize_ / 2 to
    // 2 x blockSize_ bytes, then rebuilds the tree. Positions are absolute, so nothing that
    // refers into the text needs fixing up.
    void tidy();

    const std::size_t blockSize_;  // target bytes per block
    std::vector<std::string> blocks_;
    std::vector<std::size_t> tree_ = std::vector<std::size_t>(1, 0);
    std::size_t total_ = 0;
    bool untidy_ = false;
};

}  // namespace vorlane
