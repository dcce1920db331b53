/*
 * A walk registers with its list under the list's mutex and takes itself off again when destroyed.
 * Each next() reports the entries added since the last call, the first entry whose identity passes
 * the last one taken, how many lie ahead of it, and the untaken entries deleted meanwhile, sorted
 * by identity. Because identities only rise, a binary search on ids_ finds the place after any
 * identity, even when that entry has gone.
 */
#include "ListWalk.h"

#include <algorithm>

namespace vorlane {

ListWalk::ListWalk(EntryListModel& list) : list_(list) {
    std::lock_guard lock(list_.mutex_);
    list_.walks_.push_back(this);
}

ListWalk::~ListWalk() {
    std::lock_guard lock(list_.mutex_);
    std::erase(list_.walks_, this);
}

ListWalk::Step ListWalk::next() {
    std::lock_guard lock(list_.mutex_);
    const std::vector<EntryId>& ids = list_.ids_;
    const std::vector<Text>& entries = list_.entries_;
    Step step;
    // The identities rise through the list: what came after a given entry is the part of
    // the list behind it.
    const auto index = [&ids](auto found) { return static_cast<std::size_t>(found - ids.begin()); };
    // seen_ is the newest identity already reported, so each added entry is reported once.
    for (std::size_t i = index(std::upper_bound(ids.begin(), ids.end(), seen_)); i < ids.size();
         ++i) {
        step.joined.push_back({ids[i], entries[i]});
    }
    if (!ids.empty()) {
        // max keeps seen_ from falling back when the newest entries are deleted.
        seen_ = std::max(seen_, ids.back());
    }
    const std::size_t next = index(std::upper_bound(ids.begin(), ids.end(), last_));
    if (next < ids.size()) {
        step.entry = Entry{ids[next], entries[next]};
        last_ = ids[next];
        ++taken_;
        step.ahead = static_cast<int>(ids.size() - next - 1);
    }
    step.left = drainLeft();
    return step;
}

std::vector<ListWalk::Entry> ListWalk::rest() const {
    std::lock_guard lock(list_.mutex_);
    const std::vector<EntryId>& ids = list_.ids_;
    std::vector<Entry> ahead;
    for (auto i = static_cast<std::size_t>(std::upper_bound(ids.begin(), ids.end(), last_) -
                                           ids.begin());
         i < ids.size(); ++i) {
        ahead.push_back({ids[i], list_.entries_[i]});
    }
    return ahead;
}

std::vector<ListWalk::Entry> ListWalk::takeLeft() {
    std::lock_guard lock(list_.mutex_);
    return drainLeft();
}

std::vector<ListWalk::Entry> ListWalk::drainLeft() {
    std::vector<Entry> left = std::move(left_);
    // The moved-from vector is cleared, so it is known to be empty before new notes arrive.
    left_.clear();
    std::sort(left.begin(), left.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return left;
}

void ListWalk::noteLeaving(const std::vector<EntryId>& ids, const std::vector<Text>& entries,
                           std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        // Only entries not yet taken are noted; one at or before last_ has already been walked.
        if (ids[i] > last_) {
            left_.push_back({ids[i], entries[i]});
        }
    }
}

}  // namespace vorlane
