#include "PatternStep.h"

#include "Pattern.h"

namespace vorlane {

PatternStep::PatternStep(const std::vector<PairBytes>& pairs, std::size_t at)
    : ReplaceStep(at, at + 1), pair_(pairs[at]) {}

StepResult PatternStep::apply(std::string_view text, StepContext& context) const {
    if (!context.keepGoing()) {
        StepResult stopped;
        stopped.status = ReplaceStatus::Stopped;
        return stopped;
    }
    context.before(first());
    StepResult result =
        pair_.pattern->apply(context.encoding, text, context.checkpoint, context.bound);
    if (result.status != ReplaceStatus::Done) {
        result.failedPair = first();
        result.replacements = 0;  // the pair did not finish
        return result;
    }
    // What a replacement put in is not looked at: the next step asks again.
    context.halvesKnown.reset();
    return result;
}

void PatternStep::limitPieceBreaks(PieceBreakBytes& breaks) const {
    breaks.fill(false);
}

}  // namespace vorlane
