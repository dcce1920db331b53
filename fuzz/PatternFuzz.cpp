// Any pattern over any bytes in every encoding: a pattern that compiles runs to its end or
// fails cleanly, and replacing every match by itself ($0, put together from the text's
// bytes; and \E$0, put together by PCRE2 and encoded back) gives the text back exactly:
// matches never split a character, bytes that are no character stay where they are.
#include <string>

#include "FuzzInput.h"
#include "text/Pattern.h"

using namespace vorlane;
using fuzz::check;

// Input: options (the encoding, modulo 3), then the pattern, NUL, the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tuned = [] {
        detail::tunePatternLimits(20000, 200000);
        return true;
    }();
    (void)tuned;
    const fuzz::Input input = fuzz::splitInput(data, size, 2);
    static constexpr Encoding kEncodings[] = {Encoding::Gbk, Encoding::Gb18030, Encoding::Utf8};
    const Encoding encoding = kEncodings[input.options % 3];
    const std::string text(Text(input.field(1)).view());
    for (const char* replacement : {"$0", "\\E$0"}) {
        auto made = Pattern::compile(input.field(0), replacement);
        const auto* pattern = std::get_if<std::shared_ptr<const Pattern>>(&made);
        if (pattern == nullptr) {
            return 0;
        }
        const StepResult result = (*pattern)->apply(encoding, text, {}, SIZE_MAX);
        if (result.status == ReplaceStatus::Failed) {
            check(!result.problem.empty() && result.notHeld == 0);
            continue;
        }
        check(result.status == ReplaceStatus::Done);
        check(result.text.bytes() == text);
    }
    return 0;
}
