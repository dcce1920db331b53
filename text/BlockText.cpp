/*
 * Holds a long text as a list of blocks of about blockSize_ bytes, with a Fenwick tree over the
 * block sizes that maps a byte position to its block in logarithmic time. append fills the last
 * block and opens new ones, copyOut reads a range across blocks, and replaceAll rewrites sorted
 * match positions in one pass. tree_ is 1-based (entry 0 unused) and must agree with the block
 * sizes after every change; tidy rebuilds both when blocks grow too large or too small.
 */
#include "BlockText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {

void BlockText::append(const char* bytes, std::size_t length) {
    while (length > 0) {
        if (blocks_.empty() || blocks_.back().size() >= blockSize_) {
            pushBlock();
        }
        std::string& last = blocks_.back();
        const std::size_t take = std::min(length, blockSize_ - last.size());
        last.append(bytes, take);
        addToTree(blocks_.size() - 1, take);
        total_ += take;
        bytes += take;
        length -= take;
    }
}

void BlockText::copyOut(std::size_t pos, std::size_t length, std::string& out) {
    out.clear();
    if (length == 0) {
        return;
    }
    // Needs pos + length within the text; the loop carries on through the following blocks from
    // the located offset.
    auto [index, offset] = locate(pos);
    while (out.size() < length) {
        const std::string& block = blocks_[index];
        const std::size_t take = std::min(block.size() - offset, length - out.size());
        out.append(block, offset, take);
        ++index;
        offset = 0;
    }
}

void BlockText::replaceAll(const std::vector<std::size_t>& starts, std::size_t length,
                           std::string_view replacement) {
    // starts are positions in the text before this call, ascending and not overlapping, each with
    // length bytes; delta carries how far earlier replacements have moved the later ones.
    const std::ptrdiff_t change =
        static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(length);
    std::ptrdiff_t delta = 0;
    bool huge = false;
    std::size_t k = 0;
    while (k < starts.size()) {
        const std::size_t pos =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k]) + delta);
        auto [index, offset] = locate(pos);
        // Pulls bytes from the following blocks so that the whole match lies in this block.
        gatherInto(index, offset + length);
        std::string& block = blocks_[index];
        const std::size_t blockStart = pos - offset;
        std::size_t group = 1;
        // Later matches that already lie wholly inside this block are grouped, so the block is
        // rebuilt only once.
        while (k + group < starts.size()) {
            const std::size_t next =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k + group]) + delta) -
                blockStart;
            if (next + length > block.size()) {
                break;
            }
            ++group;
        }
        if (group == 1) {
            block.replace(offset, length, replacement);
        } else {
            std::string rebuilt;
            rebuilt.reserve(block.size() + group * replacement.size());
            std::size_t copied = 0;
            for (std::size_t g = 0; g < group; ++g) {
                const std::size_t at =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k + g]) + delta) -
                    blockStart;
                rebuilt.append(block, copied, at - copied);
                rebuilt.append(replacement);
                copied = at + length;
            }
            rebuilt.append(block, copied, std::string::npos);
            block.swap(rebuilt);
        }
        const std::ptrdiff_t grown = change * static_cast<std::ptrdiff_t>(group);
        // A shrink is passed as a wrapped unsigned amount, and the unsigned sums in the tree wrap
        // back to the right sizes.
        addToTree(index, static_cast<std::size_t>(grown));
        total_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(total_) + grown);
        delta += grown;
        if (block.size() > 2 * blockSize_ ||
            (block.size() < blockSize_ / 8 && index + 1 < blocks_.size())) {
            untidy_ = true;
        }
        huge = huge || block.size() > 8 * blockSize_;
        k += group;
    }
    // A block that grew far past its size would make later edits in it slow; the
    // rest can wait for the end of the pass.
    if (huge) {
        tidy();
    }
}

std::string BlockText::takeAll() {
    std::string out;
    out.reserve(total_);
    for (std::string& block : blocks_) {
        out += block;
        std::string().swap(block);
    }
    blocks_.clear();
    tree_.assign(1, 0);
    total_ = 0;
    return out;
}

