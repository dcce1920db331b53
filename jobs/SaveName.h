#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vorlane {

// The name a save dialog's choice is written under: unchanged when it holds ".txt"
// anywhere (letter case counting), otherwise with ".txt" appended.
std::string txtSaveName(std::string_view chosen);

// Writes `content` under txtSaveName(chosen). Nothing is shown on success; a failed
// write is reported with the path and the reason. Returns whether it was written.
bool saveWithTxtName(std::string_view chosen, std::string_view content);

// The message for a file that could not be written.
QString writeFailureMessage(std::string_view path, int error);

}  // namespace vorlane
