#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Text.h"

// What every replace engine gives back for one text (the progressive replace, the one-pass
// runs, the longest match, the regular expressions), and what a whole list gives back: one
// result, so that a caller reads every engine the same way.
namespace vorlane {

// Failed: a pair could not be applied to this text (a regular expression that ran past its
// match limit, a replacement the text's encoding cannot hold); the literal pairs never fail.
enum class ReplaceStatus { Done, Stopped, TooLarge, Failed };

// Called by the engines every so often while they work (each says how often); returning
// false stops the work at once with Stopped. It may block (the job pauses inside it).
using ReplaceCheckpoint = std::function<bool()>;

struct StepResult {
    Text text;  // the result when Done; empty otherwise
    ReplaceStatus status = ReplaceStatus::Done;
    // The occurrences replaced, every pass of every pair summed, as applying the pairs in
    // turn counts them (when Done).
    std::uint64_t replacements = 0;
    // The pair at fault when TooLarge or Failed, by its place in the list the work was
    // given (0 for an engine given one pair).
    std::size_t failedPair = 0;
    // Failed: why (Chinese), where the engine says more than the status does.
    std::string problem;
    // Failed: the first character of a replacement that the text's encoding cannot hold;
    // 0 for other failures.
    char32_t notHeld = 0;
    // Whether the text the work was given holds a GB18030 four-byte character, where the
    // work walked all of it anyway; empty otherwise.
    std::optional<bool> fourByte;
};

}  // namespace vorlane
