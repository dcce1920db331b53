#pragma once

#include <QString>

#include "batch/FileProblem.h"

namespace vorlane {

// The box that says a file could not be taken for a one-file tool (分割, 载入, 导入):
// "无法读取文件：PATH\n原因：…" when it could not be read, otherwise "ACTION：PATH\n" and
// the problem in the words every run uses (describe()).
QString problemMessage(const QString& action, const FileProblem& problem);

}  // namespace vorlane
