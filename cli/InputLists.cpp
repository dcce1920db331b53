/*
 * Turns a command's file arguments into the list of paths it works on. readPathList reads a
 * --files-from list, batchInputs puts those paths before the positional ones, and expandFolders
 * replaces each folder argument with the files walkFolder takes under the options walkOptions
 * builds. cliMain calls expandFolders before the command runs, so batchInputs sees folders already
 * walked. Problems are named on the console as they are met, and only read errors count as
 * failure.
 */
#include "InputLists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "batch/FileProblem.h"

namespace vorlane::cli {

std::optional<std::vector<std::string>> readPathList(const std::string& from, bool nul,
                                                     const Console& console) {
    // "-" reads the console's input descriptor, which is never closed here; any other path is
    // opened read-only and close-on-exec.
    const int list = from == "-" ? console.in : ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (list < 0) {
        console.fail(from, cannotRead(errno));
        return std::nullopt;
    }
    std::vector<std::string> paths;
    std::string path;
    const char separator = nul ? '\0' : '\n';
    char buffer[1 << 16];
    ssize_t got = 0;
    int error = 0;
    // read returning 0 ends the loop at end of input; EINTR retries the read, and any other error
    // stops reading and is reported only after the descriptor is closed.
    while ((got = ::read(list, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        for (ssize_t k = 0; k < got; ++k) {
            // path carries a name split across two reads; a run of separators such as "a\n\nb"
            // gives "a" and "b", never an empty path.
            if (buffer[k] == separator) {
                if (!path.empty()) {
                    paths.push_back(std::move(path));
                }
                path.clear();
            } else {
                path += buffer[k];
            }
        }
    }
    if (list != console.in) {
        ::close(list);
    }
    if (error != 0) {
        console.fail(from, cannotRead(error));
        return std::nullopt;
    }
    // A last name with no separator after it still counts.
    if (!path.empty()) {
        paths.push_back(std::move(path));
    }
    return paths;
}

std::optional<std::vector<std::string>> batchInputs(const Settings& settings,
                                                    const Console& console) {
    std::vector<std::string> inputs;
    if (settings.filesFrom) {
        std::optional<std::vector<std::string>> listed =
            readPathList(*settings.filesFrom, settings.nulSeparated, console);
        if (!listed) {
            return std::nullopt;
        }
        inputs = std::move(*listed);
    }
    // Listed paths first, then the command line's, in the order given; duplicates are kept as they
    // are.
    inputs.insert(inputs.end(), settings.positional.begin(), settings.positional.end());
    return inputs;
}

WalkOptions walkOptions(const Settings& settings) {
    WalkOptions options;
    options.recursive = settings.recursive;
    options.hidden = settings.hidden;
    options.followLinks = settings.followLinks;
    // Without -g the masks keep WalkOptions' own default.
    if (!settings.globs.empty()) {
        options.masks = GlobSet(settings.globs);
    }
    return options;
}

void walkInto(const std::string& folder, const WalkOptions& options,
              std::vector<std::string>& paths, bool& failed, const Console& console) {
    walkFolder(
        folder, options, [&paths](std::string&& path) { paths.push_back(std::move(path)); },
        [&failed, &console](const WalkProblem& problem) {
            // A loop is named but does not set failed; only a read error makes expandFolders
            // return false.
            if (problem.loop) {
                console.fail(problem.path, "链接回到了已经进入的文件夹，不再进入");
            } else {
                console.fail(problem.path, cannotRead(problem.error));
                failed = true;
            }
        });
}

bool expandFolders(Settings& settings, const Console& console) {
    const WalkOptions options = walkOptions(settings);
    bool failed = false;
    std::vector<std::string> paths;
    for (std::string& input : settings.positional) {
        struct stat info {};
        // stat follows symbolic links, so a link to a folder is walked as a folder. A path stat
        // fails on, such as one that does not exist, stays in the list for the command to report,
        // in its original position.
        if (::stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            const std::size_t before = paths.size();
            walkInto(input, options, paths, failed, console);
            // A folder that yields no files is named but is not a failure; when no paths remain at
            // all and there is no --files-from, cliMain ends with kFileFailed.
            if (paths.size() == before) {
                console.fail(input, "文件夹里没有要处理的文件");
            }
        } else {
            paths.push_back(std::move(input));
        }
    }
    settings.positional = std::move(paths);
    return !failed;
}

}  // namespace vorlane::cli
