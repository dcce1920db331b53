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
#include "ReplaceStep.h"
#include "StepResult.h"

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
//
// The plan is a chain of steps (ReplaceStep.h), one engine each, applied in order: a run
// (OnePassRunStep), a pair that goes alone (ProgressiveStep), a pattern (PatternStep), or a
// whole OnePass list (LongestMatchStep).
namespace vorlane {

enum class MatchMode { InTurn, OnePass };

class ReplacePlan {
  public:
    // `pairs` are in the bytes of `encoding`; an empty find is skipped, as the
    // progressive replace skips it. A OnePass list must hold no pattern.
    ReplacePlan(Encoding encoding, std::vector<PairBytes> pairs,
                MatchMode mode = MatchMode::InTurn);
    ~ReplacePlan();
    ReplacePlan(const ReplacePlan&) = delete;
    ReplacePlan& operator=(const ReplacePlan&) = delete;

    Encoding encoding() const { return encoding_; }
    const std::vector<PairBytes>& pairs() const { return pairs_; }
    const std::vector<std::unique_ptr<ReplaceStep>>& steps() const { return steps_; }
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
    const PieceBreakBytes& pieceBreaks() const { return pieceBreaks_; }

    // The whole list applied to `text`: one-pass runs where the text allows (no half
    // characters), every other literal pair with the progressive replace, each pattern in
    // its own pass; a OnePass plan by its own rule. `beforePair(k)` runs
    // before the work of pair k (for a one-pass step, once, with its first pair).
    // `bound`: as ReplaceOptions::bound (0: each pair's own growth bound). fourByte is
    // given when the work walked the whole input anyway (a GB18030 list whose first step
    // is one find).
    StepResult apply(std::string_view text, const ReplaceCheckpoint& checkpoint,
                     const std::function<void(std::size_t pair)>& beforePair = {},
                     std::size_t bound = 0) const;

  private:
    void planInTurn();

    Encoding encoding_;
    std::vector<PairBytes> pairs_;  // before the steps, which refer to it
    std::vector<std::unique_ptr<ReplaceStep>> steps_;
    PieceBreakBytes pieceBreaks_{};
};

}  // namespace vorlane
