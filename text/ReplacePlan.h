#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "ProgressiveReplace.h"
#include "Text.h"

// How a whole list of find/replacement pairs is applied. The rule is one pair after
// another, each with the progressive replace over the text the pair before it left. Many
// lists (character tables, word lists) can be applied in one pass over the text instead,
// giving the same bytes: the plan splits a list into runs that can, and single pairs that
// go on their own.
//
// A run of pairs is applied in one pass when, by characters of the encoding:
// - every pair, alone, is one replace-all (it cannot cascade) and keeps the boundaries
//   around it, and its find does too (an occurrence is then the find's own characters);
// - no find shares a character with another find of the run, unless the two are the
//   same text (then the first pair takes every occurrence, as it would in turn): two
//   occurrences of different finds never overlap, so each place of the text has at most
//   one find that matches there;
// - no find shares a character with a replacement of an earlier pair of the run, and no
//   find of two characters or more follows an empty replacement: what an earlier pair
//   puts in (or takes out) can never form or complete a later find.
// Then each pair meets in the text exactly the occurrences it meets in the original, and
// one left-to-right pass that replaces, at each boundary, the one find that matches
// there is the list applied in turn.
//
// A regular-expression pair in the list is one global pass of its own (text/Pattern.h),
// never repeated.
//
// A list may also be applied in one pass by a rule of its own (MatchMode::OnePass): at each
// boundary the longest find wins, replacements are never looked at again
// (text/LongestMatch.h). Such a list holds no regular expressions.
namespace vorlane {

class LongestMatch;
class Pattern;

enum class MatchMode { InTurn, OnePass };

struct PairBytes {
    std::string find;
    std::string replacement;
    // A regular-expression pair: `find` and `replacement` are left empty, the pattern
    // holds both.
    std::shared_ptr<const Pattern> pattern;
    // In a OnePass list: the first character of the replacement that the encoding cannot
    // hold (the replacement is then empty); a text where the find occurs fails.
    char32_t notHeld = 0;
};

class ReplacePlan {
  public:
    // `pairs` are in the bytes of `encoding`; an empty find is skipped, as the
    // progressive replace skips it. A OnePass list must hold no pattern.
    ReplacePlan(Encoding encoding, std::vector<PairBytes> pairs,
                MatchMode mode = MatchMode::InTurn);
    ~ReplacePlan();
    ReplacePlan(const ReplacePlan&) = delete;
    ReplacePlan& operator=(const ReplacePlan&) = delete;

    enum class StepKind {
        Single,   // one literal pair, with the progressive replace
        Run,      // literal pairs that one pass applies as they would be in turn
        Pattern,  // one regular-expression pair, one global pass
        Longest,  // the whole list of a OnePass plan
    };
    struct Step {
        std::size_t first;  // pairs [first, last)
        std::size_t last;
        StepKind kind;
    };

    Encoding encoding() const { return encoding_; }
    const std::vector<PairBytes>& pairs() const { return pairs_; }
    const std::vector<Step>& steps() const { return steps_; }
    // The bytes after which a text may be cut into pieces that the list changes each on
    // its own, giving the bytes it gives the whole text, so a big file can be worked
    // through a piece at a time; none when the list does not allow it. It does when every
    // pair is one replace-all on boundaries in any text (it cannot cascade and keeps the
    // boundaries around it) and no replacement is more than 64 times its find (so no pair
    // can pass the growth bound, in a piece or in the whole text). The bytes are then those
    // one-byte characters that end every character (endsEveryCharacter) and occur in no
    // find and no replacement: no occurrence reaches across one, and every pair leaves
    // them where they were. A OnePass list allows it when no replacement is more than 64
    // times its find; its bytes are those that occur in no find. A list with a pattern
    // never does: a match may reach across any byte.
    const std::array<bool, 256>& pieceBreaks() const { return pieceBreaks_; }

    struct RunResult {
        ReplaceStatus status = ReplaceStatus::Done;
        Text text;
        std::size_t failedPair = 0;       // the pair that passed the growth bound, when TooLarge
        std::vector<std::size_t> counts;  // replacements per pair of the step
        // A step of one find in GBK or GB18030 walks the whole text when asked to
        // (`walkAll`): then what the walk saw.
        bool walked = false;
        bool fourByte = false;
        bool halfCharacters = false;
    };
    // Applies a one-pass step to `text` (which must hold no half characters, see
    // hasHalfCharacters). TooLarge exactly where applying the step's pairs in turn would
    // give it, at the same pair: each pair's bound is progressiveGrowthBound of the text
    // it is given.
    // `bound`: as ReplaceOptions::bound (0: each pair's own growth bound).
    RunResult runOnePass(std::size_t step, std::string_view text,
                         const ReplaceCheckpoint& checkpoint, std::size_t bound = 0,
                         bool walkAll = false) const;

    struct ApplyResult {
        ReplaceStatus status = ReplaceStatus::Done;
        Text text;
        std::size_t failedPair = 0;  // when TooLarge or Failed
        std::string problem;         // why, when Failed (Chinese)
        char32_t notHeld = 0;        // when Failed: a replacement's character the encoding lacks
        // The occurrences replaced, every pass of every pair summed, as applying the pairs
        // in turn counts them (when Done).
        std::uint64_t replacements = 0;
        // Whether the input holds a GB18030 four-byte character, when the work walked it
        // all anyway (a GB18030 list whose first step is one find); empty otherwise.
        std::optional<bool> fourByte;
    };
    // The whole list applied to `text`: one-pass runs where the text allows (no half
    // characters), every other literal pair with the progressive replace, each pattern in
    // its own pass; a OnePass plan by its own rule. `beforePair(k)` runs
    // before the work of pair k (for a one-pass step, once, with its first pair).
    ApplyResult apply(std::string_view text, const ReplaceCheckpoint& checkpoint,
                      const std::function<void(std::size_t pair)>& beforePair = {},
                      std::size_t bound = 0) const;

  private:
    struct Table;

    Encoding encoding_;
    std::vector<PairBytes> pairs_;
    std::vector<Step> steps_;
    std::array<bool, 256> pieceBreaks_{};
    std::vector<std::unique_ptr<Table>> tables_;  // one per step; null but for runs
    std::unique_ptr<LongestMatch> longest_;       // a OnePass plan's
};

}  // namespace vorlane
