#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ReplaceStep.h"
#include "StepResult.h"

namespace vorlane {

// One regular-expression pair of a list: one global pass of its own (Pattern::apply),
// never repeated. A match may reach across any byte, so no text is cut for it.
class PatternStep : public ReplaceStep {
  public:
    // Pair `at` of `pairs` (which must outlive the step) holds the pattern.
    PatternStep(const std::vector<PairBytes>& pairs, std::size_t at);

    StepResult apply(std::string_view text, StepContext& context) const override;
    void limitPieceBreaks(PieceBreakBytes& breaks) const override;

  private:
    const PairBytes& pair_;
};

}  // namespace vorlane
