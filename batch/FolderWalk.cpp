/*
 * Walks a folder tree depth first and hands each file it takes to a callback, reporting folders it
 * cannot open and loops. Walker keeps the options and both callbacks by reference, and holds two
 * sets of device/inode identities: the folders on the current way down, and the files already
 * handed out when links are followed. Each walk call lists one folder, closes it, sorts its files
 * and its sub-folders with naturalLess, passes the files through the GlobSet masks, then recurses
 * into the sub-folders the masks let in. A stop from goOn sticks in stopped_, so every level
 * returns once it is seen.
 */
#include "FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "batch/FolderListing.h"

namespace vorlane {

namespace {

// Device and inode name one file or folder however it is reached. operator< orders by device, then
// inode, so an Identity can key a std::set.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator<(const Identity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

class Walker {
  public:
    Walker(const WalkOptions& options, const std::function<void(std::string&&)>& file,
           const std::function<void(const WalkProblem&)>& problem)
        : options_(options), file_(file), problem_(problem) {}

    // `path` is the folder on disk, `relative` its path below the top ("" for the top).
    void walk(const std::string& path, const std::string& relative) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), &::closedir);
        if (!dir) {
            report({path, errno, false});
            return;
        }
        std::vector<std::string> files;
        std::vector<std::string> folders;
        // fstatat below looks up a name relative to this open directory, so the lookup needs no
        // joined path.
        const int descriptor = ::dirfd(dir.get());
        while (const dirent* entry = ::readdir(dir.get())) {
            if (!goingOn()) {
                return;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || (!options_.hidden && name[0] == '.')) {
                continue;
            }
            // The listing says what most entries are; the others are asked.
            if (entry->d_type == DT_REG) {
                files.push_back(name);
                continue;
            }
            if (entry->d_type == DT_DIR) {
                folders.push_back(name);
                continue;
            }
            // These are entries the listing does not type as file or folder, such as links or
            // unknown entries, so they are examined without following. A link counts only with
            // followLinks, and then as what it points to. A dangling link, and anything that is
            // neither a folder nor a regular file (device, socket, pipe), is dropped.
            struct stat info {};
            if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;  // gone since the listing
            }
            if (S_ISLNK(info.st_mode)) {
                if (!options_.followLinks || ::fstatat(descriptor, name.c_str(), &info, 0) != 0) {
                    continue;
                }
            }
            if (S_ISDIR(info.st_mode)) {
                folders.push_back(name);
            } else if (S_ISREG(info.st_mode)) {
                files.push_back(name);
            }
        }
        // The directory is closed before files are handed out and folders are entered, so only one
        // directory handle is open at any depth.
        dir.reset();
        std::sort(files.begin(), files.end(), naturalLess);
        std::sort(folders.begin(), folders.end(), naturalLess);
        const std::string base = folderWithSeparator(path);
        const std::string below = relative.empty() ? std::string() : relative + "/";
        for (const std::string& name : files) {
            if (!goingOn()) {
                return;
            }
            // Masks see the path below the top, for example "sub/a.txt" for the file a.txt in the
            // folder sub, so anchored masks work from the top folder.
            if (!options_.masks.takesFile(below + name)) {
                continue;
            }
            std::string full = base + name;
            if (options_.followLinks) {
                // Through links one file may be met twice: taken once.
                struct stat info {};
                // When stat fails the file is still taken; only a second meeting with a known
                // identity is skipped.
                if (::stat(full.c_str(), &info) == 0 &&
                    !seenFiles_.insert({info.st_dev, info.st_ino}).second) {
                    continue;
                }
            }
            file_(std::move(full));
        }
        if (!options_.recursive) {
            return;
        }
        for (const std::string& name : folders) {
            if (!goingOn()) {
                return;
            }
            if (!options_.masks.entersFolder(below + name)) {
                continue;
            }
            const std::string full = base + name;
            struct stat info {};
            // stat follows links, so a linked folder is judged by its target.
            if (::stat(full.c_str(), &info) != 0) {
                report({full, errno, false});
                continue;
            }
            // A folder already on the way down (a link back up): not entered again.
            const Identity identity{info.st_dev, info.st_ino};
            // onPath_ holds only the folders from the top down to this one and loses each on the
            // way back. A folder reached through two separate branches is entered both times; only
            // a link to one of its own ancestors is refused.
            if (!onPath_.insert(identity).second) {
                report({full, 0, true});
                continue;
            }
            walk(full, below + name);
            onPath_.erase(identity);
        }
    }

    // The top goes into onPath_ first, so a link back to it counts as a loop. If stat fails, walk
    // still tries opendir, which then reports the error.
    void start(const std::string& top) {
        struct stat info {};
        if (::stat(top.c_str(), &info) == 0) {
            onPath_.insert({info.st_dev, info.st_ino});
        }
        walk(top, "");
    }

  private:
    // Once goOn has returned false it is not asked again, and every walk level on the stack
    // returns at its next check.
    bool goingOn() {
        stopped_ = stopped_ || (options_.goOn && !options_.goOn());
        return !stopped_;
    }

    void report(const WalkProblem& problem) {
        if (problem_) {
            problem_(problem);
        }
    }

    const WalkOptions& options_;
    const std::function<void(std::string&&)>& file_;
    const std::function<void(const WalkProblem&)>& problem_;
    std::set<Identity> onPath_;
    std::set<Identity> seenFiles_;
    bool stopped_ = false;
};

}  // namespace

void walkFolder(std::string_view folder, const WalkOptions& options,
                const std::function<void(std::string&& path)>& file,
                const std::function<void(const WalkProblem&)>& problem) {
    // The Walker lives until the end of this statement, so the references it keeps to the options
    // and callbacks stay valid for the whole walk.
    Walker(options, file, problem).start(std::string(folder));
}

}  // namespace vorlane
