/*
 * Wraps one LongestMatch built from all pairs: the constructor copies each pair's find,
 * replacement and notHeld, apply forwards text, checkpoint and bound, and limitPieceBreaks keeps a
 * cut byte only if pieces are allowed and no find uses it.
 */
#include "LongestMatchStep.h"

#include <algorithm>

#include "LongestMatch.h"

namespace vorlane {

LongestMatchStep::LongestMatchStep(Encoding encoding, const std::vector<PairBytes>& pairs)
    : ReplaceStep(0, pairs.size()) {
    std::vector<LongestMatch::Entry> entries;
    entries.reserve(pairs.size());
    for (const PairBytes& pair : pairs) {
        entries.push_back({pair.find, pair.replacement, pair.notHeld});
        // An empty find counts as one byte here, so it allows up to 64 replacement bytes; any
        // pattern pair turns cuts off.
        inPieces_ = inPieces_ && !pair.pattern &&
                    pair.replacement.size() <= 64 * std::max<std::size_t>(1, pair.find.size());
    }
    longest_ = std::make_unique<LongestMatch>(encoding, entries);
}

LongestMatchStep::~LongestMatchStep() = default;

StepResult LongestMatchStep::apply(std::string_view text, StepContext& context) const {
    // The engine asks the checkpoint as it goes; the list has no other step to wait for.
    context.before(first());
    return longest_->apply(text, context.checkpoint, context.bound);
}

void LongestMatchStep::limitPieceBreaks(PieceBreakBytes& breaks) const {
    for (int byte = 0; byte < 256; ++byte) {
        breaks[byte] =
            breaks[byte] && inPieces_ && longest_->unused(static_cast<unsigned char>(byte));
    }
}

}  // namespace vorlane
