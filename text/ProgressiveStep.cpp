#include "ProgressiveStep.h"

#include <utility>

#include "CharacterWalk.h"
#include "ProgressiveReplace.h"

namespace vorlane {

namespace {

// A pair that changes each piece of a text on its own, whatever bytes the pieces end with.
bool standsAloneInPieces(Encoding encoding, const PairBytes& pair) {
    constexpr std::size_t kMostGrowth = 64;  // the growth bound's factor
    return pair.replacement.size() <= kMostGrowth * pair.find.size() &&
           !replacementCanCascade(pair.find, pair.replacement, encoding, false) &&
           keepsBoundaries(encoding, pair.find, pair.replacement, false);
}

}  // namespace

ProgressiveStep::ProgressiveStep(Encoding encoding, const std::vector<PairBytes>& pairs,
                                 std::size_t first, std::size_t last)
    : ReplaceStep(first, last), encoding_(encoding), pairs_(pairs) {}

StepResult ProgressiveStep::apply(std::string_view text, StepContext& context) const {
    if (!context.keepGoing()) {
        StepResult stopped;
        stopped.status = ReplaceStatus::Stopped;
        return stopped;
    }
    return applyInTurn(text, context);
}

StepResult ProgressiveStep::applyInTurn(std::string_view text, StepContext& context) const {
    StepResult result;
    Text made;
    std::string_view current = text;
    bool changed = false;
    for (std::size_t k = first(); k < last(); ++k) {
        const PairBytes& pair = pairs_[k];
        if (pair.find.empty()) {
            // Changes nothing; but a text already past a bound given from outside is past
            // it at this pair too, as the progressive replace says (its own bound is never
            // below the text's size).
            if (context.bound != 0 && current.size() > context.bound) {
                result.status = ReplaceStatus::TooLarge;
                result.failedPair = k;
                return result;
            }
            continue;
        }
        context.before(k);
        const bool noHalves = context.noHalves(current);
        StepResult replaced = progressiveReplace(current, pair.find, pair.replacement,
                                                 {.encoding = encoding_,
                                                  .checkpoint = context.checkpoint,
                                                  .bound = context.bound,
                                                  .noHalves = noHalves});
        if (replaced.status != ReplaceStatus::Done) {
            result.status = replaced.status;
            result.failedPair = k;
            return result;
        }
        made = std::move(replaced.text);
        current = made.view();
        changed = true;
        result.replacements += replaced.replacements;
        // A pair that keeps the boundaries and brings no half characters keeps the answer.
        context.halvesKnown = noHalves &&
                              keepsBoundaries(encoding_, pair.find, pair.replacement, true) &&
                              !hasHalfCharacters(encoding_, pair.replacement);
    }
    result.text = changed ? std::move(made) : Text(text);
    return result;
}

void ProgressiveStep::limitPieceBreaks(PieceBreakBytes& breaks) const {
    for (std::size_t k = first(); k < last(); ++k) {
        const PairBytes& pair = pairs_[k];
        if (pair.find.empty()) {
            continue;  // does nothing, wherever it stands
        }
        if (!standsAloneInPieces(encoding_, pair)) {
            breaks.fill(false);
            return;
        }
        for (const std::string* bytes : {&pair.find, &pair.replacement}) {
            for (const char c : *bytes) {
                breaks[static_cast<unsigned char>(c)] = false;
            }
        }
    }
}

}  // namespace vorlane
