#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Encoding.h"
#include "StepResult.h"
#include "Text.h"

// The replacement step of the batch replace job. Its rule: the text is rebuilt one
// character at a time (by the character walk of its encoding, CharacterWalk.h) and after
// every character one left-to-right replace-all pass runs over everything built so far. A pass
// walks the buffer as it finds it, from its first byte, and an occurrence counts only
// where it starts and ends on a boundary of that walk: a find never matches across the
// join of two other characters. A replacement therefore meets the characters that follow
// it, and an occurrence that a pass leaves anywhere in the buffer is replaced by the next
// pass, not the current one; no pass runs after the last character. The result is
// computed in time close to one replace-all, byte-identical to the rule.
namespace vorlane {

// The checkpoint (StepResult.h) is called by progressiveReplace at least once per 16 KiB of
// input (about 8,000 GBK characters) and about every 64 KiB of work inside one pass.
struct ReplaceOptions {
    Encoding encoding = Encoding::Gbk;  // the encoding of the text, find and replacement
    ReplaceCheckpoint checkpoint;
    std::size_t bound = 0;  // 0 = progressiveGrowthBound(text.size())
    // The caller knows that the text has no half characters (hasHalfCharacters): the fast
    // paths then hold for gb18030 replacements that begin with a four-byte character.
    bool noHalves = false;
};

// The largest result progressiveReplace builds for an input of `inputSize` bytes:
// max(64 MiB, 64 x inputSize), saturating. A replacement that contains its own find text
// can double the text with every character, so without a bound one short line would
// exhaust memory; a real novel with dozens of pairs stays far below 64 times its size.
// Such a pair is refused as soon as its result is certain to pass the bound (usually
// within the first few hundred characters); other growth stops once the text passes it.
std::size_t progressiveGrowthBound(std::size_t inputSize);

// Applies one find/replacement pair by the rule above. Settled edge cases:
// - an empty `find` gives the text back unchanged (the rule would never end);
// - a last character cut short by the end of the text (a lone last lead byte) is
//   appended as it is and one last pass runs, as for any other character;
// - bytes that are no character of the encoding are characters of their own (or pair
//   up as the walk says); a find or replacement made of such bytes is applied by the
//   same rule, and where its bytes pair up with their neighbours the walk of the whole
//   buffer decides, as always;
// - TooLarge exactly when the rule's result would be longer than `bound` bytes
//   (0 means progressiveGrowthBound(text.size())); the work stops as soon as that is
//   certain, so memory stays near `bound`;
// - `text` is not expected to hold NUL bytes (a Text never does); the result is cut
//   at its first NUL like every Text.
// Pure: no global state; safe on any thread.
StepResult progressiveReplace(std::string_view text, std::string_view find,
                              std::string_view replacement, const ReplaceOptions& options = {});

// False when no occurrence of `find` can ever overlap an inserted `replacement`, whatever
// surrounds it. Then, for a replacement that keeps the boundaries around it
// (keepsBoundaries), the rule gives exactly what one replace-all on boundaries over the
// whole text gives, and progressiveReplace takes that path.
bool replacementCanCascade(std::string_view find, std::string_view replacement);
// The same by characters of the encoding, where find and replacement keep the boundaries
// around them (occurrences and insertions then overlap only in whole characters): two
// different characters that share bytes (GBK's 啊 B0 A1 and 。 A1 A3) no longer count.
bool replacementCanCascade(std::string_view find, std::string_view replacement, Encoding encoding,
                           bool noHalves = false);

namespace detail {
// Sizes inside the cascade-capable algorithm. Tests shrink them to a few bytes so that
// short texts cross every block and chunk boundary; the defaults are what runs.
struct CascadeTuning {
    std::size_t blockSize = 8192;   // target bytes per block of the working text
    std::size_t passChunk = 65536;  // bytes scanned per batch inside one pass
    std::size_t inputChunk = 8192;  // input bytes copied per step while nothing is pending
};
// The cascade-capable algorithm that progressiveReplace uses when
// replacementCanCascade is true, callable for every pair so that tests and benchmarks
// can hold it to the rule on its own. Same contract as progressiveReplace.
StepResult progressiveReplaceGeneral(std::string_view text, std::string_view find,
                                     std::string_view replacement,
                                     const ReplaceOptions& options = {},
                                     const CascadeTuning& tuning = {});
}  // namespace detail

}  // namespace vorlane
