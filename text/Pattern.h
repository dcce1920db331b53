#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "Encoding.h"
#include "StepResult.h"
#include "Text.h"

// A regular-expression pair: PCRE2 in UTF mode with Unicode properties, over the
// characters of a text in any of our encodings. The text is matched as the characters
// its encoding walk gives (utf8ForMatching): a GB18030 four-byte character is one
// character, bytes that are no character are never part of a match, and a match never
// splits a character. Every byte outside the matches is copied from the text unchanged.
//
// ^ and $ match at every line (CR, LF or CR LF); . does not match a line end; (?s) and
// the other inline options change that. The replacement is PCRE2's extended syntax: $0 $1
// ${12} ${name} $$, \t \n \r \\, \U \L \E; a group that did not take part gives nothing.
namespace vorlane {

class Pattern {
  public:
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    struct Problem {
        bool inReplacement = false;
        std::size_t character = 0;  // 0-based, in characters of the side at fault
        std::string message;        // PCRE2's own words, or ours (Chinese)
    };
    // Both sides in UTF-8.
    static std::variant<std::shared_ptr<const Pattern>, Problem> compile(
        std::string_view pattern, std::string_view replacement);

    // Every match of the text replaced in one pass, left to right, as s///g does: the
    // replacement is never matched again. `bound`: as for the literal pairs (0: the
    // progressive growth bound of the text). Failed says why in `problem`, and names the
    // character of a replacement that the text's encoding cannot hold in `notHeld` (0 for
    // other failures, such as a match that ran past its limit).
    StepResult apply(Encoding encoding, std::string_view text, const ReplaceCheckpoint& checkpoint,
                     std::size_t bound = 0) const;

    // True when the pattern matches somewhere in `text` (one search, the same limits).
    bool matches(Encoding encoding, std::string_view text) const;

    const std::string& source() const { return source_; }

  private:
    Pattern() = default;
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::string source_;
    std::string replacement_;
};

// A pattern that backtracks without end fails the text: one search past PCRE2's match
// limit (5,000,000 steps), or all the searches over a text past a time budget (a second,
// and a second more for every 8 MiB of text). Tests make them small.
namespace detail {
void tunePatternLimits(std::uint32_t matchSteps, std::int64_t microseconds);
}

}  // namespace vorlane
