/*
 * Matches file masks against relative paths and uses them to decide which files a walk takes and
 * which folders it enters. The constructor turns each mask text into a Mask with its exclusion,
 * folders-only and anchoring flags. decide scans the masks from last to first with globMatch and
 * returns the first that matches. takesFile and entersFolder turn that answer into yes or no, each
 * with its own default when nothing matches. globMatch works over bytes with a single backtracking
 * point and uses inSet for bracket sets.
 */
#include "GlobSet.h"

namespace vorlane {

namespace {

// One `[...]` at the start of `pattern` against `byte`; `length` is set to the set's
// length in the pattern (0 when it is not closed: then '[' is itself).
bool inSet(std::string_view pattern, unsigned char byte, std::size_t& length) {
    // Trace "[a-c]x" against 'b': i starts at 1, 'a' followed by '-' and 'c' becomes the range a
    // to c and i moves to 3, then ']' at 4 closes the set, giving length 5 and the result true.
    std::size_t i = 1;
    bool negate = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negate = true;
        ++i;
    }
    bool found = false;
    // first lets a ']' right after "[" or "[!" be a member instead of closing the set, so "[]]"
    // matches ']'.
    bool first = true;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == ']' && !first) {
            length = i + 1;
            return found != negate;
        }
        first = false;
        auto low = static_cast<unsigned char>(pattern[i]);
        if (low == '\\' && i + 1 < pattern.size()) {
            low = static_cast<unsigned char>(pattern[++i]);
        }
        unsigned char high = low;
        // A '-' followed by ']' forms no range, so "[a-]" holds 'a' and '-'.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            high = static_cast<unsigned char>(pattern[i + 2]);
            i += 2;
        }
        found = found || (byte >= low && byte <= high);
    }
    length = 0;
    return false;
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view text) {
    // Backtracking over the last star only, as usual; `**` may also cross slashes.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    bool starCrosses = false;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                const bool doubled = p + 1 < pattern.size() && pattern[p + 1] == '*';
                p += doubled ? 2 : 1;
                // "**/" also matches no folder at all.
                if (doubled && p < pattern.size() && pattern[p] == '/') {
                    if (globMatch(pattern.substr(p + 1), text.substr(t))) {
                        return true;
                    }
                }
                // Only the latest star is remembered; a new star replaces the old one, because the
                // part before it is already matched.
                starP = p;
                starT = t;
                starCrosses = doubled;
                continue;
            }
            // '?' never matches '/'. In that case the c != '?' test below keeps the '?' from being
            // taken as a literal, and the byte goes to backtracking.
            if (c == '?' && text[t] != '/') {
                ++p;
                ++t;
                continue;
            }
            if (c == '[') {
                std::size_t length = 0;
                const bool hit =
                    inSet(pattern.substr(p), static_cast<unsigned char>(text[t]), length);
                // A '[' that is never closed is an ordinary byte.
                if (length != 0) {
                    if (hit && text[t] != '/') {
                        p += length;
                        ++t;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else if (c == '\\' && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c != '?' && c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        // Give the last star one more byte, if it may take it.
        if (starP == std::string_view::npos || (!starCrosses && text[starT] == '/')) {
            return false;
        }
        // The star's text grows by one byte and the pattern after it is tried again: "*.txt"
        // against "a.txt" first fails at 'a', then matches from t = 1.
        p = starP;
        t = ++starT;
    }
    // The text is used up, so only stars may be left in the pattern, each matching nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

GlobSet::GlobSet(const std::vector<std::string>& masks) {
    // Each mask text is copied, so its prefix and suffix can be cut off.
    for (std::string text : masks) {
        Mask mask;
        if (!text.empty() && text[0] == '!') {
            mask.exclude = true;
            text.erase(0, 1);
        }
        if (!text.empty() && text.back() == '/') {
            mask.foldersOnly = true;
            text.pop_back();
        }
        // A mask left empty once '!' and a trailing '/' are taken off, such as "!" or "/", is
        // skipped.
        if (text.empty()) {
            continue;
        }
        if (text[0] == '/') {
            text.erase(0, 1);
            mask.anchored = true;
        } else {
            mask.anchored = text.find('/') != std::string::npos;
        }
        mask.pattern = std::move(text);
        anyInclude_ = anyInclude_ || !mask.exclude;
        masks_.push_back(std::move(mask));
    }
}

GlobSet GlobSet::defaultForFolders() {
    return GlobSet({"*.txt", "!*.bak.txt"});
}

const GlobSet::Mask* GlobSet::decide(std::string_view path, bool isFolder) const {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Scanning from the last mask back makes the last one given win. With the defaults,
    // "a.bak.txt" meets "!*.bak.txt" first and is left out, while "a.txt" falls through to "*.txt"
    // and is taken.
    for (auto mask = masks_.rbegin(); mask != masks_.rend(); ++mask) {
        if (mask->foldersOnly && !isFolder) {
            continue;
        }
        // An unanchored mask sees only the last name; an anchored one sees the whole relative
        // path.
        if (globMatch(mask->pattern, mask->anchored ? path : name)) {
            return &*mask;
        }
    }
    return nullptr;
}

bool GlobSet::takesFile(std::string_view path) const {
    const Mask* mask = decide(path, false);
    // When no mask matches, "a.md" is left out under the defaults, since "*.txt" is an include
    // mask; a set of only "!" masks would take it.
    return mask != nullptr ? !mask->exclude : !anyInclude_;
}

bool GlobSet::entersFolder(std::string_view path) const {
    const Mask* mask = decide(path, true);
    return mask == nullptr || !mask->exclude;
}

}  // namespace vorlane
