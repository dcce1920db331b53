#include "ListBox.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace vorlane {

ListBox::ListBox(EntryListModel::Display display, QWidget* parent)
    : QListView(parent), model_(new EntryListModel(display, this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);  // keeps long lists cheap to lay out
}

int ListBox::selectedIndex() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit doubleClickedList();
}

namespace {

// `syncing` is shared by both directions: a change made to follow the other list must
// not be followed back, or two lists of different heights would pull each other's
// scrolling to the smaller of their ranges.
void followRows(ListBox* from, ListBox* to, const std::shared_ptr<bool>& syncing) {
    auto followSelection = [from, to, syncing] {
        if (*syncing) {
            return;
        }
        const QScopedValueRollback guard(*syncing, true);
        const int row = from->selectedIndex();
        if (row < 0 || row >= to->entryCount()) {
            to->clearSelection();
            return;
        }
        const QModelIndex there = to->model()->index(row, 0);
        to->setCurrentIndex(there);
        // Both show the row, then both take the later of their two scroll positions: the
        // row stays in sight in each (the list that scrolled less shows at least as much
        // below its top) and their rows line up again.
        from->scrollTo(from->model()->index(row, 0));
        to->scrollTo(there);
        const int value =
            std::max(from->verticalScrollBar()->value(), to->verticalScrollBar()->value());
        from->verticalScrollBar()->setValue(value);
        to->verticalScrollBar()->setValue(value);
    };
    QObject::connect(from->selectionModel(), &QItemSelectionModel::selectionChanged, to,
                     followSelection);
    QObject::connect(from->selectionModel(), &QItemSelectionModel::currentRowChanged, to,
                     followSelection);
    QObject::connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to,
                     [to, syncing](int value) {
                         if (*syncing) {
                             return;
                         }
                         const QScopedValueRollback guard(*syncing, true);
                         to->verticalScrollBar()->setValue(value);
                     });
}

}  // namespace

void linkRows(ListBox* first, ListBox* second) {
    auto syncing = std::make_shared<bool>(false);
    followRows(first, second, syncing);
    followRows(second, first, syncing);
}

}  // namespace vorlane
