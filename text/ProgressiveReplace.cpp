#include "ProgressiveReplace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "BlockText.h"
#include "ByteSearch.h"
#include "CharacterWalk.h"

// How the rule is computed fast.
//
// After a pass, every occurrence left in the buffer overlaps text that pass inserted or
// has a start or end boundary that the pass created: an occurrence lying wholly in
// untouched text between unchanged boundaries would have been found by the left-to-right
// scan. Between passes the buffer only grows at its end. So a pass can only match at
// positions near the last pass's insertions ("windows") or near the end ("the tail"),
// and scanning just those positions, in order and carrying the scan position from one
// window to the next, reproduces the whole-buffer scan exactly.
//
// Where boundaries can move. A replacement that keeps the boundaries around it
// (keepsBoundaries: whole characters, in practice every pair typed as text) moves none
// outside itself, and the buffer's end is always a boundary that later characters leave
// alone; a window then covers the starts of occurrences that overlap the insertion, and
// the tail only the occurrence that ends with the new character. Any other replacement
// (a stray lead byte, a cut sequence) may re-pair the bytes around it: then the
// boundaries can move anywhere between the sync points around the insertion, the
// positions after a byte that ends every character (endsEveryCharacter: the walk starts
// afresh there), so the window spans from the sync point before the insertion to the
// first one after it, and the tail from the sync point before the new character.
// Searching in a window starts its walk at a boundary: the window's first position when
// that is known to be one, otherwise the sync point before it.
//
// Two paths:
// - When no occurrence of find can ever overlap an inserted replacement
//   (replacementCanCascade is false) and the replacement keeps the boundaries, the buffer
//   is free of find after every pass, each pass only meets the newest characters, and the
//   greedy choices of the rule are those of one replace-all on boundaries over the whole
//   text: that is what runs.
// - Otherwise the buffer is kept in blocks of a few KiB (BlockText: an edit far from the
//   end moves one block, not the whole tail), positions are absolute (a pass edits left
//   to right, so a running delta maps positions as the pass found them to positions now),
//   and a window is kept for the next pass only if an occurrence is already complete in
//   it. With no window left and boundaries that stay put, the buffer holds no occurrence,
//   so input is copied in bulk up to the next occurrence found with a substring search.

