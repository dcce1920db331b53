#include "ProgressiveReplace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How the rule is computed fast.
//
// After a pass, every occurrence left in the buffer overlaps text that pass inserted:
// an occurrence lying wholly in untouched text would have been found by the left-to-right
// scan. Between passes the buffer only grows at its end. So a pass can only match at
// positions near the last pass's insertions ("windows") or near the end ("the tail"),
// and scanning just those positions, in order and carrying the scan position from one
// window to the next, reproduces the whole-buffer scan exactly.
//
// Two paths:
// - When no occurrence of find can ever overlap an inserted replacement
//   (replacementCanCascade is false), the buffer is free of find after every pass, each
//   pass only meets the newest bytes, and the greedy choices of the rule are those of one
//   replace-all over the whole text: that is what runs.
// - Otherwise the buffer is kept in blocks of a few KiB (an edit far from the end moves
//   one block, not the whole tail), positions are absolute (a pass edits left to right,
//   so a running delta maps positions as the pass found them to positions now), and a
//   window is kept for the next pass only if an occurrence is already complete in it.
//   With no window left the buffer holds no occurrence, so input is copied in bulk up to
//   the next occurrence found with a substring search.

namespace vorlane {

namespace {

constexpr std::size_t kCheckpointBytes = 8192;  // work between two checkpoint calls
constexpr std::size_t kWindowSlack = 32;        // windows closer than this are merged

// The first occurrence of `needle` in [haystack, haystack + length), or nullptr.
// Needles of two bytes or more are found 16 positions at a time by comparing their first
// and last bytes at once and checking the middle only where both agree: on Chinese text
// the first byte alone (a common lead byte) stops a byte-wise search far too often.
const char* findBytes(const char* haystack, std::size_t length, std::string_view needle) {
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

bool isLead(char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
}

// The first character boundary at or after x, given a boundary `known` <= x. A byte below
// 0x80 always ends a character (alone or as a trail byte), so only the run of high bytes
// right before x needs counting; a lone last lead byte ends at the end of the text.
std::size_t nextBoundary(std::string_view text, std::size_t known, std::size_t x) {
    if (x >= text.size()) {
        return text.size();
    }
    std::size_t run = x;
    while (run > known && isLead(text[run - 1])) {
        --run;
    }
    return ((x - run) % 2 == 0) ? x : x + 1;
}

// True when, for some L >= 1, the last L bytes of `tail` equal the first L bytes of `head`.
bool suffixMeetsPrefix(std::string_view tail, std::string_view head) {
    // Prefix function over head, then run tail through it (Knuth-Morris-Pratt).
    std::vector<std::size_t> border(head.size(), 0);
    for (std::size_t i = 1, k = 0; i < head.size(); ++i) {
        while (k > 0 && head[i] != head[k]) {
            k = border[k - 1];
        }
        if (head[i] == head[k]) {
            ++k;
        }
        border[i] = k;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        while (k > 0 && (k == head.size() || tail[i] != head[k])) {
            k = border[k - 1];
        }
        if (k < head.size() && tail[i] == head[k]) {
            ++k;
        }
    }
    return k > 0;
}

bool keepGoing(const ReplaceCheckpoint& checkpoint) {
    return !checkpoint || checkpoint();
}

ReplaceResult finished(std::string&& bytes, std::size_t bound) {
    if (bytes.size() > bound) {
        return {{}, ReplaceStatus::TooLarge};
    }
    return {Text(std::move(bytes)), ReplaceStatus::Done};
}

// One left-to-right replace-all: the rule's result for pairs that cannot cascade.
ReplaceResult replaceAllOnce(std::string_view text, std::string_view find,
                             std::string_view replacement, const ReplaceCheckpoint& checkpoint,
                             std::size_t bound) {
    const std::size_t n = text.size();
    const std::size_t m = find.size();
    const bool grows = replacement.size() > m;
    // With a replacement as long as find, copy everything once and overwrite in place.
    const bool inPlace = replacement.size() == m;
    std::string out;
    if (inPlace) {
        out.assign(text);
    } else {
        out.reserve(grows ? std::min(n + n / 8, bound) : n);
    }
    std::size_t copied = 0;
    std::size_t scan = 0;
    while (scan < n) {
        const std::size_t chunkEnd = std::min(n, scan + kCheckpointBytes);
        const std::size_t searchEnd = std::min(n, chunkEnd + m - 1);
        while (const char* hit = findBytes(text.data() + scan, searchEnd - scan, find)) {
            const std::size_t at = static_cast<std::size_t>(hit - text.data());
            if (inPlace) {
                std::memcpy(out.data() + at, replacement.data(), m);
            } else {
                out.append(text.data() + copied, at - copied);
                out.append(replacement);
            }
            copied = at + m;
            scan = copied;
            // What is built plus what is left can only grow: past the bound it stays past.
            if (grows && out.size() + (n - copied) > bound) {
                return {{}, ReplaceStatus::TooLarge};
            }
        }
        scan = std::max(scan, chunkEnd);
        if (!keepGoing(checkpoint)) {
            return {{}, ReplaceStatus::Stopped};
        }
    }
    if (!inPlace) {
        out.append(text.data() + copied, n - copied);
    }
    return finished(std::move(out), bound);
}

// The working text of the cascade path: blocks of a few KiB, a Fenwick tree over
// their sizes to find the block of a position, edits that rebuild only the blocks they
// touch. Blocks may be empty or oversized between tidy-ups.
class BlockText {
  public:
    explicit BlockText(std::size_t blockSize) : blockSize_(std::max<std::size_t>(blockSize, 2)) {}

    std::size_t size() const { return total_; }

    void append(const char* bytes, std::size_t length) {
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

    // Copies [pos, pos + length) to `out` (replacing its content).
    void copyOut(std::size_t pos, std::size_t length, std::string& out) {
        out.clear();
        if (length == 0) {
            return;
        }
        auto [index, offset] = locate(pos);
        while (out.size() < length) {
            const std::string& block = blocks_[index];
            const std::size_t take = std::min(block.size() - offset, length - out.size());
            out.append(block, offset, take);
            ++index;
            offset = 0;
        }
    }

    // Replaces `length` bytes at each of `starts` (sorted, non-overlapping, positions in
    // the text as it is now) by `replacement`. Blocks with several edits are rebuilt once.
    void replaceAll(const std::vector<std::size_t>& starts, std::size_t length,
                    std::string_view replacement) {
        const std::ptrdiff_t change =
            static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(length);
        std::ptrdiff_t delta = 0;
        bool huge = false;
        std::size_t k = 0;
        while (k < starts.size()) {
            const std::size_t pos =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k]) + delta);
            auto [index, offset] = locate(pos);
            gatherInto(index, offset + length);
            std::string& block = blocks_[index];
            const std::size_t blockStart = pos - offset;
            std::size_t group = 1;
            while (k + group < starts.size()) {
                const std::size_t next =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts[k + group]) +
                                             delta) -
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
                    const std::size_t at = static_cast<std::size_t>(
                                               static_cast<std::ptrdiff_t>(starts[k + g]) + delta) -
                                           blockStart;
                    rebuilt.append(block, copied, at - copied);
                    rebuilt.append(replacement);
                    copied = at + length;
                }
                rebuilt.append(block, copied, std::string::npos);
                block.swap(rebuilt);
            }
            const std::ptrdiff_t grown = change * static_cast<std::ptrdiff_t>(group);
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