void BlockText::pushBlock() {
    blocks_.emplace_back();
    blocks_.back().reserve(blockSize_);
    const std::size_t i = blocks_.size();  // 1-based tree index of the new block
    // The new node covers blocks (i - lowbit(i), i]; all but the new one already exist.
    tree_.push_back(prefix(i - 1) - prefix(i - (i & (~i + 1))));
}

std::size_t BlockText::prefix(std::size_t count) const {
    std::size_t sum = 0;
    for (std::size_t i = count; i > 0; i -= i & (~i + 1)) {
        sum += tree_[i];
    }
    return sum;
}

void BlockText::addToTree(std::size_t index, std::size_t amount) {
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) {
        tree_[i] += amount;
    }
}

std::pair<std::size_t, std::size_t> BlockText::locate(std::size_t pos) const {
    // Positions in the last block, where appends land, skip the tree search.
    const std::size_t lastStart = total_ - blocks_.back().size();
    if (pos >= lastStart) {
        return {blocks_.size() - 1, pos - lastStart};
    }
    std::size_t index = 0;
    std::size_t rest = pos;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) {
        step *= 2;
    }
    // Halving steps take each node whose sum still fits in rest, leaving index as the count of
    // blocks wholly before pos. Example: sizes 4, 4, 4 give tree_ = {0, 4, 8, 4}; pos 5 skips node
    // 2 (8 > 5) and takes node 1 (4), returning block 1, offset 1.
    for (; step > 0; step /= 2) {
        if (index + step < tree_.size() && tree_[index + step] <= rest) {
            index += step;
            rest -= tree_[index];
        }
    }
    return {index, rest};
}

void BlockText::gatherInto(std::size_t index, std::size_t need) {
    std::size_t from = index + 1;
    // Needs at least need bytes from this block onward. A source emptied on the way stays in the
    // list as an empty block until tidy.
    while (blocks_[index].size() < need) {
        std::string& source = blocks_[from];
        const std::size_t take = std::min(source.size(), need - blocks_[index].size());
        blocks_[index].append(source, 0, take);
        source.erase(0, take);
        addToTree(index, take);
        addToTree(from, static_cast<std::size_t>(0) - take);
        if (source.empty()) {
            untidy_ = true;
        }
        ++from;
    }
}

void BlockText::tidy() {
    std::vector<std::string> tidied;
    tidied.reserve(blocks_.size() + 8);
    for (std::string& block : blocks_) {
        if (block.empty()) {
            continue;
        }
        // Two neighbours are merged when either is under half a block, so the small and empty
        // pieces left by edits disappear.
        if (!tidied.empty() &&
            (tidied.back().size() < blockSize_ / 2 || block.size() < blockSize_ / 2)) {
            tidied.back() += block;
        } else {
            tidied.push_back(std::move(block));
        }
        if (tidied.back().size() > 2 * blockSize_) {
            std::string big = std::move(tidied.back());
            tidied.pop_back();
            std::size_t at = 0;
            // A block over twice the size is cut into blockSize_ pieces; the last piece keeps
            // between one and two block sizes.
            while (big.size() - at > 2 * blockSize_) {
                tidied.emplace_back(big, at, blockSize_);
                at += blockSize_;
            }
            tidied.emplace_back(big, at, std::string::npos);
        }
    }
    // At least one block must remain, since locate reads blocks_.back().
    if (tidied.empty()) {
        tidied.emplace_back();
    }
    blocks_.swap(tidied);
    tree_.assign(blocks_.size() + 1, 0);
    // Builds the tree in linear time: each node, once complete, adds its sum to the parent that
    // covers it.
    for (std::size_t i = 1; i <= blocks_.size(); ++i) {
        tree_[i] += blocks_[i - 1].size();
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= blocks_.size()) {
            tree_[parent] += tree_[i];
        }
    }
    untidy_ = false;
}

}  // namespace vorlane
