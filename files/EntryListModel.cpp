/*
 * Holds each list's entries, marks and rising identities in three parallel vectors under one
 * mutex, so worker threads read consistent copies while the window thread changes them. Every
 * change wraps its locked edit in the model's begin/end calls so the views follow it, and each
 * removal first tells every registered ListWalk which entries leave, while their identities are
 * still there. data() turns entries into display text: paths as paths, pair texts from GB18030,
 * with a caption and colour for marked ones.
 */
#include "EntryListModel.h"

#include <iterator>
#include <numeric>

#include "EncodingChoice.h"
#include "ListWalk.h"
#include "QtText.h"

namespace vorlane {

EntryListModel::EntryListModel(Display display, QObject* parent)
    : QAbstractListModel(parent), display_(display) {}

EntryListModel::~EntryListModel() {
    // A run ends (and its walk goes) before the window and its lists.
    Q_ASSERT(walks_.empty());
}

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

bool EntryListModel::entryMarked(int index) const {
    std::lock_guard lock(mutex_);
    return index >= 0 && static_cast<std::size_t>(index) < marks_.size() &&
           marks_[static_cast<std::size_t>(index)];
}

EntryListModel::Snapshot EntryListModel::snapshot() const {
    std::lock_guard lock(mutex_);
    return {entries_, marks_};
}

void EntryListModel::addEntry(Text entry, bool marked) {
    // entryCount takes the non-recursive mutex itself, so the row is read before locking again;
    // only the window thread appends, so the count cannot change in between.
    const int row = entryCount();
    beginInsertRows(QModelIndex(), row, row);
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
        marks_.push_back(marked);
        ids_.push_back(nextId_++);
    }
    endInsertRows();
}

void EntryListModel::addEntries(std::vector<Text> entries, std::vector<bool> marks) {
    if (entries.empty()) {
        return;
    }
    // Marks that do not match the entries one for one would shift onto other entries.
    Q_ASSERT(marks.empty() || marks.size() == entries.size());
    // With no marks given this gives every new entry false; with one mark per entry it changes
    // nothing.
    marks.resize(entries.size(), false);
    const int first = entryCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
    {
        std::lock_guard lock(mutex_);
        entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
        marks_.insert(marks_.end(), marks.begin(), marks.end());
        const std::size_t before = ids_.size();
        ids_.resize(entries_.size());
        // Example: with ids 1, 2, 3 and nextId_ 4, adding two entries gives them ids 4 and 5 and
        // leaves nextId_ at 6.
        std::iota(ids_.begin() + static_cast<std::ptrdiff_t>(before), ids_.end(), nextId_);
        nextId_ += ids_.size() - before;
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
        // Walks are told before the erase, while ids_ and entries_ still hold the leaving entry.
        noteLeaving(static_cast<std::size_t>(index), static_cast<std::size_t>(index) + 1);
        entries_.erase(entries_.begin() + index);
        marks_.erase(marks_.begin() + index);
        ids_.erase(ids_.begin() + index);
    }
    endRemoveRows();
}

void EntryListModel::clearEntries() {
    beginResetModel();
    {
        std::lock_guard lock(mutex_);
        noteLeaving(0, entries_.size());
        entries_.clear();
        marks_.clear();
        ids_.clear();
    }
    endResetModel();
}

void EntryListModel::noteLeaving(std::size_t first, std::size_t last) {
    for (ListWalk* walk : walks_) {
        walk->noteLeaving(ids_, entries_, first, last);
    }
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : entryCount();
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole) {
        return {};
    }
    if (display_ == Display::Path) {
        // Paths carry no mark colour; the list and the tooltip both show the path.
        return role == Qt::ForegroundRole ? QVariant()
                                          : pathToQString(entryText(index.row()).view());
    }
    Text entry;
    bool marked = false;
    {
        // One lock reads the entry and its mark together, so a change between two reads cannot
        // pair one entry with another's mark.
        std::lock_guard lock(mutex_);
        if (index.row() >= 0 && static_cast<std::size_t>(index.row()) < entries_.size()) {
            entry = entries_[static_cast<std::size_t>(index.row())];
            marked = marks_[static_cast<std::size_t>(index.row())];
        }
    }
    if (role == Qt::ForegroundRole) {
        return marked ? QVariant(QColor(kMarkColour)) : QVariant();
    }
    const QString text = textToQString(kPairTextEncoding, entry.view());
    if (!marked) {
        return text;
    }
    // A marked pair shows kMarkCaption before its text in the list and the longer 正则表达式 caption in
    // its tooltip.
    return role == Qt::ToolTipRole ? QStringLiteral("正则表达式：") + text
                                   : QString::fromUtf8(kMarkCaption) + text;
}

}  // namespace vorlane
