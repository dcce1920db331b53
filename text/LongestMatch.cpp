/*
 * Replaces, in one left-to-right pass, each longest find starting at a character boundary with its
 * entry's replacement. The constructor builds a byte trie of the finds, each node's edges kept
 * either as a short label run or as a 256-slot table, plus shortcut tables keyed by a find's first
 * character. longestAt walks that trie from one position, and apply calls it at each character,
 * stopping on a checkpoint, an entry with notHeld set, or growth past a bound.
 */
#include "LongestMatch.h"

#include <algorithm>
#include <numeric>

#include "CharacterWalk.h"
#include "ProgressiveReplace.h"

namespace vorlane {

namespace {

// How many input bytes apply walks between checkpoint calls, so a stop request is seen about every
// 64 KiB.
constexpr std::size_t kCheckpointBytes = 65536;
// A node with more children than this gets a table of 256.
constexpr std::size_t kMostEdges = 12;

}  // namespace

LongestMatch::LongestMatch(Encoding encoding, const std::vector<Entry>& entries)
    : encoding_(encoding) {
    // Every entry, even one with an empty find, gets its replacement and notHeld slots, so a pair
    // index is the entry's own index.
    std::vector<std::int32_t> order;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k].find.empty()) {
            order.push_back(static_cast<std::int32_t>(k));
        }
        replacements_.push_back(entries[k].replacement);
        notHeld_.push_back(entries[k].notHeld);
        for (const char c : entries[k].find) {
            inFinds_[static_cast<unsigned char>(c)] = true;
        }
    }
    // Sorted by find, equal finds in list order: the first of them is the one kept.
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return entries[static_cast<std::size_t>(a)].find <
               entries[static_cast<std::size_t>(b)].find;
    });
    auto findOf = [&](std::size_t i) -> const std::string& {
        return entries[static_cast<std::size_t>(order[i])].find;
    };
    nodes_.reserve(order.size() * 2 + 1);
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::vector<std::int32_t> children;
    // Builds the node for the finds [lo, hi) that share their first `depth` bytes; a
    // node's children are made after their edges are laid down, so they stay together.
    auto build = [&](auto& self, std::size_t lo, std::size_t hi,
                     std::size_t depth) -> std::int32_t {
        const auto index = static_cast<std::int32_t>(nodes_.size());
        nodes_.emplace_back();
        // Sorted order puts finds exactly `depth` bytes long first in the range; they are all
        // equal, and the first in list order becomes the pair.
        if (findOf(lo).size() == depth) {
            nodes_[static_cast<std::size_t>(index)].pair = order[lo];
            while (lo < hi && findOf(lo).size() == depth) {
                ++lo;
            }
        }
        // The groups of this node, then the children made from them, on stacks shared by
        // the whole build (a child's own entries sit above and are gone when it returns).
        const std::size_t base = groups.size();
        for (std::size_t i = lo; i < hi;) {
            std::size_t j = i + 1;
            // Example: under 'a' at depth 1, ab, abc, ad group as b [ab, abc] and d [ad]; the b
            // child takes ab as its pair.
            while (j < hi && findOf(j)[depth] == findOf(i)[depth]) {
                ++j;
            }
            groups.emplace_back(i, j);
            i = j;
        }
        const std::size_t count = groups.size() - base;
        for (std::size_t g = 0; g < count; ++g) {
            const auto [first, last] = groups[base + g];
            const std::int32_t made = self(self, first, last, depth + 1);
            children.push_back(made);
        }
        // Taken only now, because the recursive calls add nodes and may move nodes_.
        Node& node = nodes_[static_cast<std::size_t>(index)];
        const std::size_t kids = children.size() - count;
        // Over kMostEdges children, the node gets 256 slots of tables_ indexed by byte, kNone
        // where no child; fewer go as a run from firstEdge.
        if (count > kMostEdges) {
            node.table = static_cast<std::int32_t>(tables_.size() / 256);
            tables_.resize(tables_.size() + 256, kNone);
            for (std::size_t g = 0; g < count; ++g) {
                const auto byte = static_cast<unsigned char>(findOf(groups[base + g].first)[depth]);
                tables_[static_cast<std::size_t>(node.table) * 256 + byte] = children[kids + g];
            }
        } else {
            node.firstEdge = static_cast<std::uint32_t>(labels_.size());
            node.edgeCount = static_cast<std::uint32_t>(count);
            for (std::size_t g = 0; g < count; ++g) {
                labels_.push_back(
                    static_cast<unsigned char>(findOf(groups[base + g].first)[depth]));
                targets_.push_back(children[kids + g]);
            }
        }
        groups.resize(base);
        children.resize(kids);
        return index;
    };
    // With no non-empty find, the root is left with no edges and no pair.
    if (order.empty()) {
        nodes_.emplace_back();
    } else {
        build(build, 0, order.size(), 0);
    }
    // Shortcuts to the node after a find's first character: one byte at its value; a lead of 0x80
    // or more with its next byte as lead<<8|next, never below 0x8000; for UTF-8, a three-byte
    // sequence at its 16 payload bits, E4 B8 AD giving 0x4E2D.
    afterShort_.assign(65536, kNone);
    afterThree_.assign(encoding_ == Encoding::Utf8 ? 65536 : 0, kNone);
    for (const std::int32_t k : order) {
        const auto* p = reinterpret_cast<const unsigned char*>(
            entries[static_cast<std::size_t>(k)].find.data());
        const std::size_t size = entries[static_cast<std::size_t>(k)].find.size();
        std::int32_t node = 0;
        for (std::size_t length = 1; length <= 3 && length <= size; ++length) {
            node = child(nodes_[static_cast<std::size_t>(node)], p[length - 1]);
            if (length == 1) {
                afterShort_[p[0]] = node;
            } else if (length == 2 && p[0] >= 0x80) {
                afterShort_[static_cast<std::size_t>(p[0]) << 8 | p[1]] = node;
            } else if (length == 3 && !afterThree_.empty() && p[0] >= 0xE0 && p[0] <= 0xEF &&
                       (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                afterThree_[(p[0] & 0x0FU) << 12 | (p[1] & 0x3FU) << 6 | (p[2] & 0x3FU)] = node;
            }
        }
    }
}

