/*
 * Walks a list that can change during a run and turns it into a file source. nextStep waits for
 * entries while a scan is still filling the list. takeStep adds the worker checkpoint and keeps
 * InputsAhead and UndoneEntries up to date from each step. ListRunSource gives each taken path to
 * the file driver. InputsAhead counts unread listed inputs by path key, and UndoneEntries turns
 * the entries that were not done into message lines.
 */
#include "ListRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "batch/UnreadInputs.h"
#include "files/QtText.h"

namespace vorlane {

bool nextStep(ListWalk& walk, const EntryListModel& list, WorkerControl& worker,
              ListWalk::Step& step) {
    step = walk.next();
    // Runs only while no entry came and the list is still filling; each pass polls the checkpoint,
    // then sleeps 20 ms before walking again.
    while (!step.entry && list.filling()) {
        if (!worker.checkpoint()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ListWalk::Step later = walk.next();
        // Joined and left entries from later walks are appended rather than replaced, so none seen
        // while waiting is lost.
        step.joined.insert(step.joined.end(), std::make_move_iterator(later.joined.begin()),
                           std::make_move_iterator(later.joined.end()));
        step.left.insert(step.left.end(), std::make_move_iterator(later.left.begin()),
                         std::make_move_iterator(later.left.end()));
        // The entry and the ahead count come from the latest walk alone.
        step.entry = std::move(later.entry);
        step.ahead = later.ahead;
    }
    return true;
}

void InputsAhead::follow(const ListWalk::Step& step) {
    for (const ListWalk::Entry& entry : step.joined) {
        std::error_code error;
        // Only files that exist at this step are counted; the error_code overload treats a failed
        // check as absent instead of throwing.
        if (!entry.text.empty() && std::filesystem::exists(std::string(entry.text.view()), error)) {
            std::string key = pathKey(std::string(entry.text.view()));
            // Several entries may share one key: for two entries of one file the count is 2, and
            // after one is taken it is 1, so wouldReplace stays true.
            ++counts_[key];
            keys_.emplace(entry.id, std::move(key));
        }
    }
    for (const ListWalk::Entry& entry : step.left) {
        forget(entry.id);
    }
    if (step.entry) {
        forget(step.entry->id);
    }
}

void InputsAhead::forget(EntryId id) {
    const auto found = keys_.find(id);
    if (found == keys_.end()) {
        return;
    }
    const auto count = counts_.find(found->second);
    // A key is erased at zero, so an empty counts_ means nothing is ahead.
    if (count != counts_.end() && --count->second == 0) {
        counts_.erase(count);
    }
    keys_.erase(found);
}

bool InputsAhead::wouldReplace(const std::string& output) const {
    return !counts_.empty() && counts_.count(pathKey(output)) != 0;
}

void UndoneEntries::noteLeft(std::vector<ListWalk::Entry> left) {
    left_.insert(left_.end(), std::make_move_iterator(left.begin()),
                 std::make_move_iterator(left.end()));
}

QStringList UndoneEntries::leftLines() const {
    std::vector<const ListWalk::Entry*> shown;
    for (const ListWalk::Entry& entry : left_) {
        // done_ is matched by path text, so an entry that left is dropped when the same file was
        // done through another entry.
        if (done_.count(std::string(entry.text.view())) == 0) {
            shown.push_back(&entry);
        }
    }
    // Sorted by id to restore list order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto* a, const auto* b) { return a->id < b->id; });
    QStringList lines;
    for (const ListWalk::Entry* entry : shown) {
        lines << pathToQString(entry->text.view()) + QStringLiteral("：") + utf8(kLeftTheList);
    }
    return lines;
}

QStringList UndoneEntries::stoppedLines(const std::vector<ListWalk::Entry>& undone) {
    QStringList lines;
    for (const ListWalk::Entry& entry : undone) {
        lines << pathToQString(entry.text.view()) + QStringLiteral("：") + utf8(kStoppedBefore);
    }
    return lines;
}

QStringList firstLines(const QStringList& lines, int count) {
    if (lines.size() <= count) {
        return lines;
    }
    return lines.mid(0, count) << QStringLiteral("……");
}

RunStep takeStep(ListWalk& walk, const EntryListModel& list, WorkerControl& worker,
                 InputsAhead* ahead, UndoneEntries& undone, ListWalk::Step& step) {
    if (!worker.checkpoint()) {
        return RunStep::Stopped;
    }
    const bool going = nextStep(walk, list, worker, step);
    if (ahead != nullptr) {
        // Followed even when the wait was stopped, so the joined and left entries it gathered are
        // still counted.
        ahead->follow(step);
    }
    // Left entries are noted before a stop returns, so none is lost.
    undone.noteLeft(std::move(step.left));
    if (!going) {
        return RunStep::Stopped;
    }
    return step.entry ? RunStep::Entry : RunStep::End;
}

ListRunSource::ListRunSource(EntryListModel& list, WorkerControl& worker, UndoneEntries& undone,
                             StepSeen onStep, bool writes)
    : list_(list),
      worker_(worker),
      undone_(undone),
      onStep_(std::move(onStep)),
      walk_(list),
      writes_(writes) {}

std::optional<std::string> ListRunSource::next() {
    ListWalk::Step step;
    const RunStep taken =
        takeStep(walk_, list_, worker_, writes_ ? &ahead_ : nullptr, undone_, step);
    if (taken != RunStep::Entry) {
        // Separates a stop from the list's end for stopped().
        stopped_ = taken == RunStep::Stopped;
        return std::nullopt;
    }
    if (onStep_) {
        onStep_(step, walk_.taken());
    }
    current_ = std::move(step.entry);
    // The path is read once, when the file starts: its output goes beside it whatever
    // happens to the list meanwhile.
    std::string path(current_->text.view());
    // An empty path is never noted as done.
    if (!path.empty()) {
        undone_.noteDone(current_->text);
    }
    return path;
}

std::vector<ListWalk::Entry> ListRunSource::finish() {
    // Entries that left after the last step are noted before the rest is given back.
    undone_.noteLeft(walk_.takeLeft());
    return walk_.rest();
}

}  // namespace vorlane
