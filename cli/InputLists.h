#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/FolderWalk.h"
#include "cli/Console.h"
#include "cli/Options.h"

// Where the commands that take files get them: the paths of --files-from and folder
// arguments walked into the files they hold.
namespace vorlane::cli {

// The paths of --files-from: one a line (empty lines skipped), or each ended by a NUL
// with `nul`. Read as they are, whatever the list is: a file, a pipe, standard input
// ("-"). Empty (a message given) when the list cannot be read.
std::optional<std::vector<std::string>> readPathList(const std::string& from, bool nul,
                                                     const Console& console);

// The inputs of a batch command: the paths listed by --files-from, then the command
// line's (folders already walked). Empty (a message given) when the list cannot be read.
std::optional<std::vector<std::string>> batchInputs(const Settings& settings,
                                                    const Console& console);

// The walk -r, --hidden, -L and -g ask for.
WalkOptions walkOptions(const Settings& settings);

// The files a folder walk takes, added to `paths`; an unreadable folder is named and
// makes `failed` true, a loop through links is named and walked once.
void walkInto(const std::string& folder, const WalkOptions& options,
              std::vector<std::string>& paths, bool& failed, const Console& console);

// Folder arguments of the commands that take files become the files their walk takes;
// false when a folder could not be read (each problem named).
bool expandFolders(Settings& settings, const Console& console);

}  // namespace vorlane::cli
