#include "ReplacePlan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ByteSearch.h"
#include "CharacterWalk.h"
#include "LongestMatch.h"
#include "Pattern.h"

namespace vorlane {

namespace {

constexpr std::size_t kCheckpointBytes = 65536;

// A pair that one pass can take at all: one replace-all, boundaries kept on both sides.
bool standsAlone(Encoding encoding, const PairBytes& pair) {
    return !replacementCanCascade(pair.find, pair.replacement, encoding, true) &&
           keepsBoundaries(encoding, pair.find, pair.replacement, true) &&
           keepsBoundaries(encoding, pair.find, pair.find, true) &&
           !hasHalfCharacters(encoding, pair.find) &&
           !hasHalfCharacters(encoding, pair.replacement);
}

// A pair that changes each piece of a text on its own (pieceBreaks), whatever bytes the
// pieces end with.
bool standsAloneInPieces(Encoding encoding, const PairBytes& pair) {
    constexpr std::size_t kMostGrowth = 64;  // the growth bound's factor
    return pair.replacement.size() <= kMostGrowth * pair.find.size() &&
           !replacementCanCascade(pair.find, pair.replacement, encoding, false) &&
           keepsBoundaries(encoding, pair.find, pair.replacement, false);
}

// The one pair of pairs [first, last) with a find, when its occurrences can be found by
// their bytes and checked against a walk taken a run of bytes at a time (in UTF-8: when
// the find begins with ASCII or a lead byte, so that it begins on a boundary wherever it
// occurs); SIZE_MAX otherwise.
std::size_t onlyFind(Encoding encoding, const std::vector<PairBytes>& pairs, std::size_t first,
                     std::size_t last) {
    std::size_t only = SIZE_MAX;
    for (std::size_t k = first; k < last; ++k) {
        if (!pairs[k].find.empty()) {
            if (only != SIZE_MAX) {
                return SIZE_MAX;
            }
            only = k;
        }
    }
    if (only != SIZE_MAX && encoding == Encoding::Utf8 &&
        (static_cast<unsigned char>(pairs[only].find[0]) & 0xC0) == 0x80) {
        return SIZE_MAX;
    }
    return only;
}

}  // namespace

// The finds of a one-pass step by their first character: no two different finds of a
// step share a character, so one character starts at most one find (the first pair
// that has it; later pairs with the same find never see an occurrence).
struct ReplacePlan::Table {
    // Keys below 2^16 (one- and two-byte characters) by index once a run has many finds;
    // the map holds the rest, and everything for a short run.
    std::vector<std::int32_t> direct;
    std::unordered_map<std::uint32_t, std::int32_t> others;
    std::array<bool, 256> firstByte{};  // the first bytes of the finds' first characters

