#pragma once

#include <QObject>

#include <string>

#include "Dialogs.h"

namespace vorlane {

class ListBox;

// The one file dialog: shows it with a kind and a "description|pattern" filter and
// returns the chosen path bytes, empty when cancelled.
std::string askFilePath(FileDialogKind kind, const char* filter);

inline constexpr const char* kTxtFilter = "txt|*.txt";
inline constexpr const char* kTxtDocumentFilter = "Txt文本 本件(*.Txt)|*.txt";

// The handlers that put single files into the file lists or take entries out.
class FilePickers : public QObject {
    Q_OBJECT
  public:
    explicit FilePickers(QWidget* window);

    void pickSingleFile();
    void pickMergeFile();
    void deleteListedFile();
    void clearEncryptList();
    void clearDecryptList();

  private:
    ListBox* selectList_;   // 列表框1
    ListBox* mergeList_;    // 列表框3
    ListBox* encryptList_;  // 列表框4
    ListBox* decryptList_;  // 列表框5
};

}  // namespace vorlane
