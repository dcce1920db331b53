/*
 * Walks the text for half characters only once, until a step clears halvesKnown.
 */
#include "ReplaceStep.h"

#include "CharacterWalk.h"

namespace vorlane {

bool StepContext::noHalves(std::string_view text) {
    if (!halvesKnown) {
        halvesKnown = !hasHalfCharacters(encoding, text);
    }
    return *halvesKnown;
}

}  // namespace vorlane
