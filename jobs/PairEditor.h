#pragma once

#include <QObject>

namespace vorlane {

class EncodingChoice;
class ListBox;
class TextLineEdit;

// The replace page: builds the ordered find/replace pair list that the batch replace
// applies, in two aligned list boxes (列表框2 finds, 列表框6 replacements).
class PairEditor : public QObject {
    Q_OBJECT
  public:
    explicit PairEditor(QWidget* window);

    void addPair();
    void clearPairInputs();
    void deletePair();
    void saveFindList();
    void showPairHelp();

  private:
    ListBox* finds_;
    ListBox* replacements_;
    TextLineEdit* findInput_;
    TextLineEdit* replacementInput_;
    EncodingChoice* choice_;
};

}  // namespace vorlane
