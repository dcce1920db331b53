#include "OnePassRunStep.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ByteSearch.h"
#include "CharacterWalk.h"
#include "ProgressiveReplace.h"

namespace vorlane {

namespace {

constexpr std::size_t kCheckpointBytes = 65536;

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
struct OnePassRunStep::Table {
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

OnePassRunStep::OnePassRunStep(Encoding encoding, const std::vector<PairBytes>& pairs,
                               std::size_t first, std::size_t last)
    : ReplaceStep(first, last),
      encoding_(encoding),
      pairs_(pairs),
      onlyFind_(onlyFind(encoding, pairs, first, last)),
      table_(std::make_unique<Table>(last - first)),
      inTurn_(encoding, pairs, first, last) {
    for (std::size_t k = first; k < last; ++k) {
        const std::string& find = pairs[k].find;
        if (!find.empty()) {
            table_->add(characterKey(find.data(), characterLength(encoding, find, 0)), k);
        }
    }
}

OnePassRunStep::~OnePassRunStep() = default;

StepResult OnePassRunStep::apply(std::string_view text, StepContext& context) const {
    auto ended = [](ReplaceStatus status, std::size_t failedPair = 0) {
        StepResult result;
        result.status = status;
        result.failedPair = failedPair;
        return result;
    };
    if (!context.keepGoing()) {
        return ended(ReplaceStatus::Stopped);
    }
    std::optional<StepResult> run;
    if (!context.halvesKnown && encoding_ == Encoding::Gb18030 && onlyFind_ != SIZE_MAX) {
        // The step's own walk answers, and says whether the text holds four-byte
        // characters too.
        context.before(first());
        std::optional<bool> halves;
        run = onePass(text, context.checkpoint, context.bound, true, &halves);
        if (halves) {
            context.halvesKnown = !*halves;
        }
    }
    const std::optional<bool> fourByte = run ? run->fourByte : std::nullopt;
    if (context.noHalves(text)) {
        if (!run) {
            context.before(first());
            run = onePass(text, context.checkpoint, context.bound);
        }
        if (run->status == ReplaceStatus::Done) {
            return std::move(*run);  // a one-pass run brings no half characters
        }
        if (run->status == ReplaceStatus::Stopped ||
            (run->status == ReplaceStatus::TooLarge && run->failedPair != SIZE_MAX)) {
            StepResult result = ended(run->status, run->failedPair);
            result.fourByte = fourByte;
            return result;
        }
    } else if (run && run->status == ReplaceStatus::Stopped) {
        return ended(ReplaceStatus::Stopped);
    }
    StepResult result = inTurn_.applyInTurn(text, context);
    result.fourByte = fourByte;
    return result;
}

StepResult OnePassRunStep::onePass(std::string_view text, const ReplaceCheckpoint& checkpoint,
                                   std::size_t bound, bool walkAll,
                                   std::optional<bool>* halves) const {
    auto boundFor = [bound](std::size_t size) {
        return bound != 0 ? bound : progressiveGrowthBound(size);
    };
    const Table& table = *table_;
    StepResult result;
    std::vector<std::size_t> counts(last() - first(), 0);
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
    const std::size_t onlyPair = onlyFind_;
    const bool oneFind = onlyPair != SIZE_MAX;
    if (oneFind) {
        const PairBytes& bytes = pairs_[onlyPair];
        const std::size_t m = bytes.find.size();
        std::optional<DoubleByteWalk> walk;
        if (encoding_ != Encoding::Utf8) {
            walk.emplace(text, encoding_ == Encoding::Gb18030);
        }
        std::size_t& count = counts[onlyPair - first()];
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
            // The walk steps over what it replaced: a find's own four-byte characters
            // count where it occurred.
            DoubleByteWalk inFind(bytes.find, true);
            inFind.walkToEnd(true);
            result.fourByte = walk->sawFourByte() || (count > 0 && inFind.sawFourByte());
            if (halves != nullptr) {
                *halves = walk->sawHalfCharacter();
            }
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
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = characterLength(encoding_, text, at);
        if (table.firstByte[lead]) {
            const std::int32_t pair = table.find(characterKey(text.data() + at, length));
            if (pair >= 0) {
                const PairBytes& bytes = pairs_[static_cast<std::size_t>(pair)];
                const std::size_t m = bytes.find.size();
                if (n - at >= m && std::memcmp(text.data() + at, bytes.find.data(), m) == 0) {
                    out.append(text.data() + copied, at - copied);
                    out += bytes.replacement;
                    ++counts[static_cast<std::size_t>(pair) - first()];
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
    for (std::size_t k = first(); k < last(); ++k) {
        const std::size_t limit = boundFor(size);
        const std::size_t count = counts[k - first()];
        size = size - count * pairs_[k].find.size() + count * pairs_[k].replacement.size();
        if (size > limit) {
            result.status = ReplaceStatus::TooLarge;
            result.failedPair = k;
            return result;
        }
    }
    result.text = Text(std::move(out));
    for (const std::size_t count : counts) {
        result.replacements += count;
    }
    return result;
}

}  // namespace vorlane
