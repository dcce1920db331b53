#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "ReplaceStep.h"
#include "StepResult.h"

namespace vorlane {

class LongestMatch;

// A whole OnePass list in one pass by its own rule: at each boundary the longest find
// wins, replacements are never looked at again (LongestMatch).
class LongestMatchStep : public ReplaceStep {
  public:
    LongestMatchStep(Encoding encoding, const std::vector<PairBytes>& pairs);
    ~LongestMatchStep() override;

    StepResult apply(std::string_view text, StepContext& context) const override;
    // Allows the cut where no replacement is more than 64 times its find; then after the
    // bytes that occur in no find.
    void limitPieceBreaks(PieceBreakBytes& breaks) const override;

  private:
    std::unique_ptr<LongestMatch> longest_;
    bool inPieces_ = true;
};

}  // namespace vorlane
