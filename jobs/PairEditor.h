#pragma once

#include <QObject>

#include <vector>

#include "text/Text.h"

namespace vorlane {

class EncodingChoice;
class ListBox;
class TextLineEdit;

// The replace page: builds the ordered find/replace pair list that the batch replace
// applies, in two aligned list boxes (列表框2 finds, 列表框6 replacements), and takes it
// from and to pairs files through the 替换对 menu.
class PairEditor : public QObject {
    Q_OBJECT
  public:
    explicit PairEditor(QWidget* window);

    void addPair();
    void clearPairInputs();
    void deletePair();
    void saveFindList();
    void showPairHelp();

    void importPairs();
    void exportPairs();
    void clearPairs();

  private:
    // Appends to both lists at once; texts in kPairTextEncoding.
    void appendPairs(std::vector<Text> finds, std::vector<Text> replacements);

    ListBox* finds_;
    ListBox* replacements_;
    TextLineEdit* findInput_;
    TextLineEdit* replacementInput_;
    EncodingChoice* choice_;
};

}  // namespace vorlane
