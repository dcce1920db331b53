// scan DIR: the paths the window's folder scan lists, or those a walk takes.
#include "batch/FolderListing.h"
#include "cli/Commands.h"
#include "cli/InputLists.h"

namespace vorlane::cli {

int runScan(const Settings& settings, const Console& console) {
    if (settings.positional.size() != 1) {
        return console.usage("scan needs DIR");
    }
    std::vector<std::string> paths;
    bool failed = false;
    if (settings.recursive || settings.hidden || settings.followLinks || !settings.globs.empty()) {
        walkInto(settings.positional[0], walkOptions(settings), paths, failed, console);
    } else {
        paths = txtPathsInFolder(settings.positional[0]);  // what the window's scan lists
    }
    std::string lines;
    for (const std::string& path : paths) {
        lines += path;
        lines += '\n';
    }
    return !console.write(lines) ? kFileFailed : failed ? kFileFailed : kOk;
}

}  // namespace vorlane::cli