    void tidyIfNeeded() {
        if (untidy_) {
            tidy();
        }
    }

    std::string takeAll() {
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

  private:
    void pushBlock() {
        blocks_.emplace_back();
        blocks_.back().reserve(blockSize_);
        const std::size_t i = blocks_.size();  // 1-based tree index of the new block
        // The new node covers blocks (i - lowbit(i), i]; all but the new one already exist.
        tree_.push_back(prefix(i - 1) - prefix(i - (i & (~i + 1))));
    }

    // Sum of the sizes of the first `count` blocks.
    std::size_t prefix(std::size_t count) const {
        std::size_t sum = 0;
        for (std::size_t i = count; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }

    // Adds `amount` (modulo 2^64, so shrinking works) to block `index`'s size.
    void addToTree(std::size_t index, std::size_t amount) {
        for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) {
            tree_[i] += amount;
        }
    }

    // The block holding byte `pos` (< size()) and the offset in it.
    std::pair<std::size_t, std::size_t> locate(std::size_t pos) const {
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
        for (; step > 0; step /= 2) {
            if (index + step < tree_.size() && tree_[index + step] <= rest) {
                index += step;
                rest -= tree_[index];
            }
        }
        return {index, rest};
    }

    // Moves bytes from the following blocks to the end of block `index` until it holds
    // at least `need` bytes (an edit that straddles a block boundary).
    void gatherInto(std::size_t index, std::size_t need) {
        std::size_t from = index + 1;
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

    // Re-chunks the blocks so that every block but the last holds blockSize_ / 2 to
    // 2 x blockSize_ bytes, then rebuilds the tree. Positions are absolute, so nothing that
    // refers into the text needs fixing up.
    void tidy() {
        std::vector<std::string> tidied;
        tidied.reserve(blocks_.size() + 8);
        for (std::string& block : blocks_) {
            if (block.empty()) {
                continue;
            }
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
                while (big.size() - at > 2 * blockSize_) {
                    tidied.emplace_back(big, at, blockSize_);
                    at += blockSize_;
                }
                tidied.emplace_back(big, at, std::string::npos);
            }
        }
        if (tidied.empty()) {
            tidied.emplace_back();
        }
        blocks_.swap(tidied);
        tree_.assign(blocks_.size() + 1, 0);
        for (std::size_t i = 1; i <= blocks_.size(); ++i) {
            tree_[i] += blocks_[i - 1].size();
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= blocks_.size()) {
                tree_[parent] += tree_[i];
            }
        }
        untidy_ = false;
    }

