#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <vector>

#include "batch/PairsFile.h"
#include "text/Encoding.h"
#include "text/FileRead.h"
#include "text/ReplacePlan.h"
#include "text/Text.h"

namespace vorlane {

class EncodingChoice;
class EntryListModel;
class ListBox;
class MatchChoice;
class TextLineEdit;

// The pair list as two aligned list boxes hold it, at this moment: finds (with their
// pattern marks) are taken before replacements, which are always added first, so every
// find has its replacement. Texts in kPairTextEncoding.
std::vector<Pair> listedPairs(const EntryListModel& finds, const EntryListModel& replacements);

// The replace page: builds the ordered find/replacement pair list that the batch replace
// applies, in two aligned list boxes (列表框2 finds, 列表框6 replacements; a
// regular-expression pair is marked in 列表框2), and takes it from and to pairs files and
// dictionaries through the 替换对 menu.
class PairEditor : public QObject {
    Q_OBJECT
  public:
    explicit PairEditor(QWidget* window);

    void addPair();
    void clearPairInputs();
    void deletePair();
    void saveFindList();
    void showPairHelp();

    // While on, 添加 adds the typed pair as a regular expression and its replacement.
    void setAddsPatterns(bool on);
    bool addsPatterns() const { return addsPatterns_; }
    // Sets the window's match mode; one pass is refused (and false returned) while the
    // list holds a regular expression, which it cannot run.
    bool chooseMatchMode(MatchMode mode);

    void importPairs();
    void importDictionary();
    void exportPairs();
    void clearPairs();

  private:
    // Asks for a file of `kind` and adds the pairs `parse` finds in it.
    void importList(const char* filter, const QString& kind, const QString& entries,
                    const std::function<PairsFileResult(const ReadResult&)>& parse);
    // Appends imported pairs (in `encoding`) after checking them as 添加 would; `source`
    // names the file kind in messages.
    void takePairs(const std::vector<Pair>& pairs, Encoding encoding, const QString& source);
    // Appends to both lists at once; texts in kPairTextEncoding.
    void appendPairs(std::vector<Text> finds, std::vector<Text> replacements,
                     std::vector<bool> patterns);

    ListBox* finds_;
    ListBox* replacements_;
    TextLineEdit* findInput_;
    TextLineEdit* replacementInput_;
    EncodingChoice* choice_;
    MatchChoice* match_;
    bool addsPatterns_ = false;
};

}  // namespace vorlane
