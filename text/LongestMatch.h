#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "StepResult.h"
#include "Text.h"

// A list of finds applied in one pass, the way swaps and character tables with phrases
// want it: the text is walked by its characters; at each boundary the longest find that
// matches there and ends on a boundary wins (of equal finds, the earlier pair); its
// replacement is written and the walk goes on after the match. Replacements are never
// looked at again, so 甲→乙 and 乙→甲 swap.
//
// The finds live in a byte trie: a node per prefix, its children in a 256-entry table once
// it has many (the first bytes of characters), in a short list of labels otherwise. Each
// boundary costs one step per byte of the longest prefix of some find that starts there.
namespace vorlane {

class LongestMatch {
  public:
    struct Entry {
        std::string find;
        std::string replacement;
        // A replacement the encoding cannot hold, by its first such character: a text
        // where the find matches fails (Failed), one where it does not is done.
        char32_t notHeld = 0;
    };
    // Finds and replacements in the bytes of `encoding`; an empty find is left out.
    LongestMatch(Encoding encoding, const std::vector<Entry>& entries);

    // `bound`: the most bytes the result may have (0: progressiveGrowthBound of the text).
    // TooLarge names the pair whose match passed the bound; Failed the pair whose
    // replacement the encoding cannot hold, with that character (notHeld).
    StepResult apply(std::string_view text, const ReplaceCheckpoint& checkpoint,
                     std::size_t bound = 0) const;

    // The pair whose find is the longest that matches at `at` (a boundary of `text`) and
    // ends on a boundary, and that end; -1 when none does.
    std::int32_t longestAt(std::string_view text, std::size_t at, std::size_t& end) const;

    // True when no find holds `byte`.
    bool unused(unsigned char byte) const { return !inFinds_[byte]; }

  private:
    static constexpr std::int32_t kNone = -1;
    struct Node {
        std::int32_t pair = kNone;    // the pair whose find ends here
        std::int32_t table = kNone;   // index of its 256 children in tables_, or none
        std::uint32_t firstEdge = 0;  // otherwise its children are edges [first, first+count)
        std::uint32_t edgeCount = 0;
    };
    std::int32_t child(const Node& node, unsigned char byte) const {
        if (node.table != kNone) {
            return tables_[static_cast<std::size_t>(node.table) * 256 + byte];
        }
        const unsigned char* labels = labels_.data() + node.firstEdge;
        for (std::uint32_t e = 0; e < node.edgeCount; ++e) {
            if (labels[e] == byte) {
                return targets_[node.firstEdge + e];
            }
        }
        return kNone;
    }

    Encoding encoding_;
    std::vector<Node> nodes_;
    std::vector<unsigned char> labels_;
    std::vector<std::int32_t> targets_;
    std::vector<std::int32_t> tables_;  // 256 a node
    std::vector<std::string> replacements_;
    std::vector<char32_t> notHeld_;
    // The node after a whole first character, found at once: by its bytes for characters
    // of one and two bytes, by its code point for UTF-8's three-byte ones (kNone where no
    // find starts so). Longer characters walk the trie.
    std::vector<std::int32_t> afterShort_;
    std::vector<std::int32_t> afterThree_;
    std::int32_t afterFirst(const unsigned char* p, std::size_t length) const {
        switch (length) {
            case 1:
                return afterShort_[p[0]];
            case 2:
                return afterShort_[static_cast<std::size_t>(p[0]) << 8 | p[1]];
            case 3:
                return afterThree_[(p[0] & 0x0FU) << 12 | (p[1] & 0x3FU) << 6 | (p[2] & 0x3FU)];
            default: {
                std::int32_t node = 0;
                for (std::size_t k = 0; k < length && node != kNone; ++k) {
                    node = child(nodes_[static_cast<std::size_t>(node)], p[k]);
                }
                return node;
            }
        }
    }
    bool inFinds_[256] = {};
};

}  // namespace vorlane
