#include "EntryListModel.h"

#include <iterator>

#include "EncodingChoice.h"
#include "QtText.h"

namespace vorlane {

EntryListModel::EntryListModel(Display display, QObject* parent)
    : QAbstractListModel(parent), display_(display) {}

int EntryListModel::entryCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

Text EntryListModel::entryText(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return Text();
    }
    return entries_[static_cast<std::size_t>(index)];
}

std::vector<Text> EntryListModel::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void EntryListModel::addEntry(Text entry) {
    const int row = entryCount();
    beginInsertRows(QModelIndex(), row, row);
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    endInsertRows();
}

void EntryListModel::addEntries(std::vector<Text> entries) {
    if (entries.empty()) {
        return;
    }
    const int first = entryCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
    {
        std::lock_guard lock(mutex_);
        entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
    }
    endInsertRows();
}

void EntryListModel::deleteEntry(int index) {
    if (index < 0 || index >= entryCount()) {
        return;
    }
    beginRemoveRows(QModelIndex(), index, index);
    {
        std::lock_guard lock(mutex_);
        entries_.erase(entries_.begin() + index);
    }
    endRemoveRows();
}

void EntryListModel::clearEntries() {
    beginResetModel();
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    endResetModel();
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : entryCount();
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const Text entry = entryText(index.row());
    return display_ == Display::Path ? pathToQString(entry.view())
                                     : textToQString(kPairTextEncoding, entry.view());
}

}  // namespace vorlane
