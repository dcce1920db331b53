#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

// A real file system that runs out of room: a tmpfs of a few KiB mounted on a fresh
// folder, for full-disk and read-only cases. Mounting needs root and may be refused in a
// sandbox; then mounted() is false and whyNot() says why, for the test's skip message.
// Only page-sized amounts count: tmpfs gives out room 4 KiB at a time.
namespace vorlane::faults {

class SmallDisk {
  public:
    explicit SmallDisk(std::size_t kibibytes) {
        std::string pattern = "/tmp/vorlane-small-disk-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            whyNot_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            whyNot_ = std::string("mount -t tmpfs refused here (") + std::strerror(errno) +
                      "); the full-disk case needs root and a sandbox that allows mounts";
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        if (!path_.empty()) {
            ::rmdir(path_.c_str());
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // From here on nothing can be written, not even by root.
    bool makeReadOnly() {
        return ::mount(nullptr, path_.c_str(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

  private:
    std::string path_;
    std::string whyNot_;
    bool mounted_ = false;
};

}  // namespace vorlane::faults