    explicit Table(std::size_t finds) {
        if (finds >= 64) {
            direct.assign(65536, -1);
        }
    }
    void add(std::uint32_t key, std::size_t pair) {
        firstByte[key & 0xFF] = true;
        if (key < direct.size()) {
            if (direct[key] < 0) {
                direct[key] = static_cast<std::int32_t>(pair);
            }
        } else {
            others.emplace(key, static_cast<std::int32_t>(pair));  // the first pair stays
        }
    }
    // The pair whose find starts with this character, or -1.
    std::int32_t find(std::uint32_t key) const {
        if (key < direct.size()) {
            return direct[key];
        }
        const auto found = others.find(key);
        return found == others.end() ? -1 : found->second;
    }
};

ReplacePlan::ReplacePlan(Encoding encoding, std::vector<PairBytes> pairs, MatchMode mode)
    : encoding_(encoding), pairs_(std::move(pairs)) {
    if (mode == MatchMode::OnePass) {
        std::vector<LongestMatch::Entry> entries;
        entries.reserve(pairs_.size());
        bool inPieces = true;
        for (const PairBytes& pair : pairs_) {
            entries.push_back({pair.find, pair.replacement, pair.notHeld});
            inPieces = inPieces && !pair.pattern &&
                       pair.replacement.size() <= 64 * std::max<std::size_t>(1, pair.find.size());
        }
        longest_ = std::make_unique<LongestMatch>(encoding_, entries);
        for (int byte = 1; inPieces && byte < 0x80; ++byte) {
            pieceBreaks_[byte] = longest_->unused(static_cast<unsigned char>(byte)) &&
                                 endsEveryCharacter(encoding_, static_cast<unsigned char>(byte));
        }
        steps_.push_back({0, pairs_.size(), StepKind::Longest});
        tables_.push_back(nullptr);
        return;
    }
    // Greedy runs: a pair joins the current run unless one of the conditions above
    // would break; then the run ends and a new one starts with it.
    std::unordered_set<std::uint32_t> findCharacters;
    std::unordered_set<std::uint32_t> replacementCharacters;
    std::unordered_set<std::string> findTexts;
    bool emptyReplacement = false;
    bool inPieces = true;
    std::array<bool, 256> used{};
    std::size_t runStart = 0;
    auto closeRun = [&](std::size_t end) {
        if (end > runStart) {
            steps_.push_back({runStart, end, StepKind::Run});
        }
        findCharacters.clear();
        replacementCharacters.clear();
        findTexts.clear();
        emptyReplacement = false;
        runStart = end;
    };
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        const PairBytes& pair = pairs_[k];
        if (pair.pattern) {
            inPieces = false;
            closeRun(k);
            steps_.push_back({k, k + 1, StepKind::Pattern});
            runStart = k + 1;
            continue;
        }
        if (pair.find.empty()) {
            continue;  // does nothing, wherever it stands
        }
        inPieces = inPieces && standsAloneInPieces(encoding_, pair);
        for (const std::string* bytes : {&pair.find, &pair.replacement}) {
            for (const char c : *bytes) {
                used[static_cast<unsigned char>(c)] = true;
            }
        }
        if (!standsAlone(encoding_, pair)) {
            closeRun(k);
            steps_.push_back({k, k + 1, StepKind::Single});
            runStart = k + 1;
            continue;
        }
        const std::vector<std::uint32_t> findKeys = charactersOf(encoding_, pair.find);
        bool conflict = emptyReplacement && findKeys.size() > 1;
        const bool repeated = findTexts.count(pair.find) != 0;
        for (const std::uint32_t key : findKeys) {
            conflict = conflict || replacementCharacters.count(key) != 0 ||
                       (!repeated && findCharacters.count(key) != 0);
        }
        if (conflict) {
            closeRun(k);
        }
        findCharacters.insert(findKeys.begin(), findKeys.end());
        for (const std::uint32_t key : charactersOf(encoding_, pair.replacement)) {
            replacementCharacters.insert(key);
        }
        findTexts.insert(pair.find);
        emptyReplacement = emptyReplacement || pair.replacement.empty();
    }
    closeRun(pairs_.size());
    for (int byte = 1; inPieces && byte < 0x80; ++byte) {
        pieceBreaks_[byte] = !used[byte] && endsEveryCharacter(encoding_, byte);
    }
    std::sort(steps_.begin(), steps_.end(),
              [](const Step& a, const Step& b) { return a.first < b.first; });
    for (const Step& step : steps_) {
        if (step.kind != StepKind::Run) {
            tables_.push_back(nullptr);
            continue;
        }
        auto table = std::make_unique<Table>(step.last - step.first);
        for (std::size_t k = step.first; k < step.last; ++k) {
            const std::string& find = pairs_[k].find;
            if (!find.empty()) {
                table->add(characterKey(find.data(), characterLength(encoding_, find, 0)), k);
            }
        }
        tables_.push_back(std::move(table));
    }
}

ReplacePlan::~ReplacePlan() = default;