namespace vorlane {

namespace {

constexpr std::size_t kCheckpointBytes = 8192;  // work between two checkpoint calls
constexpr std::size_t kWindowSlack = 32;        // windows closer than this are merged
constexpr std::size_t npos = std::string_view::npos;

// True when, for some L >= 1, the last L items of `tail` equal the first L items of
// `head` (bytes, or characters).
template <typename Sequence>
bool suffixMeetsPrefix(const Sequence& tail, const Sequence& head) {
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

template <typename Sequence>
bool holds(const Sequence& outer, const Sequence& inner) {
    return std::search(outer.begin(), outer.end(), inner.begin(), inner.end()) != outer.end();
}

bool keepGoing(const ReplaceCheckpoint& checkpoint) {
    return !checkpoint || checkpoint();
}

// A result without a text: Stopped, or TooLarge.
StepResult ended(ReplaceStatus status) {
    StepResult result;
    result.status = status;
    return result;
}

StepResult finished(std::string&& bytes, std::size_t bound, std::uint64_t replacements = 0) {
    if (bytes.size() > bound) {
        return ended(ReplaceStatus::TooLarge);
    }
    StepResult result;
    result.text = Text(std::move(bytes));
    result.replacements = replacements;
    return result;
}

// One left-to-right replace-all on boundaries: the rule's result for pairs that cannot
// cascade and keep the boundaries.
StepResult replaceAllOnce(std::string_view text, std::string_view find,
                          std::string_view replacement, Encoding encoding,
                          const ReplaceCheckpoint& checkpoint, std::size_t bound) {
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
    std::uint64_t replacements = 0;
    std::size_t scan = 0;  // always a boundary
    while (scan < n) {
        const std::size_t chunkEnd = std::min(n, scan + kCheckpointBytes);
        std::size_t at = 0;
        while ((at = findWhole(encoding, text, find, scan, chunkEnd - 1)) != npos) {
            if (inPlace) {
                std::memcpy(out.data() + at, replacement.data(), m);
            } else {
                out.append(text.data() + copied, at - copied);
                out.append(replacement);
            }
            copied = at + m;
            scan = copied;
            ++replacements;
            // What is built plus what is left can only grow: past the bound it stays past.
            if (grows && out.size() + (n - copied) > bound) {
                return ended(ReplaceStatus::TooLarge);
            }
        }
        if (scan < chunkEnd) {
            scan = boundaryAtOrAfter(encoding, text, scan, chunkEnd);
        }
        if (!keepGoing(checkpoint)) {
            return ended(ReplaceStatus::Stopped);
        }
    }
    if (!inPlace) {
        out.append(text.data() + copied, n - copied);
    }
    return finished(std::move(out), bound, replacements);
}

// The cascade-capable computation of the rule (see the top of this file).
class CascadeReplacer {
  public:
    CascadeReplacer(std::string_view text, std::string_view find, std::string_view replacement,
                    const ReplaceOptions& options, std::size_t bound,
                    const detail::CascadeTuning& tuning)
        : text_(text),
          find_(find),
          replacement_(replacement),
          encoding_(options.encoding),
          checkpoint_(options.checkpoint),
          bound_(bound),
          longest_(maxCharacterLength(options.encoding)),
          keeps_(keepsBoundaries(options.encoding, find, replacement, options.noHalves)),
          grows_(replacement.size() > find.size()),
          feedsItself_(grows_ && keeps_ && findWhole(options.encoding, replacement, find) != npos),
          passChunk_(std::max<std::size_t>(tuning.passChunk, 1)),
          inputChunk_(std::max<std::size_t>(tuning.inputChunk, 1)),
          buffer_(tuning.blockSize) {}

    StepResult run() {
        const std::size_t n = text_.size();
        const std::size_t m = find_.size();
        std::size_t i = 0;  // always a boundary of the input
        while (i < n) {
            if (windows_.empty() && keeps_) {
                if (!copyInBulk(i)) {
                    return ended(status_);
                }
            } else {
                const std::size_t take = characterLength(encoding_, text_, i);
                const std::size_t before = buffer_.size();
                buffer_.append(text_.data() + i, take);
                work_ += take;
                i += take;
                // Occurrences that end in the new character; where boundaries may move,
                // any that ends in the last stretch between sync points.
                const std::size_t from = keeps_ ? before : syncBefore(before, 0);
                addWindow(windows_, {from >= m ? from - m + 1 : 0,
                                     buffer_.size() >= m ? buffer_.size() - m + 1 : 0, false});
                if (!pass() || certainlyTooLarge(n - i)) {
                    return ended(status_);
                }
            }
            if (!checkpointDue()) {
                return ended(ReplaceStatus::Stopped);
            }
        }
        return finished(buffer_.takeAll(), bound_, replacements_);
    }

  private:
    struct Window {
        std::size_t first;  // candidate start positions [first, end)
        std::size_t end;
        bool anchored;  // `first` is known to be a boundary
    };

    // Adds a window after the others (its end is not before theirs), merging it with
    // those it overlaps or nearly touches.
    static void addWindow(std::vector<Window>& windows, Window window) {
        if (window.first >= window.end) {
            return;
        }
        while (!windows.empty() && window.first <= windows.back().end + kWindowSlack) {
            const Window& last = windows.back();
            if (last.first < window.first) {
                window.first = last.first;
                window.anchored = last.anchored;
            } else if (last.first == window.first) {
                window.anchored = window.anchored || last.anchored;
            }
            window.end = std::max(window.end, last.end);
            windows.pop_back();
        }
        windows.push_back(window);
    }

    bool checkpointDue() {
        if (work_ < kCheckpointBytes) {
            return true;
        }
        work_ = 0;
        return keepGoing(checkpoint_);
    }

    // The last sync point at or before x, not before `floor` (itself a boundary).
    std::size_t syncBefore(std::size_t x, std::size_t floor) {
        for (std::size_t back = 16;; back *= 4) {
            const std::size_t start = (x - floor > back) ? x - back : floor;
            buffer_.copyOut(start, x - start, sync_);
            work_ += sync_.size();
            for (std::size_t q = x; q > start; --q) {
                if (endsEveryCharacter(encoding_,
                                       static_cast<unsigned char>(sync_[q - 1 - start]))) {
                    return q;
                }
            }
            if (start == floor) {
                return floor;
            }
        }
    }

    // The first sync point at or after x (the end of the buffer when there is none).
    std::size_t syncAfter(std::size_t x) {
        const std::size_t size = buffer_.size();
        std::size_t at = x > 0 ? x - 1 : 0;
        if (x == 0) {
            return 0;
        }
        while (at < size) {
            const std::size_t length = std::min<std::size_t>(size - at, 256);
            buffer_.copyOut(at, length, sync_);
            work_ += length;
            for (std::size_t k = 0; k < length; ++k) {
                if (endsEveryCharacter(encoding_, static_cast<unsigned char>(sync_[k]))) {
                    return at + k + 1;
                }
            }
            at += length;
        }
        return size;
    }

    // The buffer holds no occurrence and its boundaries stay put: copies input up to the
    // first occurrence that new input completes, then passes once; or, with none in
    // this chunk, the whole chunk without a pass.
    bool copyInBulk(std::size_t& i) {
        const std::size_t n = text_.size();
        const std::size_t m = find_.size();
        const std::size_t limit =
            boundaryAtOrAfter(encoding_, text_, i, std::min(n, i + inputChunk_));
        const std::size_t size = buffer_.size();
        std::size_t matchStart = npos;
        std::size_t matchEnd = 0;  // in input positions
        // One that starts in the buffer's last m - 1 bytes and ends in the input. The
        // walk over the input part is the input's own: the buffer's end is a boundary
        // that nothing appended moves.
        const std::size_t tail = std::min(m - 1, size);
        if (tail > 0) {
            const std::size_t start =
                syncBefore(size - tail, tailFloor_ <= size - tail ? tailFloor_ : 0);
            buffer_.copyOut(start, size - start, scratch_);
            scratch_.append(text_.data() + i, std::min(n - i, m - 1 + longest_ - 1));
            const std::size_t at =
                findWhole(encoding_, scratch_, find_, size - tail - start, size - start - 1, 0);
            if (at != npos) {
                matchStart = start + at;
                matchEnd = i + (at + m - (size - start));
            }
        }
        if (matchStart == npos && limit >= i + m) {
            const std::size_t at = findWhole(encoding_, text_, find_, i, limit - m);
            if (at != npos) {
                matchStart = size + (at - i);
                matchEnd = at + m;
            }
        }
        if (matchStart == npos) {
            // No occurrence ends before the chunk's end: every pass up to there finds
            // nothing.
            buffer_.append(text_.data() + i, limit - i);
            work_ += limit - i;
            const std::size_t y = limit - std::min(limit, m - 1 + longest_ - 1);
            if (y >= i) {
                // A boundary that stays at or before the buffer's last m - 1 bytes: the
                // next look back for a sync point stops there.
                tailFloor_ = size + (boundaryAtOrAfter(encoding_, text_, i, y) - i);
            }
            i = limit;
            return true;
        }
        // Passes before the character that completes the occurrence find nothing; the
        // pass after it is the first that does work.
        buffer_.append(text_.data() + i, matchEnd - i);
        work_ += matchEnd - i;
        i = matchEnd;
        windows_.push_back({matchStart, buffer_.size() - m + 1, true});
        return pass() && !certainlyTooLarge(n - i);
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
        const std::size_t passesLeft = (bytesLeft + longest_ - 1) / longest_;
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
        std::size_t scan = 0;      // the scan continues here (positions as found); a boundary
        auto now = [&delta](std::size_t found) {
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(found) + delta);
        };
        std::size_t lastInsertion = 0;
        next_.clear();
        inserted_.clear();
        passMatches_ = 0;
        for (const Window& window : windows_) {
            std::size_t first = window.first;
            bool anchored = window.anchored;
            if (first <= scan) {
                first = scan;
                anchored = true;
            }
            const std::size_t end = std::min(window.end, lastStart);
            while (first < end) {
                const std::size_t chunkEnd = std::min(end, first + passChunk_);
                // Everything from `scan` on is as the pass found it, only moved by delta.
                const std::size_t walkStart =
                    anchored ? first : first - (now(first) - syncBefore(now(first), now(scan)));
                const std::size_t gatherEnd = std::min(size, chunkEnd - 1 + m + longest_ - 1);
                buffer_.copyOut(now(walkStart), gatherEnd - walkStart, scratch_);
                work_ += scratch_.size();
                matches_.clear();
                std::size_t known = 0;  // a boundary, in scratch positions
                std::size_t from = first - walkStart;
                std::size_t at = 0;
                while ((at = findWhole(encoding_, scratch_, find_, from, chunkEnd - 1 - walkStart,
                                       known)) != npos) {
                    matches_.push_back(walkStart + at);
                    known = from = at + m;
                }
                const std::size_t chunkBoundary =
                    known < chunkEnd - walkStart
                        ? walkStart +
                              boundaryAtOrAfter(encoding_, scratch_, known, chunkEnd - walkStart)
                        : walkStart + known;
                if (!matches_.empty()) {
                    passMatches_ += matches_.size();
                    replacements_ += matches_.size();
                    scan = matches_.back() + m;
                    const std::ptrdiff_t grown =
                        change * static_cast<std::ptrdiff_t>(matches_.size());
                    if (grows_ && buffer_.size() + static_cast<std::size_t>(grown) > bound_) {
                        status_ = ReplaceStatus::TooLarge;
                        return false;
                    }
                    for (std::size_t k = 0; k < matches_.size(); ++k) {
                        const std::size_t at =
                            now(matches_[k]) +
                            static_cast<std::size_t>(change * static_cast<std::ptrdiff_t>(k));
                        lastInsertion = at;
                        if (keeps_) {
                            addWindow(next_, {at >= m - 1 ? at - (m - 1) : 0, at + r, false});
                        } else {
                            inserted_.push_back(at);
                        }
                        matches_[k] = now(matches_[k]);
                    }
                    buffer_.replaceAll(matches_, m, replacement_);
                    delta += grown;
                }
                first = std::max(chunkBoundary, scan);
                anchored = true;
                if (!checkpointDue()) {
                    status_ = ReplaceStatus::Stopped;
                    return false;
                }
            }
        }
        buffer_.tidyIfNeeded();
        if (passMatches_ > 0) {
            // The last insertion starts on a boundary, and nothing after it moved.
            tailFloor_ = lastInsertion;
        }
        // Where boundaries may have moved: from the sync point before each insertion to
        // the first one after it, in the buffer as the pass left it. With no sync point near
        // (stray bytes a replacement keeps doubling) each look goes far: ask the checkpoint.
        for (const std::size_t at : inserted_) {
            const std::size_t from = syncBefore(at, 0);
            addWindow(next_, {from >= m - 1 ? from - (m - 1) : 0, syncAfter(at + r), false});
            if (!checkpointDue()) {
                status_ = ReplaceStatus::Stopped;
                return false;
            }
        }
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
            bool anchored = window.anchored;
            while (first < end) {
                const std::size_t chunkEnd = std::min(end, first + passChunk_);
                const std::size_t walkStart = anchored ? first : syncBefore(first, 0);
                const std::size_t gatherEnd = std::min(size, chunkEnd - 1 + m + longest_ - 1);
                buffer_.copyOut(walkStart, gatherEnd - walkStart, scratch_);
                work_ += scratch_.size();
                const std::size_t at = findWhole(encoding_, scratch_, find_, first - walkStart,
                                                 chunkEnd - 1 - walkStart, 0);
                if (at != npos) {
                    // Where boundaries stay put, an occurrence's start stays a boundary
                    // while the buffer grows at its end.
                    windows_.push_back({walkStart + at, end, keeps_});
                    break;
                }
                first = walkStart + boundaryAtOrAfter(encoding_, scratch_, 0, chunkEnd - walkStart);
                anchored = true;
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
    Encoding encoding_;
    const ReplaceCheckpoint& checkpoint_;
    std::size_t bound_;
    std::size_t longest_;  // bytes of the longest character
    bool keeps_;           // the replacement keeps the boundaries around it
    bool grows_;
    bool feedsItself_;  // the replacement holds find on boundaries and is longer
    std::size_t passChunk_;
    std::size_t inputChunk_;
    BlockText buffer_;
    std::vector<Window> windows_;  // where the next pass may match, besides the new tail
    std::vector<Window> next_;
    std::vector<std::size_t> matches_;
    std::vector<std::size_t> inserted_;  // where this pass put replacements, positions now
    std::string scratch_;
    std::string sync_;
    std::size_t tailFloor_ = 0;  // a boundary at or before the buffer's last m - 1 bytes
    std::size_t work_ = 0;
    std::size_t passMatches_ = 0;     // replacements made by the last pass
    std::uint64_t replacements_ = 0;  // by every pass so far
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
    return holds(replacement, find) || holds(find, replacement) ||
           suffixMeetsPrefix(find, replacement) || suffixMeetsPrefix(replacement, find);
}

bool replacementCanCascade(std::string_view find, std::string_view replacement, Encoding encoding,
                           bool noHalves) {
    if (find.empty() || !keepsBoundaries(encoding, find, replacement, noHalves) ||
        !keepsBoundaries(encoding, find, find, noHalves)) {
        return replacementCanCascade(find, replacement);
    }
    // Occurrences and insertions both start and end on boundaries, and each keeps its own
    // characters: they can only overlap in whole characters.
    const std::vector<std::uint32_t> f = charactersOf(encoding, find);
    const std::vector<std::uint32_t> r = charactersOf(encoding, replacement);
    if (r.empty()) {
        return f.size() >= 2;
    }
    return holds(r, f) || holds(f, r) || suffixMeetsPrefix(f, r) || suffixMeetsPrefix(r, f);
}

StepResult progressiveReplace(std::string_view text, std::string_view find,
                              std::string_view replacement, const ReplaceOptions& options) {
    if (replacementCanCascade(find, replacement, options.encoding, options.noHalves) ||
        !keepsBoundaries(options.encoding, find, replacement, options.noHalves)) {
        return detail::progressiveReplaceGeneral(text, find, replacement, options);
    }
    const std::size_t bound = effectiveBound(text.size(), options.bound);
    if (find.empty()) {
        return finished(std::string(text), bound);
    }
    return replaceAllOnce(text, find, replacement, options.encoding, options.checkpoint, bound);
}

namespace detail {

StepResult progressiveReplaceGeneral(std::string_view text, std::string_view find,
                                     std::string_view replacement, const ReplaceOptions& options,
                                     const CascadeTuning& tuning) {
    const std::size_t bound = effectiveBound(text.size(), options.bound);
    if (find.empty()) {
        return finished(std::string(text), bound);
    }
    return CascadeReplacer(text, find, replacement, options, bound, tuning).run();
}

}  // namespace detail

}  // namespace vorlane
