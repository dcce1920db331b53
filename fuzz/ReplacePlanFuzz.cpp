// A list of pairs applied by its plan (runs in one pass, the rest in turn) against the
// pairs applied in turn with the progressive replace: same text, same TooLarge at the
// same pair, in every encoding. Where the plan says the text may be cut into pieces, the
// pieces applied one by one give the same text.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "text/ProgressiveReplace.h"
#include "text/ReplacePlan.h"

using namespace vorlane;
using fuzz::check;

// Input: options, then fields separated by NUL: find, replacement, find, replacement, …,
// and the text last. Options: the encoding (modulo 3), and bit 2 a small growth bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input input = fuzz::splitInput(data, size, 17);
    if (input.fields.size() < 3) {
        return 0;
    }
    static constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    const Encoding encoding = kEncodings[input.options % 3];
    const std::size_t bound = (input.options & 4) != 0 ? 200 : 4096;
    const std::size_t textField = input.fields.size() - 1;
    std::vector<PairBytes> pairs;
    for (std::size_t k = 0; k + 1 < textField; k += 2) {
        pairs.push_back({std::string(input.field(k)), std::string(input.field(k + 1))});
    }
    const std::string text(Text(input.fields.back()).view());
    if (text.size() > 400) {
        return 0;
    }
    const ReplacePlan plan(encoding, pairs);
    const StepResult got = plan.apply(text, {}, {}, bound);

    std::string expected = text;
    std::uint64_t replacements = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const StepResult result =
            progressiveReplace(expected, Text(pairs[k].find), Text(pairs[k].replacement),
                               {.encoding = encoding, .bound = bound});
        if (result.status == ReplaceStatus::TooLarge) {
            check(got.status == ReplaceStatus::TooLarge && got.failedPair == k);
            return 0;
        }
        expected = result.text.bytes();
        replacements += result.replacements;
    }
    check(got.status == ReplaceStatus::Done && got.text.bytes() == expected &&
          got.replacements == replacements);

    // Where the plan names piece breaks, the text cut after any of them (here: every
    // one) and each piece applied alone gives the same bytes.
    const auto& breaks = plan.pieceBreaks();
    std::string joined;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || breaks[static_cast<unsigned char>(text[at])]) {
            const std::size_t end = std::min(at + 1, text.size());
            const StepResult piece =
                plan.apply(std::string_view(text).substr(start, end - start), {});
            check(piece.status == ReplaceStatus::Done);
            joined += piece.text.bytes();
            start = end;
        }
    }
    if (std::any_of(breaks.begin(), breaks.end(), [](bool b) { return b; })) {
        check(joined == expected);
    }
    return 0;
}
