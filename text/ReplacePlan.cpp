/*
 * Turns a list of find/replacement pairs into a chain of steps and runs that chain over a text.
 * The constructor either puts a whole OnePass list in one LongestMatchStep or lets planInTurn
 * split the list into one-pass runs, single progressive pairs and pattern steps, in list order. It
 * then sets pieceBreaks_ to the one-byte characters that end every character, and each step
 * narrows that set for its own pairs. apply feeds each step the text the step before it left and
 * stops at the first step that is not Done.
 */
#include "ReplacePlan.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "CharacterWalk.h"
#include "LongestMatchStep.h"
#include "OnePassRunStep.h"
#include "PatternStep.h"
#include "ProgressiveReplace.h"
#include "ProgressiveStep.h"

namespace vorlane {

namespace {

// A pair that one pass can take at all: one replace-all, boundaries kept on both sides.
bool standsAlone(Encoding encoding, const PairBytes& pair) {
    // The two-argument keepsBoundaries of find with itself makes an occurrence exactly the find's
    // own characters, which the run's sharing checks in planInTurn count on.
    return !replacementCanCascade(pair.find, pair.replacement, encoding, true) &&
           keepsBoundaries(encoding, pair.find, pair.replacement, true) &&
           keepsBoundaries(encoding, pair.find, pair.find, true) &&
           !hasHalfCharacters(encoding, pair.find) &&
           !hasHalfCharacters(encoding, pair.replacement);
}

}  // namespace

ReplacePlan::ReplacePlan(Encoding encoding, std::vector<PairBytes> pairs, MatchMode mode)
    : encoding_(encoding), pairs_(std::move(pairs)) {
    if (mode == MatchMode::OnePass) {
        steps_.push_back(std::make_unique<LongestMatchStep>(encoding_, pairs_));
    } else {
        planInTurn();
    }
    // Byte 0 and bytes from 0x80 up stay false from the value-initialised array.
    for (int byte = 1; byte < 0x80; ++byte) {
        pieceBreaks_[byte] = endsEveryCharacter(encoding_, static_cast<unsigned char>(byte));
    }
    // Every step is asked in plan order over the same array.
    for (const std::unique_ptr<ReplaceStep>& step : steps_) {
        step->limitPieceBreaks(pieceBreaks_);
    }
}

// Greedy runs: a pair joins the current run unless one of the conditions at the top of
// ReplacePlan.h would break; then the run ends and a new one starts with it.
void ReplacePlan::planInTurn() {
    // Characters of the current run's finds and replacements, its find texts, and whether any of
    // its replacements is empty.
    std::unordered_set<std::uint32_t> findCharacters;
    std::unordered_set<std::uint32_t> replacementCharacters;
    std::unordered_set<std::string> findTexts;
    bool emptyReplacement = false;
    std::size_t runStart = 0;
    // Pushes the run [runStart, end) only if it holds pairs, clears the run's state and starts the
    // next run at `end`.
    auto closeRun = [&](std::size_t end) {
        if (end > runStart) {
            steps_.push_back(std::make_unique<OnePassRunStep>(encoding_, pairs_, runStart, end));
        }
        findCharacters.clear();
        replacementCharacters.clear();
        findTexts.clear();
        emptyReplacement = false;
        runStart = end;
    };
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        const PairBytes& pair = pairs_[k];
        if (pair.pattern) {
            closeRun(k);
            // The pattern is a step between two runs, so the next run starts after it.
            steps_.push_back(std::make_unique<PatternStep>(pairs_, k));
            runStart = k + 1;
            continue;
        }
        if (pair.find.empty()) {
            // The run does not end here, so the pair falls inside the next run's range.
            continue;  // does nothing, wherever it stands
        }
        if (!standsAlone(encoding_, pair)) {
            closeRun(k);
            steps_.push_back(std::make_unique<ProgressiveStep>(encoding_, pairs_, k, k + 1));
            runStart = k + 1;
            continue;
        }
        const std::vector<std::uint32_t> findKeys = charactersOf(encoding_, pair.find);
        // For example, after a pair with an empty replacement, a find of two characters ends the
        // run.
        bool conflict = emptyReplacement && findKeys.size() > 1;
        // A find repeated verbatim may share characters with earlier finds, but not with earlier
        // replacements.
        const bool repeated = findTexts.count(pair.find) != 0;
        for (const std::uint32_t key : findKeys) {
            conflict = conflict || replacementCharacters.count(key) != 0 ||
                       (!repeated && findCharacters.count(key) != 0);
        }
        if (conflict) {
            closeRun(k);
        }
        // After a conflict the sets were just cleared, so this pair alone seeds the new run.
        findCharacters.insert(findKeys.begin(), findKeys.end());
        for (const std::uint32_t key : charactersOf(encoding_, pair.replacement)) {
            replacementCharacters.insert(key);
        }
        findTexts.insert(pair.find);
        emptyReplacement = emptyReplacement || pair.replacement.empty();
    }
    closeRun(pairs_.size());
}

ReplacePlan::~ReplacePlan() = default;

StepResult ReplacePlan::apply(std::string_view input, const ReplaceCheckpoint& checkpoint,
                              const std::function<void(std::size_t pair)>& beforePair,
                              std::size_t bound) const {
    StepContext context(encoding_, checkpoint, beforePair, bound);
    StepResult result;
    // The text as the steps have made it: the input itself until one changes it (no copy
    // of a text the first step reads anyway).
    Text text;
    std::string_view current = input;
    for (const std::unique_ptr<ReplaceStep>& step : steps_) {
        StepResult done = step->apply(current, context);
        // fourByte is kept only from a step that read the input itself.
        if (done.fourByte && current.data() == input.data()) {
            result.fourByte = done.fourByte;
        }
        result.replacements += done.replacements;
        // The count of replacements made so far is returned along with the failure.
        if (done.status != ReplaceStatus::Done) {
            result.status = done.status;
            result.failedPair = done.failedPair;
            result.problem = std::move(done.problem);
            result.notHeld = done.notHeld;
            return result;
        }
        text = std::move(done.text);
        current = text.view();
    }
    // With no step that changed the text, such as an empty plan, the input is copied into the
    // result.
    result.text = current.data() == input.data() ? Text(input) : std::move(text);
    return result;
}

}  // namespace vorlane
