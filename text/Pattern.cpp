/*
 * Compiles a user's regular expression and replacement with PCRE2 and applies them to text in any
 * supported encoding. compile checks the replacement is UTF-8, compiles the pattern in UTF and
 * multiline mode, rejects references to absent groups and bad replacement syntax, and splits a
 * plain replacement into pieces. apply matches on a UTF-8 form of the text window by window, maps
 * each match back to the original bytes and writes the output there. It ends early on the
 * checkpoint, a match or time limit, an unencodable replacement or the growth bound. The limits
 * are process-wide atomics that tests can tune.
 */
#include "Pattern.h"

// PCRE2 requires the code unit width before its header; subjects, patterns and replacements are
// all UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "CharacterWalk.h"
#include "ProgressiveReplace.h"
#include "TextCodec.h"

namespace vorlane {

namespace {

constexpr std::uint32_t kMatchesBetweenCheckpoints = 1024;
// Each search tries start positions over this many bytes at most, so that the time it
// takes is looked at (and the checkpoint called) between searches.
constexpr std::size_t kStartWindow = 4096;
// Loaded into each match context; relaxed atomics let detail::tunePatternLimits change both limits
// from another thread.
std::atomic<std::uint32_t> matchLimit{5'000'000};
// The time the searches over a text may take: a second, and a second more for every
// 8 MiB. Patterns that do not backtrack without end go through 8 MiB in well under a second.
std::atomic<std::int64_t> timeBudgetMicros{1'000'000};

// Falls back to the bare code number when pcre2_get_error_message fails, for example on a code it
// does not know.
std::string errorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) {
        return "PCRE2 error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(buffer);
}

// Characters (code points) in the first `bytes` bytes of UTF-8 text.
std::size_t charactersIn(std::string_view utf8, std::size_t bytes) {
    // Counts bytes that are not UTF-8 continuation bytes: for "aé" and bytes 3 it gives 2, so
    // Problem positions are in characters.
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes && i < utf8.size(); ++i) {
        count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

}  // namespace

namespace {
// Literal text when group is -1, otherwise the number of the group to copy.
struct ReplacementPiece {
    std::string literal;  // UTF-8
    int group = -1;       // or a group's number
};
}  // namespace

struct Pattern::Compiled {
    pcre2_code* code = nullptr;
    // A replacement of plain text and group references only ($n, ${n}, ${name}, $$) is
    // put together here from the text's own bytes; any other is left to PCRE2.
    bool plain = false;
    std::vector<ReplacementPiece> pieces;
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

// The pieces of a plain replacement; false when it is not one.
bool plainPieces(pcre2_code* code, std::string_view replacement,
                 std::vector<ReplacementPiece>& pieces) {
    // Text between references builds up here and is flushed as one literal before each group:
    // "$1-$2" gives group 1, literal "-", group 2.
    std::string literal;
    auto flush = [&] {
        if (!literal.empty()) {
            pieces.push_back({std::move(literal), -1});
            literal.clear();
        }
    };
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c == '\\') {
            return false;
        }
        if (c != '$') {
            literal.push_back(c);
            continue;
        }
        if (i + 1 >= replacement.size()) {
            return false;
        }
        if (replacement[i + 1] == '$') {
            literal.push_back('$');
            ++i;
            continue;
        }
        std::string name;
        // ${...} takes everything up to the next '}', so "${2:-x}" yields the name "2:-x", which
        // is neither a number nor a group name, and the replacement is left to PCRE2.
        if (replacement[i + 1] == '{') {
            const std::size_t close = replacement.find('}', i + 2);
            if (close == std::string_view::npos) {
                return false;
            }
            name = std::string(replacement.substr(i + 2, close - i - 2));
            i = close;
        } else {
            // A '$' followed by digits takes the whole run, so "$12a" is group 12 then literal
            // "a"; with no digits, as in "$a", the name stays empty, group stays -1 and the
            // replacement is not plain.
            std::size_t j = i + 1;
            while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9') {
                name.push_back(replacement[j++]);
            }
            i = j - 1;
        }
        int group = -1;
        // Up to five digits are parsed directly, keeping stoi in range; longer numerals and names
        // are looked up in PCRE2's name table.
        if (!name.empty() && name.size() < 6 &&
            name.find_first_not_of("0123456789") == std::string::npos) {
            group = std::stoi(name);
        } else if (!name.empty()) {
            group =
                pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
        }
        if (group < 0) {
            return false;  // a name used twice, a modifier: PCRE2 knows
        }
        flush();
        pieces.push_back({{}, group});
    }
    flush();
    return true;
}

}  // namespace

