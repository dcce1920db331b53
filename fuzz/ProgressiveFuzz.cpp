// progressiveReplace, and its cascade-capable algorithm under shrunken block and chunk
// sizes, against the rule (the quick form of the literal one, itself checked against the
// literal one on short texts): same text, same TooLarge. A
// checkpoint that stops the work may give Stopped, never a different text.
#include <cstdlib>

#include "FuzzInput.h"
#include "tests/text/ProgressiveReference.h"
#include "text/ProgressiveReplace.h"
#include "text/Text.h"

using namespace vorlane;
using fuzz::check;

namespace {

void agrees(const StepResult& got, const reference::LiteralResult& expected, bool mayStop = false) {
    if (mayStop && got.status == ReplaceStatus::Stopped) {
        check(got.text.empty());
        return;
    }
    check(got.status != ReplaceStatus::Stopped);
    check((got.status == ReplaceStatus::TooLarge) == expected.tooLarge);
    check(got.text.bytes() == expected.text);
    check(expected.tooLarge || got.replacements == expected.replacements);
}

}  // namespace

// Input: options, find, NUL, replacement, NUL, text.
// Options: bits 0-1 the bound (small ones make TooLarge reachable), bits 2-7 the tuning;
// the encoding is the tuning's value modulo 3.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input input = fuzz::splitInput(data, size, 3);
    const Text find(input.field(0));
    const Text replacement(input.field(1));
    const Text text(input.field(2));
    if (find.size() > 16 || replacement.size() > 32 || text.size() > 4096) {
        return 0;  // the rule, even done quickly, is quadratic where pairs cascade
    }
    static constexpr std::size_t kBounds[] = {4096, 64, 600, 0};
    std::size_t bound = kBounds[input.options & 3];
    if (bound == 0) {
        bound = text.size() + 7;
    }
    const unsigned t = input.options >> 2;
    static constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    const Encoding encoding = kEncodings[t % 3];
    const reference::LiteralResult expected =
        reference::quickProgressiveReplace(text, find, replacement, bound, encoding);
    if (text.size() <= 256) {
        // The quick judge is the literal one, where the literal one is quick enough.
        const reference::LiteralResult literal =
            reference::literalProgressiveReplace(text, find, replacement, bound, encoding);
        check(literal.tooLarge == expected.tooLarge && literal.text == expected.text);
        check(literal.tooLarge || literal.replacements == expected.replacements);
    }

    const ReplaceOptions options{.encoding = encoding, .bound = bound};
    agrees(progressiveReplace(text, find, replacement, options), expected);
    agrees(detail::progressiveReplaceGeneral(text, find, replacement, options), expected);
    if (text.size() > 256 || bound > 600) {
        // Blocks of a few bytes make every step walk them all: short texts that cannot
        // grow past a few hundred bytes only.
        return 0;
    }
    const detail::CascadeTuning tiny{1 + (t & 7), 1 + (t >> 3), 1 + ((t * 5) & 7)};
    agrees(detail::progressiveReplaceGeneral(text, find, replacement, options, tiny), expected);

    // A checkpoint that says stop after a few calls.
    int calls = 0;
    const int stopAfter = static_cast<int>(t & 3);
    ReplaceOptions stopping = options;
    stopping.checkpoint = [&] { return ++calls <= stopAfter; };
    agrees(detail::progressiveReplaceGeneral(text, find, replacement, stopping, tiny), expected,
           true);
    return 0;
}
