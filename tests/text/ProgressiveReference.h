#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The replace rule done literally, for tests and benchmarks only: a buffer, one
// character appended at a time, one full left-to-right replace-all pass after each.
// Quadratic on purpose; it is the judge the fast algorithm must agree with.
namespace vorlane::reference {

struct LiteralResult {
    std::string text;
    bool tooLarge = false;
};

// One replace-all pass: scan from the first byte; at each occurrence put the replacement
// in its place and continue behind the occurrence in the content as the pass found it.
inline std::string replaceAllPass(const std::string& buffer, std::string_view find,
                                  std::string_view replacement) {
    std::size_t hit = buffer.find(find);
    if (hit == std::string::npos) {
        return buffer;
    }
    std::string out;
    out.reserve(buffer.size());
    std::size_t copied = 0;
    while (hit != std::string::npos) {
        out.append(buffer, copied, hit - copied);
        out.append(replacement);
        copied = hit + find.size();
        hit = buffer.find(find, copied);
    }
    out.append(buffer, copied, std::string::npos);
    return out;
}

// tooLarge exactly when the result would be longer than `bound`. A replacement longer
// than its find text never shrinks the buffer, so the walk may stop as soon as the buffer
// passes the bound (the doubling cases would otherwise need gigabytes).
inline LiteralResult literalProgressiveReplace(std::string_view text, std::string_view find,
                                               std::string_view replacement, std::size_t bound) {
    LiteralResult result;
    if (find.empty()) {
        result.text = std::string(text);
    } else {
        std::string buffer;
        std::size_t i = 0;
        while (i < text.size()) {
            const bool lead = static_cast<unsigned char>(text[i]) >= 0x80;
            const std::size_t take = (lead && i + 1 < text.size()) ? 2 : 1;
            buffer.append(text.substr(i, take));
            i += take;
            buffer = replaceAllPass(buffer, find, replacement);
            if (replacement.size() > find.size() && buffer.size() > bound) {
                return {{}, true};
            }
        }
        result.text = std::move(buffer);
    }
    if (result.text.size() > bound) {
        return {{}, true};
    }
    return result;
}

}  // namespace vorlane::reference