ReplacePlan::RunResult ReplacePlan::runOnePass(std::size_t stepIndex, std::string_view text,
                                               const ReplaceCheckpoint& checkpoint,
                                               std::size_t bound, bool walkAll) const {
    auto boundFor = [bound](std::size_t size) {
        return bound != 0 ? bound : progressiveGrowthBound(size);
    };
    const Step& step = steps_[stepIndex];
    const Table& table = *tables_[stepIndex];
    RunResult result;
    result.counts.assign(step.last - step.first, 0);
    const std::size_t n = text.size();
    // Past this the pairs in turn may well stop at their bounds; the caller then applies
    // them in turn, which settles it exactly.
    const std::size_t cap = boundFor(n);
    std::string out;
    out.reserve(n + n / 16);
    adviseHugePages(out.data(), out.capacity());
    std::size_t copied = 0;
    std::size_t nextCheckpoint = kCheckpointBytes;
    // A step of one find: its occurrences are found by their bytes, many positions at a
    // time, and only they are checked against the character walk, itself taken a run of
    // bytes at a time. In UTF-8 a find that begins with a lead byte or ASCII begins on a
    // boundary wherever it occurs: no walk is needed at all.
    const std::size_t onlyPair = onlyFind(encoding_, pairs_, step.first, step.last);
    const bool oneFind = onlyPair != SIZE_MAX;
    if (oneFind) {
        const PairBytes& bytes = pairs_[onlyPair];
        const std::size_t m = bytes.find.size();
        std::optional<DoubleByteWalk> walk;
        if (encoding_ != Encoding::Utf8) {
            walk.emplace(text, encoding_ == Encoding::Gb18030);
        }
        std::size_t& count = result.counts[onlyPair - step.first];
        for (std::size_t at = 0; at + m <= n;) {
            if (at >= nextCheckpoint) {
                nextCheckpoint = at + kCheckpointBytes;
                if (checkpoint && !checkpoint()) {
                    result.status = ReplaceStatus::Stopped;
                    return result;
                }
            }
            const char* found = findBytes(text.data() + at, n - at, bytes.find);
            if (found == nullptr) {
                break;
            }
            const auto hit = static_cast<std::size_t>(found - text.data());
            if (walk && walk->boundaryAtOrAfter(hit) != hit) {
                at = hit + 1;
                continue;
            }
            out.append(text.data() + copied, hit - copied);
            out += bytes.replacement;
            ++count;
            at = copied = hit + m;
            if (walk) {
                walk->restartAt(at);  // the step's finds end on a boundary
            }
            if (out.size() + (n - copied) > cap) {
                result.status = ReplaceStatus::TooLarge;
                result.failedPair = SIZE_MAX;  // undecided: apply the pairs in turn
                return result;
            }
        }
        if (walk && walkAll) {
            walk->walkToEnd();
            result.walked = true;
            // The walk steps over what it replaced: a find's own four-byte characters
            // count where it occurred.
            DoubleByteWalk inFind(bytes.find, true);
            inFind.walkToEnd(true);
            result.fourByte = walk->sawFourByte() || (count > 0 && inFind.sawFourByte());
            result.halfCharacters = walk->sawHalfCharacter();
        }
    }
    for (std::size_t at = oneFind ? n : 0; at < n;) {
        if (at >= nextCheckpoint) {
            nextCheckpoint = at + kCheckpointBytes;
            if (checkpoint && !checkpoint()) {
                result.status = ReplaceStatus::Stopped;
                return result;
            }
        }
        const auto first = static_cast<unsigned char>(text[at]);
        const std::size_t length = characterLength(encoding_, text, at);
        if (table.firstByte[first]) {
            const std::int32_t pair = table.find(characterKey(text.data() + at, length));
            if (pair >= 0) {
                const PairBytes& bytes = pairs_[static_cast<std::size_t>(pair)];
                const std::size_t m = bytes.find.size();
                if (n - at >= m && std::memcmp(text.data() + at, bytes.find.data(), m) == 0) {
                    out.append(text.data() + copied, at - copied);
                    out += bytes.replacement;
                    ++result.counts[static_cast<std::size_t>(pair) - step.first];
                    at += m;
                    copied = at;
                    if (out.size() + (n - copied) > cap) {
                        result.status = ReplaceStatus::TooLarge;
                        result.failedPair = SIZE_MAX;  // undecided: apply the pairs in turn
                        return result;
                    }
                    continue;
                }
            }
        }
        at += length;
    }
    out.append(text.data() + copied, n - copied);
    // The sizes the pairs in turn would have made, each against its own bound.
    std::size_t size = n;
    for (std::size_t k = step.first; k < step.last; ++k) {
        const std::size_t limit = boundFor(size);
        const std::size_t count = result.counts[k - step.first];
        size = size - count * pairs_[k].find.size() + count * pairs_[k].replacement.size();
        if (size > limit) {
            result.status = ReplaceStatus::TooLarge;
            result.failedPair = k;
            return result;
        }
    }
    result.text = Text(std::move(out));
    return result;
}

