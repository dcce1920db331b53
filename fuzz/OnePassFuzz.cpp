// A list applied in one pass (longest find at each boundary) against the rule word for
// word, in every encoding: same text, same count.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "tests/text/ProgressiveReference.h"
#include "text/LongestMatch.h"

using namespace vorlane;
using fuzz::check;

// Input: options (the encoding, modulo 3), then fields separated by NUL: find,
// replacement, find, replacement, …, and the text last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input input = fuzz::splitInput(data, size, 17);
    if (input.fields.size() < 3) {
        return 0;
    }
    static constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    const Encoding encoding = kEncodings[input.options % 3];
    std::vector<LongestMatch::Entry> pairs;
    for (std::size_t k = 0; k + 2 < input.fields.size(); k += 2) {
        pairs.push_back({std::string(input.field(k)), std::string(input.field(k + 1))});
    }
    const std::string text(Text(input.fields.back()).view());
    const LongestMatch engine(encoding, pairs);
    const StepResult result = engine.apply(text, {}, SIZE_MAX);
    const reference::OnePassResult expected = reference::onePassLiterally(text, pairs, encoding);
    check(result.status == ReplaceStatus::Done);
    check(result.text.bytes() == expected.text);
    check(result.replacements == expected.replacements);
    return 0;
}