Pattern::~Pattern() = default;

std::variant<std::shared_ptr<const Pattern>, Pattern::Problem> Pattern::compile(
    std::string_view pattern, std::string_view replacement) {
    // Every replacement problem carries true as its first field; the pattern's own compile error
    // carries false.
    if (!isValidUtf8(replacement)) {
        return Problem{true, 0, "替换内容不是有效的 UTF-8 文字"};
    }
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // Under MULTILINE, ANYCRLF makes CR, LF and CRLF each a line end for ^ and $.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // MATCH_INVALID_UTF lets invalid UTF-8 in a subject be skipped instead of failing the match;
    // USE_OFFSET_LIMIT is required for the per-window pcre2_set_offset_limit in apply.
    pcre2_code* code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_USE_OFFSET_LIMIT,
        &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        return Problem{false, charactersIn(pattern, offset), errorMessage(error)};
    }
    auto made = std::shared_ptr<Pattern>(new Pattern());
    made->compiled_ = std::make_unique<Compiled>();
    made->compiled_->code = code;
    made->source_ = std::string(pattern);
    made->replacement_ = std::string(replacement);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // where JIT is there; the interpreter otherwise

    // References to groups the pattern does not have are found now, not at the first match.
    std::uint32_t groups = 0;
    // CAPTURECOUNT is the highest group number, so a numeric reference is known when at most this;
    // group 0, the whole match, always passes.
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    // This scan follows PCRE2's extended syntax loosely: an escaped character is skipped, "${"
    // reads up to '}' or ':' so "${1:-x}" checks group 1, and "$$" is stepped over whole.
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i] == '\\') {
            ++i;
            continue;
        }
        if (replacement[i] != '$' || i + 1 >= replacement.size()) {
            continue;
        }
        const std::size_t at = i;
        std::string name;
        if (replacement[i + 1] == '{') {
            std::size_t j = i + 2;
            while (j < replacement.size() && replacement[j] != '}' && replacement[j] != ':') {
                name.push_back(replacement[j++]);
            }
            i = j;
        } else {
            std::size_t j = i + 1;
            while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9') {
                name.push_back(replacement[j++]);
            }
            if (replacement[i + 1] == '$') {
                ++j;
            }
            i = j - 1;
        }
        if (name.empty()) {
            continue;
        }
        bool known = false;
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            // Six or more digits count as unknown; shorter numbers must not exceed the group
            // count, so with two groups "$3" is reported.
            known = name.size() < 6 && std::stoul(name) <= groups;
        } else {
            // A name shared by several groups (NOUNIQUESUBSTRING) still counts as known.
            known = pcre2_substring_number_from_name(
                        code, reinterpret_cast<PCRE2_SPTR>(name.c_str())) >= 0 ||
                    pcre2_substring_number_from_name(code,
                                                     reinterpret_cast<PCRE2_SPTR>(name.c_str())) ==
                        PCRE2_ERROR_NOUNIQUESUBSTRING;
        }
        if (!known) {
            return Problem{true, charactersIn(replacement, at),
                           "表达式里没有第 " + name + " 组（$" + name + "）"};
        }
    }
    // The replacement's own syntax (escapes, ${...}), tried once on an empty match of an
    // empty pattern, where every group it names is unset.
    static pcre2_code* const empty = [] {
        // A function-local static, compiled on the first compile call and shared by all later
        // ones.
        int code = 0;
        PCRE2_SIZE at = 0;
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(""), 0, PCRE2_UTF, &code, &at, nullptr);
    }();
    // UNKNOWN_UNSET and UNSET_EMPTY make every group reference harmless on this empty match, so
    // only syntax is judged; with OVERFLOW_LENGTH a result longer than 16 bytes gives NOMEMORY,
    // accepted below.
    PCRE2_UCHAR sink[16];
    PCRE2_SIZE sinkLength = sizeof sink;
    const int tried =
        pcre2_substitute(empty, reinterpret_cast<PCRE2_SPTR>(""), 0, 0,
                         PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                             PCRE2_SUBSTITUTE_UNKNOWN_UNSET | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                         nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                         replacement.size(), sink, &sinkLength);
    // On a syntax error PCRE2 leaves in sinkLength the offset of the error in the replacement,
    // which becomes a character position.
    if (tried < 0 && tried != PCRE2_ERROR_NOMEMORY) {
        return Problem{true, charactersIn(replacement, sinkLength), errorMessage(tried)};
    }
    // Decided against the real pattern's group names; a replacement that is not plain still works
    // through pcre2_substitute in apply.
    made->compiled_->plain = plainPieces(code, replacement, made->compiled_->pieces);
    return std::shared_ptr<const Pattern>(std::move(made));
}

