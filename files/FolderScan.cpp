#include "FolderScan.h"

#include "batch/FolderListing.h"
#include "batch/GlobSet.h"

namespace vorlane {

FolderScanResult scanFolder(std::string_view folder, const FolderScanSettings& settings,
                            const std::function<bool(std::size_t found)>& found) {
    FolderScanResult result;
    if (settings.plain()) {
        // One directory read, sorted: nothing to stop half way.
        std::vector<std::string> paths = txtPathsInFolder(folder);
        result.paths.reserve(paths.size());
        for (std::string& path : paths) {
            result.paths.emplace_back(std::move(path));
        }
        result.stopped = !found(result.paths.size());
        if (result.stopped) {
            result.paths.clear();
        }
        return result;
    }
    WalkOptions options;
    options.recursive = settings.subfolders;
    if (!settings.masks.empty()) {
        options.masks = GlobSet(settings.masks);
    }
    options.goOn = [&result, &found] {
        result.stopped = result.stopped || !found(result.paths.size());
        return !result.stopped;
    };
    walkFolder(
        folder, options,
        [&result](std::string&& path) { result.paths.emplace_back(std::move(path)); },
        [&result](const WalkProblem& problem) {
            // A loop is a folder already walked: nothing of it is missing.
            if (!problem.loop) {
                result.problems.push_back(problem);
            }
        });
    // The last count is told too (and a stop asked for then still counts).
    result.stopped = result.stopped || !found(result.paths.size());
    if (result.stopped) {
        result.paths.clear();
    }
    return result;
}

}  // namespace vorlane
