#pragma once

#include <QAbstractListModel>
#include <QColor>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "text/Text.h"

namespace vorlane {

class ListWalk;

// An entry's identity in its list: given when the entry is added, never given again in
// that list, kept as long as the entry stays. 0 is no entry.
using EntryId = std::uint64_t;

// The entries of one list box. The window thread changes them; any thread may read
// them, so a worker sees the list as it stands at each of its reading points. An entry
// may carry a mark (in the finds list: a regular-expression pair); the mark is kept with
// its entry, so adding, deleting and clearing can never set it beside another one.
//
// Entries only ever join at the end and are never moved, so list order is the order of
// their identities. A run walks a list by identity (ListWalk), never by position: what
// the window deletes or adds meanwhile cannot make it skip or repeat an entry.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    // How entries are shown: file paths (the file system's bytes) or pair texts, which
    // are kept in GB18030 (GBK's bytes for every GBK character, and room for any other).
    enum class Display { Path, PairText };

    explicit EntryListModel(Display display, QObject* parent = nullptr);
    ~EntryListModel() override;

    // What a marked pair text shows before its text, in the colour kMarkColour. It is
    // never part of the entry.
    static constexpr const char* kMarkCaption = "〔正则〕";
    static constexpr QRgb kMarkColour = 0x1f5fa8;

    // Safe from any thread.
    int entryCount() const;
    // The empty Text for an index outside the list.
    Text entryText(int index) const;
    std::vector<Text> entries() const;
    // False for an index outside the list.
    bool entryMarked(int index) const;
    // The entries and their marks as they stand at one moment (marks[i] for entries[i]).
    struct Snapshot {
        std::vector<Text> entries;
        std::vector<bool> marks;
    };
    Snapshot snapshot() const;

    // Window thread only.
    void addEntry(Text entry, bool marked = false);
    // Appends in order with one insertion for the lot, so that thousands of entries cost
    // the views one update rather than one each. `marks`: one for each entry, or none
    // for entries without marks.
    void addEntries(std::vector<Text> entries, std::vector<bool> marks = {});
    // An index outside the list removes nothing.
    void deleteEntry(int index);
    void clearEntries();
    // A folder scan has emptied the list and will fill it when it ends (批量选择): a run
    // that reaches the end of the list meanwhile waits for the scan's files.
    void setFilling(bool filling) { filling_.store(filling); }
    // Any thread.
    bool filling() const { return filling_.load(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    friend class ListWalk;
    // Under mutex_: tells every walk of the entries [first, last) that leave the list.
    void noteLeaving(std::size_t first, std::size_t last);

    mutable std::mutex mutex_;
    std::vector<Text> entries_;
    std::vector<bool> marks_;   // one for each entry
    std::vector<EntryId> ids_;  // one for each entry, rising
    EntryId nextId_ = 1;
    std::vector<ListWalk*> walks_;  // the runs walking this list now
    std::atomic<bool> filling_{false};
    Display display_;
};

}  // namespace vorlane
