#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "WorkerControl.h"
#include "batch/FileDriver.h"
#include "files/ListWalk.h"

// What the runs over a file list share: the inputs still ahead of a run, which no output
// may replace, and how a run names the files it did not do.
namespace vorlane {

// The listed inputs a run has not reached yet, for a list that changes while the run
// goes on (UnreadInputs, entry by entry): writing an output must never replace one of
// them before it is read. An entry counts from the step that first finds it in the list,
// if its file is there then (so an output the run made earlier may still be read later
// as an input), until it is taken or leaves the list.
class InputsAhead {
  public:
    // Follows one step of the walk: the entries that joined, those that left, the one
    // taken.
    void follow(const ListWalk::Step& step);
    bool wouldReplace(const std::string& output) const;

  private:
    void forget(EntryId id);

    std::unordered_map<EntryId, std::string> keys_;  // path key of each entry counted
    std::unordered_map<std::string, int> counts_;    // path key -> entries counted
};

// What a run's button says when its list is empty: nothing is read or written.
inline constexpr const char* kNoFilesMessage = "列表里没有文件";

// The next step of a run's walk through `list`. At the end of a list that a folder scan
// is still filling (批量选择 during the run), waits for the scan's entries, looking at
// the worker's checkpoint in between: false when it said stop (the step is then the
// end).
bool nextStep(ListWalk& walk, const EntryListModel& list, WorkerControl& worker,
              ListWalk::Step& step);

// The reason given to an entry that left its list before the run reached it.
inline constexpr const char* kLeftTheList = "已从列表中删除";
// The reason given to the entries a stop left undone.
inline constexpr const char* kStoppedBefore = "已终止，没有处理";

// What a run remembers of the entries that were in its list but were not done: those that
// left before their turn and, after a stop, the file in progress and those still ahead.
class UndoneEntries {
  public:
    void noteDone(const Text& path) { done_.insert(std::string(path.view())); }
    void noteLeft(std::vector<ListWalk::Entry> left);
    // The entries that left the list before their turn, in list order, but for files the
    // run did all the same (a 批量选择 of the same folder lists them anew): one line each,
    // "path：已从列表中删除".
    QStringList leftLines() const;
    // One line "path：已终止，没有处理" for each path.
    static QStringList stoppedLines(const std::vector<ListWalk::Entry>& undone);

  private:
    std::vector<ListWalk::Entry> left_;
    std::unordered_set<std::string> done_;
};

// Up to `count` lines, then "……" when there are more.
QStringList firstLines(const QStringList& lines, int count);

// A step of a run over its list: the worker's checkpoint, then nextStep, with the entries
// that left the list kept up to date and, for a run that writes (`ahead` not null), the
// inputs not read yet.
enum class RunStep { Entry, End, Stopped };
RunStep takeStep(ListWalk& walk, const EntryListModel& list, WorkerControl& worker,
                 InputsAhead* ahead, UndoneEntries& undone, ListWalk::Step& step);

// A run's list as the source of a per-file run (batch/FileDriver.h): each step is
// takeStep's, so the inputs not read yet and the entries that left are kept up to date.
// `onStep(step, taken)` hears every step that takes an entry (for the progress bars).
class ListRunSource : public FileSource {
  public:
    using StepSeen = std::function<void(const ListWalk::Step& step, int taken)>;
    // `writes`: the run writes outputs, so the listed inputs not read yet are kept (a
    // merge writes nothing during its run and skips that work).
    ListRunSource(EntryListModel& list, WorkerControl& worker, UndoneEntries& undone,
                  StepSeen onStep = {}, bool writes = true);

    std::optional<std::string> next() override;
    bool wouldReplace(const std::string& output) const override {
        return ahead_.wouldReplace(output);
    }
    bool stopped() const override { return stopped_; }

    // How many entries have been taken.
    int taken() const { return walk_.taken(); }
    // The entry of the path next() gave last.
    const std::optional<ListWalk::Entry>& current() const { return current_; }
    // Ends the walk: the entries that left the list before their turn are noted as undone,
    // and those still ahead (after the current one) are given back.
    std::vector<ListWalk::Entry> finish();

  private:
    EntryListModel& list_;
    WorkerControl& worker_;
    UndoneEntries& undone_;
    StepSeen onStep_;
    ListWalk walk_;
    InputsAhead ahead_;
    std::optional<ListWalk::Entry> current_;
    bool writes_ = true;
    bool stopped_ = false;
};

}  // namespace vorlane
