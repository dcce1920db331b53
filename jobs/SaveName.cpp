/*
 * Turns a save dialog's choice into the path actually written and writes the bytes there; a failed
 * write shows one message naming the path and the described error.
 */
#include "SaveName.h"

#include "batch/FileProblem.h"
#include "files/Dialogs.h"
#include "files/QtText.h"
#include "text/AtomicWrite.h"
#include "text/TextPrimitives.h"

namespace vorlane {

std::string txtSaveName(std::string_view chosen) {
    std::string path(chosen);
    // For example, "notes" becomes "notes.txt", but "a.txt.old" is kept as it is, because ".txt"
    // is looked for anywhere in the name.
    if (findText(path, ".txt") == -1) {
        path += ".txt";
    }
    return path;
}

QString writeFailureMessage(std::string_view path, int error) {
    return QStringLiteral("无法写入文件：%1\n原因：%2")
        .arg(pathToQString(path), utf8(describeFileError(error)));
}

bool saveWithTxtName(std::string_view chosen, std::string_view content) {
    const std::string path = txtSaveName(chosen);
    const WriteResult written = writeFileBytes(path, content);
    if (!written.ok) {
        dialogs().message(writeFailureMessage(path, written.error));
    }
    return written.ok;
}

}  // namespace vorlane