    const std::size_t blockSize_;  // target bytes per block
    std::vector<std::string> blocks_;
    std::vector<std::size_t> tree_ = std::vector<std::size_t>(1, 0);
    std::size_t total_ = 0;
    bool untidy_ = false;
};

// The cascade-capable computation of the rule (see the top of this file).
class CascadeReplacer {
  public:
    CascadeReplacer(std::string_view text, std::string_view find, std::string_view replacement,
                    const ReplaceCheckpoint& checkpoint, std::size_t bound,
                    const detail::CascadeTuning& tuning)
        : text_(text),
          find_(find),
          replacement_(replacement),
          checkpoint_(checkpoint),
          bound_(bound),
          grows_(replacement.size() > find.size()),
          feedsItself_(grows_ &&
                       findBytes(replacement.data(), replacement.size(), find) != nullptr),
          passChunk_(std::max<std::size_t>(tuning.passChunk, 1)),
          inputChunk_(std::max<std::size_t>(tuning.inputChunk, 1)),
          buffer_(tuning.blockSize) {}

    ReplaceResult run() {
        const std::size_t n = text_.size();
        const std::size_t m = find_.size();
        std::size_t i = 0;  // always a character boundary
        while (i < n) {
            if (windows_.empty()) {
                // The buffer holds no occurrence: only one that reaches into new input can
                // appear, so copy input up to the first such occurrence, then pass once.
                // The search reaches one byte past the chunk in case the chunk's end
                // splits a character; an occurrence found there is still the first.
                const std::size_t limit = std::min(n, i + inputChunk_);
                const std::size_t searchEnd = std::min(n, limit + 1);
                std::size_t matchStart = 0;
                std::size_t matchEnd = 0;  // in input positions; 0 = none up to searchEnd
                const std::size_t tail = std::min(m - 1, buffer_.size());
                if (tail > 0) {
                    buffer_.copyOut(buffer_.size() - tail, tail, scratch_);
                    scratch_.append(text_.data() + i, std::min(searchEnd - i, m - 1));
                    if (const char* hit = findBytes(scratch_.data(), scratch_.size(), find_)) {
                        const auto at = static_cast<std::size_t>(hit - scratch_.data());
                        matchStart = buffer_.size() - tail + at;
                        matchEnd = i + at + m - tail;
                    }
                }
                if (matchEnd == 0) {
                    if (const char* hit = findBytes(text_.data() + i, searchEnd - i, find_)) {
                        const auto at = static_cast<std::size_t>(hit - text_.data());
                        matchStart = buffer_.size() + (at - i);
                        matchEnd = at + m;
                    }
                }
                if (matchEnd == 0) {
                    // The chunk's character boundary is limit or limit + 1, and no
                    // occurrence ends at or before it: every pass up to there finds nothing.
                    const std::size_t j = nextBoundary(text_, i, limit);
                    buffer_.append(text_.data() + i, j - i);
                    work_ += j - i;
                    i = j;
                } else {
                    // Passes before the character that completes the occurrence find
                    // nothing; the pass after it is the first that does work.
                    const std::size_t stop = nextBoundary(text_, i, matchEnd);
                    buffer_.append(text_.data() + i, stop - i);
                    work_ += stop - i;
                    i = stop;
                    windows_.push_back({matchStart, buffer_.size() - m + 1});
                    if (!pass() || certainlyTooLarge(n - i)) {
                        return {{}, status_};
                    }
                }
            } else {
                const std::size_t take = (isLead(text_[i]) && i + 1 < n) ? 2 : 1;
                const std::size_t before = buffer_.size();
                buffer_.append(text_.data() + i, take);
                work_ += take;
                i += take;
                addWindow(windows_, before >= m ? before - m + 1 : 0,
                          buffer_.size() >= m ? buffer_.size() - m + 1 : 0);
                if (!pass() || certainlyTooLarge(n - i)) {
                    return {{}, status_};
                }
            }
            if (!checkpointDue()) {
                return {{}, ReplaceStatus::Stopped};
            }
        }
        return finished(buffer_.takeAll(), bound_);
    }

