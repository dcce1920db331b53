#pragma once

#include <QAbstractListModel>

#include <mutex>
#include <vector>

#include "text/Text.h"

namespace vorlane {

// The entries of one list box. The window thread changes them; any thread may read
// them, so a worker sees the list as it stands at each of its reading points.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    // How entries are shown: file paths (the file system's bytes) or pair texts, which
    // are kept in GB18030 (GBK's bytes for every GBK character, and room for any other).
    enum class Display { Path, PairText };

    explicit EntryListModel(Display display, QObject* parent = nullptr);

    // Safe from any thread.
    int entryCount() const;
    // The empty Text for an index outside the list.
    Text entryText(int index) const;
    std::vector<Text> entries() const;

    // Window thread only.
    void addEntry(Text entry);
    // Appends in order with one insertion for the lot, so that thousands of entries cost
    // the views one update rather than one each.
    void addEntries(std::vector<Text> entries);
    // An index outside the list removes nothing.
    void deleteEntry(int index);
    void clearEntries();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    mutable std::mutex mutex_;
    std::vector<Text> entries_;
    Display display_;
};

}  // namespace vorlane
