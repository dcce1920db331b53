#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "StepResult.h"

// A list of find/replacement pairs is applied as a chain of steps (ReplacePlan): each step
// takes a stretch of the list's pairs and applies them, by one engine, to the text the
// step before it left.
namespace vorlane {

class Pattern;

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

// The bytes after which a text may be cut into pieces that a list changes each on its own
// (ReplacePlan::pieceBreaks).
using PieceBreakBytes = std::array<bool, 256>;

// What the steps of one list share while they work through one text.
class StepContext {
  public:
    StepContext(Encoding encoding, const ReplaceCheckpoint& checkpoint,
                const std::function<void(std::size_t pair)>& beforePair, std::size_t bound)
        : encoding(encoding), checkpoint(checkpoint), beforePair(beforePair), bound(bound) {}

    const Encoding encoding;
    const ReplaceCheckpoint& checkpoint;
    const std::function<void(std::size_t pair)>& beforePair;
    const std::size_t bound;  // as ReplaceOptions::bound (0: each pair's own growth bound)

    // False when the checkpoint asks to stop.
    bool keepGoing() const { return !checkpoint || checkpoint(); }
    // Tells the caller that the work of pair k starts.
    void before(std::size_t pair) const {
        if (beforePair) {
            beforePair(pair);
        }
    }
    // Whether `text`, the text the step works on now, holds no half characters
    // (hasHalfCharacters): walked for when first asked, then kept until a step says
    // otherwise.
    bool noHalves(std::string_view text);
    // Steps that know it set it (true: no half characters) or forget it for the text they
    // leave.
    std::optional<bool> halvesKnown;
};

// One step of a list: the pairs [first, last) of the list, applied by one engine.
class ReplaceStep {
  public:
    ReplaceStep(std::size_t first, std::size_t last) : first_(first), last_(last) {}
    virtual ~ReplaceStep() = default;
    ReplaceStep(const ReplaceStep&) = delete;
    ReplaceStep& operator=(const ReplaceStep&) = delete;

    std::size_t first() const { return first_; }
    std::size_t last() const { return last_; }

    // The step's pairs applied to `text`, as applying them in turn gives it; failedPair
    // names a pair by its place in the whole list. When not Done, `replacements` counts the
    // step's pairs finished before the one at fault. Calls context.before(k) before the
    // work of a pair, and leaves in context.halvesKnown what it knows of the text it made.
    virtual StepResult apply(std::string_view text, StepContext& context) const = 0;

    // Clears in `breaks` the bytes after which this step does not allow a text to be cut
    // into pieces that it changes each on its own (all of them when it allows no cut).
    virtual void limitPieceBreaks(PieceBreakBytes& breaks) const = 0;

  private:
    std::size_t first_;
    std::size_t last_;
};

}  // namespace vorlane