  private:
    struct Window {
        std::size_t first;  // candidate start positions [first, end)
        std::size_t end;
    };

    static void addWindow(std::vector<Window>& windows, std::size_t first, std::size_t end) {
        if (first >= end) {
            return;
        }
        if (!windows.empty() && first <= windows.back().end + kWindowSlack) {
            windows.back().end = std::max(windows.back().end, end);
            return;
        }
        windows.push_back({first, end});
    }

    bool checkpointDue() {
        if (work_ < kCheckpointBytes) {
            return true;
        }
        work_ = 0;
        return keepGoing(checkpoint_);
    }

    // When the replacement holds find, each inserted copy holds an occurrence at least
    // find's length away from the next copy's, so the next pass has at least as many
    // non-overlapping occurrences, and the greedy scan, which finds a largest set of
    // them, makes at least as many replacements. Every remaining character brings one
    // more pass, so the result is at least this long: past the bound already, it is
    // TooLarge now rather than after building the bound's worth of text.
    bool certainlyTooLarge(std::size_t bytesLeft) {
        if (!feedsItself_ || passMatches_ == 0) {
            return false;
        }
        const std::size_t passesLeft = (bytesLeft + 1) / 2;
        const std::size_t room = bound_ - std::min(bound_, buffer_.size());
        std::size_t perPass = 0;
        std::size_t atLeast = 0;
        const std::size_t growth = replacement_.size() - find_.size();
        if (__builtin_mul_overflow(passMatches_, growth, &perPass) ||
            __builtin_mul_overflow(perPass, passesLeft, &atLeast) || atLeast > room) {
            status_ = ReplaceStatus::TooLarge;
            return true;
        }
        return false;
    }

