#pragma once

#include <QListView>

#include "EntryListModel.h"

namespace vorlane {

// A list box of the window: a view of its own entry list with one selection at most.
class ListBox : public QListView {
    Q_OBJECT
  public:
    explicit ListBox(EntryListModel::Display display, QWidget* parent = nullptr);

    EntryListModel* entries() const { return model_; }
    int entryCount() const { return model_->entryCount(); }
    Text entryText(int index) const { return model_->entryText(index); }
    bool entryMarked(int index) const { return model_->entryMarked(index); }
    void addEntry(Text entry, bool marked = false) { model_->addEntry(std::move(entry), marked); }
    void addEntries(std::vector<Text> entries, std::vector<bool> marks = {}) {
        model_->addEntries(std::move(entries), std::move(marks));
    }
    void deleteEntry(int index) { model_->deleteEntry(index); }
    void clearEntries() { model_->clearEntries(); }
    // The selected entry's index, -1 when none is selected.
    int selectedIndex() const;

  signals:
    // A double-click anywhere on the list, on an entry or not.
    void doubleClickedList();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    EntryListModel* model_;
};

// Makes two lists of equal length act as the columns of one table: selecting a row in
// either selects the same row in the other and shows it in both, and scrolling either
// scrolls the other to the same place.
void linkRows(ListBox* first, ListBox* second);

}  // namespace vorlane
