#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "ReplaceStep.h"
#include "StepResult.h"

namespace vorlane {

// Literal pairs applied one after another, each by the progressive replace over the text
// the pair before it left: the rule itself. A pair that may cascade goes alone in such a
// step; a one-pass run falls back on one where it cannot take the text in one pass.
class ProgressiveStep : public ReplaceStep {
  public:
    // Pairs [first, last) of `pairs`, which must outlive the step.
    ProgressiveStep(Encoding encoding, const std::vector<PairBytes>& pairs, std::size_t first,
                    std::size_t last);

    StepResult apply(std::string_view text, StepContext& context) const override;
    // Allows the cut where every pair is one replace-all on boundaries in any text and no
    // replacement is more than 64 times its find; then after the bytes that occur in no
    // find and no replacement.
    void limitPieceBreaks(PieceBreakBytes& breaks) const override;

    // apply() without first asking the checkpoint, for a step that just did.
    StepResult applyInTurn(std::string_view text, StepContext& context) const;

  private:
    Encoding encoding_;
    const std::vector<PairBytes>& pairs_;
};

}  // namespace vorlane
