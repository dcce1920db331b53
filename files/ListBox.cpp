#include "ListBox.h"

#include <QItemSelectionModel>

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

}  // namespace vorlane