std::int32_t LongestMatch::longestAt(std::string_view text, std::size_t at,
                                     std::size_t& end) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::int32_t best = kNone;
    // The first character at once; then byte by byte, `boundary` the next boundary at or
    // after j.
    std::size_t j = at + characterLength(encoding_, text, at);
    const std::int32_t first = afterFirst(bytes + at, j - at);
    if (first == kNone) {
        return kNone;
    }
    const Node* node = &nodes_[static_cast<std::size_t>(first)];
    if (node->pair != kNone) {
        best = node->pair;
        end = j;
    }
    std::size_t boundary = j < n ? j + characterLength(encoding_, text, j) : j;
    while (j < n) {
        const std::int32_t next = child(*node, bytes[j]);
        if (next == kNone) {
            break;
        }
        node = &nodes_[static_cast<std::size_t>(next)];
        ++j;
        // A match is kept only where j lands on a character boundary, and a later, longer one
        // overwrites best. Example: finds a and abc on text abd keep a, end 1, then stop at d.
        if (j == boundary) {
            if (node->pair != kNone) {
                best = node->pair;
                end = j;
            }
            if (j < n) {
                boundary = j + characterLength(encoding_, text, j);
            }
        }
    }
    // `end` is written only with a match, so it means nothing when kNone is returned.
    return best;
}

StepResult LongestMatch::apply(std::string_view text, const ReplaceCheckpoint& checkpoint,
                               std::size_t bound) const {
    StepResult result;
    const std::size_t n = text.size();
    const std::size_t cap = bound != 0 ? bound : progressiveGrowthBound(n);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // The root has a child for most first bytes of a big list: a table of its own.
    std::int32_t rootTable[256];
    for (int byte = 0; byte < 256; ++byte) {
        rootTable[byte] = child(nodes_.front(), static_cast<unsigned char>(byte));
    }
    std::string out;
    out.reserve(n + n / 16);
    std::size_t copied = 0;
    std::size_t nextCheckpoint = kCheckpointBytes;
    for (std::size_t at = 0; at < n;) {
        // Checked only at a step's start; the next mark is set 64 KiB past the current position.
        if (at >= nextCheckpoint) {
            nextCheckpoint = at + kCheckpointBytes;
            if (checkpoint && !checkpoint()) {
                result.status = ReplaceStatus::Stopped;
                return result;
            }
        }
        if (rootTable[bytes[at]] != kNone) {
            std::size_t end = 0;
            const std::int32_t pair = longestAt(text, at, end);
            if (pair != kNone) {
                // An entry with nonzero notHeld fails the whole pass at its first match, returning
                // no text.
                if (notHeld_[static_cast<std::size_t>(pair)] != 0) {
                    result.status = ReplaceStatus::Failed;
                    result.failedPair = static_cast<std::size_t>(pair);
                    result.notHeld = notHeld_[static_cast<std::size_t>(pair)];
                    return result;
                }
                const std::string& replacement = replacements_[static_cast<std::size_t>(pair)];
                // The rest is counted as if unchanged. Example: n 100, cap 150, 40 out, a gap of
                // 10, a replacement of 60 and 45 left give 155: TooLarge.
                if (out.size() + (at - copied) + replacement.size() + (n - end) > cap) {
                    result.status = ReplaceStatus::TooLarge;
                    result.failedPair = static_cast<std::size_t>(pair);
                    return result;
                }
                out.append(text.data() + copied, at - copied);
                out += replacement;
                ++result.replacements;
                at = end;
                copied = end;
                continue;
            }
        }
        at += characterLength(encoding_, text, at);
    }
    // copied stays 0 only when nothing was replaced, as every match ends past its start; the input
    // is then taken as it is.
    if (copied == 0) {
        result.text = Text(text);
        return result;
    }
    out.append(text.data() + copied, n - copied);
    result.text = Text(std::move(out));
    return result;
}

}  // namespace vorlane