ReplacePlan::ApplyResult ReplacePlan::apply(std::string_view input,
                                            const ReplaceCheckpoint& checkpoint,
                                            const std::function<void(std::size_t pair)>& beforePair,
                                            std::size_t bound) const {
    ApplyResult result;
    if (longest_) {
        if (beforePair) {
            beforePair(0);
        }
        LongestMatch::Result run = longest_->apply(input, checkpoint, bound);
        result.status = run.status;
        result.failedPair = run.failedPair;
        result.notHeld = run.notHeld;
        result.replacements = run.replacements;
        result.text = std::move(run.text);
        return result;
    }
    // The text as the steps have made it: the input itself until one changes it (no copy
    // of a text the first step reads anyway).
    Text text;
    std::string_view current = input;
    auto take = [&](Text made) {
        text = std::move(made);
        current = text.view();
    };
    // Whether the text holds half characters is found when first asked, by a walk of its
    // own or by the walk of a GB18030 step of one find; a pair that keeps the boundaries
    // and brings none keeps the answer.
    std::optional<bool> halvesKnown;
    auto noHalves = [&] {
        if (!halvesKnown) {
            halvesKnown = !hasHalfCharacters(encoding_, current);
        }
        return *halvesKnown;
    };
    auto inTurn = [&](std::size_t k) {
        const PairBytes& pair = pairs_[k];
        if (beforePair) {
            beforePair(k);
        }
        ReplaceResult replaced = progressiveReplace(current, pair.find, pair.replacement,
                                                    {.encoding = encoding_,
                                                     .checkpoint = checkpoint,
                                                     .bound = bound,
                                                     .noHalves = noHalves()});
        if (replaced.status != ReplaceStatus::Done) {
            result.status = replaced.status;
            result.failedPair = k;
            return false;
        }
        take(std::move(replaced.text));
        result.replacements += replaced.replacements;
        halvesKnown = noHalves() && keepsBoundaries(encoding_, pair.find, pair.replacement, true) &&
                      !hasHalfCharacters(encoding_, pair.replacement);
        return true;
    };
    for (std::size_t s = 0; s < steps_.size(); ++s) {
        const Step& step = steps_[s];
        if (checkpoint && !checkpoint()) {
            result.status = ReplaceStatus::Stopped;
            return result;
        }
        if (step.kind == StepKind::Pattern) {
            if (beforePair) {
                beforePair(step.first);
            }
            Pattern::Result run =
                pairs_[step.first].pattern->apply(encoding_, current, checkpoint, bound);
            if (run.status != ReplaceStatus::Done) {
                result.status = run.status;
                result.failedPair = step.first;
                result.problem = std::move(run.problem);
                result.notHeld = run.notHeld;
                return result;
            }
            take(std::move(run.text));
            result.replacements += run.replacements;
            halvesKnown.reset();
            continue;
        }
        std::optional<RunResult> run;
        if (step.kind == StepKind::Run && !halvesKnown && encoding_ == Encoding::Gb18030 &&
            onlyFind(encoding_, pairs_, step.first, step.last) != SIZE_MAX) {
            // The step's own walk answers, and says whether the text holds four-byte
            // characters too when it is the input.
            if (beforePair) {
                beforePair(step.first);
            }
            run = runOnePass(s, current, checkpoint, bound, true);
            if (run->walked) {
                halvesKnown = !run->halfCharacters;
                if (current.data() == input.data()) {
                    result.fourByte = run->fourByte;
                }
            }
        }
        if (step.kind == StepKind::Run && noHalves()) {
            if (!run) {
                if (beforePair) {
                    beforePair(step.first);
                }
                run = runOnePass(s, current, checkpoint, bound);
            }
            if (run->status == ReplaceStatus::Done) {
                take(std::move(run->text));
                for (const std::size_t count : run->counts) {
                    result.replacements += count;
                }
                continue;  // a one-pass run brings no half characters
            }
            if (run->status == ReplaceStatus::Stopped ||
                (run->status == ReplaceStatus::TooLarge && run->failedPair != SIZE_MAX)) {
                result.status = run->status;
                result.failedPair = run->failedPair;
                return result;
            }
        } else if (run && run->status == ReplaceStatus::Stopped) {
            result.status = ReplaceStatus::Stopped;
            return result;
        }
        for (std::size_t k = step.first; k < step.last; ++k) {
            if (pairs_[k].find.empty()) {
                // Changes nothing; but a text already past a bound given from outside is
                // past it at this pair too, as the progressive replace says (its own bound
                // is never below the text's size).
                if (bound != 0 && current.size() > bound) {
                    result.status = ReplaceStatus::TooLarge;
                    result.failedPair = k;
                    return result;
                }
                continue;
            }
            if (!inTurn(k)) {
                return result;
            }
        }
    }
    result.text = current.data() == input.data() ? Text(input) : std::move(text);
    return result;
}

}  // namespace vorlane
