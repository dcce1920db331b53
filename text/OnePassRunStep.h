#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "ProgressiveStep.h"
#include "ReplaceStep.h"
#include "StepResult.h"

namespace vorlane {

// Literal pairs that one left-to-right pass over the text applies exactly as they would be
// applied in turn (ReplacePlan says which pairs may form such a run): at each boundary the
// one find that matches there is replaced. A text with half characters, or one the growth
// bound leaves undecided, gets the pairs in turn instead.
class OnePassRunStep : public ReplaceStep {
  public:
    // Pairs [first, last) of `pairs`, which must outlive the step.
    OnePassRunStep(Encoding encoding, const std::vector<PairBytes>& pairs, std::size_t first,
                   std::size_t last);
    ~OnePassRunStep() override;

    StepResult apply(std::string_view text, StepContext& context) const override;
    // As the same pairs in turn allow it.
    void limitPieceBreaks(PieceBreakBytes& breaks) const override {
        inTurn_.limitPieceBreaks(breaks);
    }

  private:
    struct Table;

    // The one pass over `text` (which must hold no half characters). TooLarge exactly
    // where applying the pairs in turn would give it, at the same pair, each pair's bound
    // being progressiveGrowthBound of the text it is given (or `bound`); failedPair
    // SIZE_MAX where the pass cannot tell. A step of one find in GB18030 walks the whole
    // text when asked to (`walkAll`): then fourByte, and `halves` (whether the walk met a
    // half character).
    StepResult onePass(std::string_view text, const ReplaceCheckpoint& checkpoint,
                       std::size_t bound, bool walkAll = false,
                       std::optional<bool>* halves = nullptr) const;

    Encoding encoding_;
    const std::vector<PairBytes>& pairs_;
    // The one pair with a find, when its occurrences can be found by their bytes (the fast
    // path of onePass); SIZE_MAX otherwise.
    std::size_t onlyFind_;
    std::unique_ptr<Table> table_;
    ProgressiveStep inTurn_;
};

}  // namespace vorlane