    // One replace-all pass over the windows, then the windows of the next pass.
    bool pass() {
        const std::size_t m = find_.size();
        const std::size_t r = replacement_.size();
        const std::size_t size = buffer_.size();
        const std::size_t lastStart = size >= m ? size - m + 1 : 0;
        const std::ptrdiff_t change =
            static_cast<std::ptrdiff_t>(r) - static_cast<std::ptrdiff_t>(m);
        std::ptrdiff_t delta = 0;  // position now minus position as this pass found it
        std::size_t scan = 0;      // the scan continues here (positions as found)
        next_.clear();
        passMatches_ = 0;
        for (const Window& window : windows_) {
            std::size_t first = std::max(window.first, scan);
            const std::size_t end = std::min(window.end, lastStart);
            while (first < end) {
                const std::size_t chunkEnd = std::min(end, first + passChunk_);
                const std::size_t gatherEnd = std::min(size, chunkEnd + m - 1);
                buffer_.copyOut(
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) + delta),
                    gatherEnd - first, scratch_);
                work_ += scratch_.size();
                matches_.clear();
                std::size_t at = 0;
                while (const char* hit =
                           findBytes(scratch_.data() + at, scratch_.size() - at, find_)) {
                    const std::size_t found = static_cast<std::size_t>(hit - scratch_.data());
                    matches_.push_back(first + found);
                    at = found + m;
                }
                if (!matches_.empty()) {
                    passMatches_ += matches_.size();
                    scan = matches_.back() + m;
                    const std::ptrdiff_t grown =
                        change * static_cast<std::ptrdiff_t>(matches_.size());
                    if (grows_ && buffer_.size() + static_cast<std::size_t>(grown) > bound_) {
                        status_ = ReplaceStatus::TooLarge;
                        return false;
                    }
                    for (std::size_t k = 0; k < matches_.size(); ++k) {
                        const std::size_t now = static_cast<std::size_t>(
                            static_cast<std::ptrdiff_t>(matches_[k]) + delta +
                            change * static_cast<std::ptrdiff_t>(k));
                        addWindow(next_, now >= m - 1 ? now - (m - 1) : 0, now + r);
                        matches_[k] = static_cast<std::size_t>(
                            static_cast<std::ptrdiff_t>(matches_[k]) + delta);
                    }
                    buffer_.replaceAll(matches_, m, replacement_);
                    delta += grown;
                }
                first = std::max(chunkEnd, scan);
                if (!checkpointDue()) {
                    status_ = ReplaceStatus::Stopped;
                    return false;
                }
            }
        }
        buffer_.tidyIfNeeded();
        return prune();
    }

    // Keeps only the windows that already hold a complete occurrence, each from its first
    // one: elsewhere the next pass finds nothing that does not touch the new tail.
    bool prune() {
        const std::size_t m = find_.size();
        const std::size_t size = buffer_.size();
        const std::size_t lastStart = size >= m ? size - m + 1 : 0;
        windows_.clear();
        for (const Window& window : next_) {
            const std::size_t end = std::min(window.end, lastStart);
            std::size_t first = window.first;
            while (first < end) {
                const std::size_t chunkEnd = std::min(end, first + passChunk_);
                buffer_.copyOut(first, std::min(size, chunkEnd + m - 1) - first, scratch_);
                work_ += scratch_.size();
                if (const char* hit = findBytes(scratch_.data(), scratch_.size(), find_)) {
                    windows_.push_back(
                        {first + static_cast<std::size_t>(hit - scratch_.data()), end});
                    break;
                }
                first = chunkEnd;
                if (!checkpointDue()) {
                    status_ = ReplaceStatus::Stopped;
                    return false;
                }
            }
        }
        return true;
    }

    std::string_view text_;
    std::string_view find_;
    std::string_view replacement_;
    const ReplaceCheckpoint& checkpoint_;
    std::size_t bound_;
    bool grows_;
    bool feedsItself_;  // the replacement holds find and is longer
    std::size_t passChunk_;
    std::size_t inputChunk_;
    BlockText buffer_;
    std::vector<Window> windows_;  // where the next pass may match, besides the new tail
    std::vector<Window> next_;
    std::vector<std::size_t> matches_;
    std::string scratch_;
    std::size_t work_ = 0;
    std::size_t passMatches_ = 0;  // replacements made by the last pass
    ReplaceStatus status_ = ReplaceStatus::Done;
};

std::size_t effectiveBound(std::size_t inputSize, std::size_t bound) {
    return bound == 0 ? progressiveGrowthBound(inputSize) : bound;
}

}  // namespace

std::size_t progressiveGrowthBound(std::size_t inputSize) {
    constexpr std::size_t floor = std::size_t{64} << 20;
    constexpr std::size_t factor = 64;
    if (inputSize > std::numeric_limits<std::size_t>::max() / factor) {
        return std::numeric_limits<std::size_t>::max();
    }
    return std::max(floor, inputSize * factor);
}

bool replacementCanCascade(std::string_view find, std::string_view replacement) {
    if (find.empty()) {
        return false;
    }
    if (replacement.empty()) {
        // Removing find joins its neighbours: only a one-byte find cannot straddle a join.
        return find.size() >= 2;
    }
    // Every way find can overlap an inserted replacement: find inside the replacement,
    // the replacement inside find, or an end of one overlapping the start of the other.
    return findBytes(replacement.data(), replacement.size(), find) != nullptr ||
           findBytes(find.data(), find.size(), replacement) != nullptr ||
           suffixMeetsPrefix(find, replacement) || suffixMeetsPrefix(replacement, find);
}

ReplaceResult progressiveReplace(std::string_view text, std::string_view find,
                                 std::string_view replacement, const ReplaceCheckpoint& checkpoint,
                                 std::size_t bound) {
    if (replacementCanCascade(find, replacement)) {
        return detail::progressiveReplaceGeneral(text, find, replacement, checkpoint, bound);
    }
    bound = effectiveBound(text.size(), bound);
    if (find.empty()) {
        return finished(std::string(text), bound);
    }
    return replaceAllOnce(text, find, replacement, checkpoint, bound);
}

namespace detail {

ReplaceResult progressiveReplaceGeneral(std::string_view text, std::string_view find,
                                        std::string_view replacement,
                                        const ReplaceCheckpoint& checkpoint, std::size_t bound,
                                        const CascadeTuning& tuning) {
    bound = effectiveBound(text.size(), bound);
    if (find.empty()) {
        return finished(std::string(text), bound);
    }
    return CascadeReplacer(text, find, replacement, checkpoint, bound, tuning).run();
}

}  // namespace detail

}  // namespace vorlane
