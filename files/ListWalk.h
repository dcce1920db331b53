#pragma once

#include <optional>
#include <vector>

#include "EntryListModel.h"
#include "text/Text.h"

namespace vorlane {

// A run's way through a list box: it takes the entries one at a time, in list order, by
// their identity, never by position. Whatever the window does to the list meanwhile, the
// run takes every entry that is in the list when its turn comes, exactly once: deleting
// an entry already taken changes nothing for the others; an entry deleted before its turn
// is never taken, and the walk names it among those that left; entries added are taken in
// their turn. Clearing the list and filling it again (批量选择) is deleting the old
// entries and adding the new ones.
//
// Made and used on the run's thread; the window thread goes on changing the list.
class ListWalk {
  public:
    struct Entry {
        EntryId id = 0;
        Text text;
    };
    struct Step {
        std::optional<Entry> entry;  // taken now; nullopt: no entry is left
        // In list order: the entries that came into the list since the last step (all of
        // them at the first) and are still there, `entry` among them when it is new ...
        std::vector<Entry> joined;
        // ... and those that left the list before their turn since the last step.
        std::vector<Entry> left;
        int ahead = 0;  // entries after `entry` in the list now
    };

    explicit ListWalk(EntryListModel& list);
    ~ListWalk();
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

    // Takes the entry after the one taken last, as the list stands now.
    Step next();
    // The entries after the one taken last, as the list stands now; nothing is taken.
    std::vector<Entry> rest() const;
    // The entries that left the list before their turn since the last step, in list order.
    std::vector<Entry> takeLeft();
    // How many entries have been taken.
    int taken() const { return taken_; }

  private:
    friend class EntryListModel;
    // Under the list's lock: the entries [first, last) of the list leave it.
    void noteLeaving(const std::vector<EntryId>& ids, const std::vector<Text>& entries,
                     std::size_t first, std::size_t last);
    std::vector<Entry> drainLeft();

    EntryListModel& list_;
    // Under the list's lock.
    EntryId last_ = 0;  // the entry taken last
    EntryId seen_ = 0;  // the newest entry a step has reported as joined
    std::vector<Entry> left_;
    int taken_ = 0;
};

}  // namespace vorlane
