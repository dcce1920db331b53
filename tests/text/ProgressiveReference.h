#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/CharacterWalk.h"
#include "text/Encoding.h"

// The replace rule done literally, for tests and benchmarks only: a buffer, one
// character appended at a time, one full left-to-right replace-all pass after each, on
// the boundaries of a walk of the whole buffer from its first byte. Quadratic on
// purpose; it is the judge the fast algorithm must agree with.
namespace vorlane::reference {

struct LiteralResult {
    std::string text;
    bool tooLarge = false;
    std::uint64_t replacements = 0;  // every pass's, summed
};

// Every boundary of the buffer's character walk, as a flag per position (0 to size).
inline std::vector<bool> boundariesOf(const std::string& buffer, Encoding encoding) {
    std::vector<bool> boundary(buffer.size() + 1, false);
    std::size_t at = 0;
    while (at < buffer.size()) {
        boundary[at] = true;
        at += characterLength(encoding, buffer, at);
    }
    boundary[buffer.size()] = true;
    return boundary;
}

// One replace-all pass: scan from the first byte; at each occurrence that starts and ends
// on a boundary put the replacement in its place and continue behind the occurrence in
// the content as the pass found it.
// `count` (if given) is raised by the occurrences replaced.
inline std::string replaceAllPass(const std::string& buffer, std::string_view find,
                                  std::string_view replacement, Encoding encoding,
                                  std::uint64_t* count = nullptr) {
    std::size_t hit = buffer.find(find);
    if (hit == std::string::npos) {
        return buffer;
    }
    const std::vector<bool> boundary = boundariesOf(buffer, encoding);
    std::string out;
    out.reserve(buffer.size());
    std::size_t copied = 0;
    while (hit != std::string::npos) {
        if (!boundary[hit] || !boundary[hit + find.size()]) {
            hit = buffer.find(find, hit + 1);
            continue;
        }
        out.append(buffer, copied, hit - copied);
        out.append(replacement);
        if (count != nullptr) {
            ++*count;
        }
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
                                               std::string_view replacement, std::size_t bound,
                                               Encoding encoding = Encoding::Gbk) {
    LiteralResult result;
    if (find.empty()) {
        result.text = std::string(text);
    } else {
        std::string buffer;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t take = characterLength(encoding, text, i);
            buffer.append(text.substr(i, take));
            i += take;
            buffer = replaceAllPass(buffer, find, replacement, encoding, &result.replacements);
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

// The same rule, quick where a pass can change nothing: while the buffer is known to
// hold no occurrence on boundaries, a character appended can only make one near the end
// (where it joins the buffer, or where the walk of the last few bytes changes), so only
// the end is searched; any find there, or any pass that replaced, runs the literal pass
// over the whole buffer. Fuzzing checks it against the literal rule on
// short texts and uses it on longer ones.
inline LiteralResult quickProgressiveReplace(std::string_view text, std::string_view find,
                                             std::string_view replacement, std::size_t bound,
                                             Encoding encoding = Encoding::Gbk) {
    if (find.empty()) {
        return literalProgressiveReplace(text, find, replacement, bound, encoding);
    }
    LiteralResult result;
    std::string buffer;
    std::vector<bool> boundary{true};  // the buffer's walk, kept while `clean`
    bool clean = true;                 // no occurrence on boundaries in the buffer
    auto alignedFrom = [&](std::size_t from) {
        for (std::size_t hit = buffer.find(find, from); hit != std::string::npos;
             hit = buffer.find(find, hit + 1)) {
            if (boundary[hit] && boundary[hit + find.size()]) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t take = characterLength(encoding, text, i);
        const std::size_t before = buffer.size();
        buffer.append(text.substr(i, take));
        i += take;
        bool pass = !clean;
        if (clean) {
            // A character's length is settled by at most four bytes: the walk before the
            // last boundary at least four bytes back stays; from there it is walked again
            // (a lead byte at the old end may take the new bytes as its trail).
            std::size_t from = before >= 4 ? before - 4 : 0;
            while (from > 0 && !boundary[from]) {
                --from;
            }
            boundary.resize(from);
            boundary.resize(buffer.size() + 1, false);
            for (std::size_t at = from; at < buffer.size();) {
                boundary[at] = true;
                at += characterLength(encoding, buffer, at);
            }
            boundary[buffer.size()] = true;
            pass = alignedFrom(from >= find.size() ? from - find.size() + 1 : 0);
        }
        if (pass) {
            const std::uint64_t counted = result.replacements;
            buffer = replaceAllPass(buffer, find, replacement, encoding, &result.replacements);
            boundary = boundariesOf(buffer, encoding);
            clean = result.replacements == counted || !alignedFrom(0);
        }
        if (replacement.size() > find.size() && buffer.size() > bound) {
            return {{}, true};
        }
    }
    if (buffer.size() > bound) {
        return {{}, true};
    }
    result.text = std::move(buffer);
    return result;
}

struct OnePassResult {
    std::string text;
    std::uint64_t replacements = 0;
};

// The one-pass rule word for word: at each boundary of the text's walk every pair is
// tried; the longest find that matches there and ends on a boundary wins (equal finds:
// the earlier pair), its replacement is written and the walk goes on after it.
template <typename Pair>
OnePassResult onePassLiterally(const std::string& text, const std::vector<Pair>& pairs,
                               Encoding encoding) {
    const std::vector<bool> boundary = boundariesOf(text, encoding);
    OnePassResult out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t best = pairs.size();
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const std::string& find = pairs[k].find;
            if (find.empty() || text.compare(at, find.size(), find) != 0 ||
                !boundary[at + find.size()]) {
                continue;
            }
            if (best == pairs.size() || find.size() > pairs[best].find.size()) {
                best = k;
            }
        }
        if (best < pairs.size()) {
            out.text += pairs[best].replacement;
            at += pairs[best].find.size();
            ++out.replacements;
            continue;
        }
        const std::size_t length = characterLength(encoding, text, at);
        out.text.append(text, at, length);
        at += length;
    }
    return out;
}

}  // namespace vorlane::reference
