/*
 * Builds the box text for a file problem: an unreadable file shows its path and the system's error
 * text, and any other problem shows the action, the path and describe().
 */
#include "ProblemMessage.h"

#include "files/QtText.h"

namespace vorlane {

QString problemMessage(const QString& action, const FileProblem& problem) {
    if (problem.kind == FileProblem::Kind::CannotRead) {
        return QStringLiteral("无法读取文件：%1\n原因：%2")
            .arg(pathToQString(problem.path), utf8(describeFileError(problem.error)));
    }
    return QStringLiteral("%1：%2\n%3")
        .arg(action, pathToQString(problem.path), utf8(describe(problem)));
}

}  // namespace vorlane