StepResult Pattern::apply(Encoding encoding, std::string_view text,
                          const ReplaceCheckpoint& checkpoint, std::size_t bound) const {
    StepResult result;
    const std::size_t cap = bound != 0 ? bound : progressiveGrowthBound(text.size());
    // The characters as UTF-8; a UTF-8 text is its own (a matcher that skips invalid UTF-8
    // takes it as the walk does).
    std::string converted;
    if (encoding != Encoding::Utf8) {
        // textAt assumes each UTF-8 character of this form stands for one character of the text,
        // and each 0xFF byte for one byte of it.
        converted = utf8ForMatching(encoding, text);
    }
    const std::string_view subject = encoding == Encoding::Utf8 ? text : converted;
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());

    pcre2_code* code = compiled_->code;
    // Match data, context and a JIT stack of 32 KiB growing to 1 MiB are made per call, so no
    // search state lives in the Pattern; Release frees all three on every return.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    pcre2_jit_stack_assign(context, nullptr, stack);
    pcre2_set_match_limit(context, matchLimit.load(std::memory_order_relaxed));
    struct Release {
        pcre2_match_data* data;
        pcre2_match_context* context;
        pcre2_jit_stack* stack;
        ~Release() {
            pcre2_match_data_free(data);
            pcre2_match_context_free(context);
            pcre2_jit_stack_free(stack);
        }
    } release{data, context, stack};

    // Boundaries of the subject and of the text, walked side by side from a pair of
    // boundaries that stand for each other.
    struct Walk {
        std::size_t subject = 0;
        std::size_t text = 0;
    };
    // Moves walk forward to subject offset `to` and returns the text offset there; for UTF-8 both
    // are equal. It never moves back, so calls must come in rising order. Example: a two-byte GBK
    // character that became three UTF-8 bytes moves subject by 3 and text by 2.
    auto textAt = [&](Walk& walk, std::size_t to) {
        if (encoding == Encoding::Utf8) {
            return to;
        }
        while (walk.subject < to) {
            const auto lead = static_cast<unsigned char>(subject[walk.subject]);
            if (lead == 0xFF) {
                ++walk.subject;
                ++walk.text;
            } else {
                walk.subject += characterLength(Encoding::Utf8, subject, walk.subject);
                walk.text += characterLength(encoding, text, walk.text);
            }
        }
        return walk.text;
    };
    Walk walked;

    // A plain replacement's text pieces in the text's encoding, made once.
    const Compiled& compiled = *compiled_;
    // Indexed like pieces, group entries staying empty; an unencodable literal is only reported
    // when a match writes it, so a text with no match still succeeds.
    std::vector<std::string> literals(compiled.pieces.size());
    char32_t literalNotHeld = 0;
    for (std::size_t k = 0; compiled.plain && k < compiled.pieces.size(); ++k) {
        if (compiled.pieces[k].group >= 0) {
            continue;
        }
        const EncodeResult encoded =
            convertText(compiled.pieces[k].literal, Encoding::Utf8, encoding);
        literals[k] = encoded.bytes;
        if (!encoded.ok && literalNotHeld == 0) {
            literalNotHeld = encoded.badCharacter;
        }
    }

    std::string out;
    std::string expanded;
    // copied counts text bytes already sent to out; offset is the subject position of the next
    // search.
    std::size_t copied = 0;  // in the text
    std::size_t offset = 0;  // in the subject
    // Nonzero only right after an empty match, when the next search is anchored at the same place
    // and may not be empty again.
    std::uint32_t options = 0;
    std::uint32_t sinceCheckpoint = 0;
    // The time of the searches, looked at every few searches (the clock costs as much as
    // a short search); time spent in the checkpoint (a pause) does not count.
    std::uint32_t sinceClock = 0;
    const auto began = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    auto callCheckpoint = [&] {
        const auto before = std::chrono::steady_clock::now();
        const bool goOn = !checkpoint || checkpoint();
        waited += std::chrono::steady_clock::now() - before;
        return goOn;
    };
    // The budget grows in 8 MiB steps: a 20 MiB text gets 1 + (20 MiB >> 23) = 3 budgets, three
    // seconds at the default.
    const auto budget =
        std::chrono::microseconds(timeBudgetMicros.load(std::memory_order_relaxed) *
                                  static_cast<std::int64_t>(1 + (text.size() >> 23)));
    auto fail = [&](std::string problem) {
        result.status = ReplaceStatus::Failed;
        result.problem = std::move(problem);
        return result;
    };
    // Runs while offset equals the size too, so an empty match at the very end is still found.
    while (offset <= subject.size()) {
        if (++sinceCheckpoint == kMatchesBetweenCheckpoints) {
            sinceCheckpoint = 0;
            if (!callCheckpoint()) {
                result.status = ReplaceStatus::Stopped;
                return result;
            }
        }
        // Start positions up to a boundary about kStartWindow bytes on; a match found there
        // may reach past it.
        std::size_t lastStart = subject.size();
        // Only ordinary searches are windowed; an anchored retry keeps the whole subject. The
        // window end moves past continuation bytes onto a character start: a limit of 4096 inside
        // a three-byte character becomes 4097 or 4098.
        if (options == 0 && subject.size() - offset > kStartWindow) {
            lastStart = offset + kStartWindow;
            while (lastStart < subject.size() &&
                   (static_cast<unsigned char>(subject[lastStart]) & 0xC0) == 0x80) {
                ++lastStart;
            }
        }
        pcre2_set_offset_limit(context, lastStart);
        const int rc = pcre2_match(code, units, subject.size(), offset, options, data, context);
        // The clock is also read on every NOMATCH, including one that ends a window, so the budget
        // is checked at least once per window.
        if (++sinceClock == 16 || rc == PCRE2_ERROR_NOMATCH) {
            sinceClock = 0;
            if (std::chrono::steady_clock::now() - began - waited > budget) {
                return fail("匹配太慢（表达式回溯太多），已放弃，没有写出结果");
            }
        }
        // The offset limit allows a start at lastStart itself, so that position has been tried and
        // the next window begins one character after it; the checkpoint is called once per window.
        if (rc == PCRE2_ERROR_NOMATCH && lastStart < subject.size()) {
            // Nothing starts in this window: the next one starts right after it.
            offset = lastStart + characterLength(Encoding::Utf8, subject, lastStart);
            if (!callCheckpoint()) {
                result.status = ReplaceStatus::Stopped;
                return result;
            }
            continue;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (options == 0) {
                break;
            }
            // Nothing but the empty match here: step over one character and go on.
            options = 0;
            if (offset >= subject.size()) {
                break;
            }
            // Under ANYCRLF a CRLF is one line end, so the step skips both bytes rather than
            // resuming between them.
            const bool crlf = subject[offset] == '\r' && offset + 1 < subject.size() &&
                              subject[offset + 1] == '\n';
            offset += crlf ? 2 : characterLength(Encoding::Utf8, subject, offset);
            continue;
        }
        // Each of PCRE2's resource limits fails the whole apply; no partial text is returned.
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
            rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            return fail("匹配步数超出上限（表达式回溯太多），没有写出结果");
        }
        if (rc < 0) {
            return fail("匹配出错：" + errorMessage(rc) + "，没有写出结果");
        }
        // ovector pairs are subject offsets: pair 0 is the whole match, pair g is group g.
        const PCRE2_SIZE* found = pcre2_get_ovector_pointer(data);
        const std::size_t start = found[0];
        const std::size_t end = found[1];

        // Lets the general path discard whatever the plain path already wrote for this match;
        // textStart and textEnd come in that order because the walk only moves forward.
        const std::size_t outBefore = out.size();
        const std::size_t textStart = textAt(walked, start);
        const Walk atStart = walked;
        const std::size_t textEnd = textAt(walked, end);
        out.append(text.data() + copied, textStart - copied);
        // The groups of a plain replacement are copied from the text; a group before the
        // match (in a look-behind) goes the general way.
        bool done = compiled.plain;
        for (std::size_t k = 0; done && k < compiled.pieces.size(); ++k) {
            const int group = compiled.pieces[k].group;
            if (group < 0) {
                if (literalNotHeld != 0) {
                    result.notHeld = literalNotHeld;
                    return fail("替换内容不能用 " + std::string(encodingLabel(encoding)) +
                                " 编码写出，没有写出结果");
                }
                out += literals[k];
                continue;
            }
            // rc is one more than the highest group set in this match, so higher groups and unset
            // ones add nothing: "$2" with group 2 unmatched gives empty text, as UNSET_EMPTY does
            // on the general path.
            if (static_cast<std::uint32_t>(group) >= static_cast<std::uint32_t>(rc) ||
                found[2 * group] == PCRE2_UNSET) {
                continue;  // did not take part
            }
            // A group starting before the match, as inside a look-behind, would need the walk to
            // go backwards, so the plain path gives up.
            if (found[2 * group] < start) {
                done = false;
                break;
            }
            // Each group walks from its own copy of atStart, so groups may come in any order
            // within the match.
            Walk walk = atStart;
            const std::size_t from = textAt(walk, found[2 * group]);
            const std::size_t to = textAt(walk, found[2 * group + 1]);
            out.append(text.data() + from, to - from);
        }
        if (!done) {
            // The text before the match is written again, then PCRE2 expands the replacement for
            // the match already in data (MATCHED, REPLACEMENT_ONLY) with the same options.
            out.resize(outBefore);
            out.append(text.data() + copied, textStart - copied);
            // Starts from the buffer's previous capacity, at least 64 bytes; OVERFLOW_LENGTH makes
            // PCRE2 report the size needed, and the loop retries with it.
            PCRE2_SIZE length = expanded.capacity() > 64 ? expanded.capacity() : 64;
            for (;;) {
                expanded.resize(length);
                const int substituted = pcre2_substitute(
                    code, units, subject.size(), offset,
                    options | PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                        PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                        PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                    data, context, reinterpret_cast<PCRE2_SPTR>(replacement_.data()),
                    replacement_.size(), reinterpret_cast<PCRE2_UCHAR*>(expanded.data()), &length);
                if (substituted == PCRE2_ERROR_NOMEMORY) {
                    continue;  // `length` is now what it needs
                }
                if (substituted < 0) {
                    return fail("替换内容有误：" + errorMessage(substituted) + "，没有写出结果");
                }
                expanded.resize(length);
                break;
            }
            // An expansion holding a NUL byte fails the whole apply instead of being written.
            if (expanded.find('\0') != std::string::npos) {
                return fail("替换内容含有 NUL 字符，没有写出结果");
            }
            if (encoding == Encoding::Utf8) {
                out += expanded;
            } else {
                // The expansion is UTF-8 and is converted to the text's encoding; the first
                // character it cannot hold goes to notHeld.
                const EncodeResult encoded = convertText(expanded, Encoding::Utf8, encoding);
                if (!encoded.ok) {
                    result.notHeld = encoded.badCharacter;
                    return fail("替换内容不能用 " + std::string(encodingLabel(encoding)) +
                                " 编码写出，没有写出结果");
                }
                out += encoded.bytes;
            }
        }
        // The bound check counts output so far plus the untouched rest: a 100-byte text with cap
        // 150 stops with TooLarge once out plus the remaining bytes exceed 150.
        copied = textEnd;
        ++result.replacements;
        if (out.size() + (text.size() - copied) > cap) {
            result.status = ReplaceStatus::TooLarge;
            return result;
        }
        offset = end;
        // Example: 'x*' on "ab" matches empty at 0; the anchored, non-empty retry at 0 fails, the
        // NOMATCH branch steps to 1 and ordinary searching resumes.
        options = start == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    if (result.replacements == 0) {
        result.text = Text(text);
        return result;
    }
    out.append(text.data() + copied, text.size() - copied);
    result.text = Text(std::move(out));
    return result;
}

// One search from the start with the same match limit but no window, time budget or checkpoint;
// any PCRE2 error, including the limit, reads as no match.
bool Pattern::matches(Encoding encoding, std::string_view text) const {
    std::string converted;
    if (encoding != Encoding::Utf8) {
        converted = utf8ForMatching(encoding, text);
    }
    const std::string_view subject = encoding == Encoding::Utf8 ? text : converted;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, matchLimit.load(std::memory_order_relaxed));
    const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, data, context);
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    return rc >= 0;
}

namespace detail {
// Searches already running keep the match limit and budget they loaded when they began.
void tunePatternLimits(std::uint32_t matchSteps, std::int64_t microseconds) {
    matchLimit.store(matchSteps, std::memory_order_relaxed);
    timeBudgetMicros.store(microseconds, std::memory_order_relaxed);
}
}  // namespace detail

}  // namespace vorlane
