// Whole-file writes when the file system fails them: a full disk, a read-only one and a
// size limit. The target keeps its old content, no temporary file stays behind, and the
// error says what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/TestFiles.h"
#include "tests/faults/Child.h"
#include "tests/faults/SmallDisk.h"
#include "text/AtomicWrite.h"
#include "text/FileOpObserver.h"
#include "text/FileRead.h"

using namespace vorlane;
namespace fs = std::filesystem;

using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

std::size_t entries(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A fresh folder under the system's temporary one, removed with everything in it.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "vorlane-fault-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The step after which the child of a kill test dies; set before the fork.
const char* killAfter = "";
void killAtTheStep(const char* op, const std::string&) {
    if (std::strcmp(op, killAfter) == 0) {
        ::kill(::getpid(), SIGKILL);
    }
}

}  // namespace

TEST(FileIoFaultTest, FullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    faults::SmallDisk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    const std::string target = disk.file("out.txt");
    spit(target, "old content");

    // One write of more than the disk holds.
    const WriteResult whole = writeFileBytes(target, std::string(100 << 10, 'x'));
    EXPECT_FALSE(whole.ok);
    EXPECT_EQ(whole.error, ENOSPC);
    EXPECT_EQ(slurp(target), "old content");
    EXPECT_EQ(entries(disk.path()), 1u) << "the temporary file is removed";

    // A streamed write: the append that fails and every one after it say so, and
    // commit() reports the first failure.
    {
        AtomicFileWriter writer(target);
        int appended = 0;
        while (writer.append(std::string(8 << 10, 'y')) && appended < 100) {
            ++appended;
        }
        EXPECT_LT(appended, 100);
        EXPECT_EQ(writer.error(), ENOSPC);
        EXPECT_FALSE(writer.append("z"));
        const WriteResult committed = writer.commit();
        EXPECT_FALSE(committed.ok);
        EXPECT_EQ(committed.error, ENOSPC);
    }
    EXPECT_EQ(slurp(target), "old content");
    EXPECT_EQ(entries(disk.path()), 1u);

    // The room the failed writes took is given back: a write that fits goes through.
    EXPECT_TRUE(writeFileBytes(target, std::string(32 << 10, 'n')).ok);
    EXPECT_EQ(fs::file_size(target), 32u << 10);
}

TEST(FileIoFaultTest, ReadOnlyDiskRefusesEvenRoot) {
    faults::SmallDisk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    spit(disk.file("in.txt"), "keep");
    ASSERT_TRUE(disk.makeReadOnly());
    const WriteResult over = writeFileBytes(disk.file("in.txt"), "new");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, EROFS);
    EXPECT_FALSE(writeFileBytes(disk.file("new.txt"), "new").ok);
    EXPECT_EQ(slurp(disk.file("in.txt")), "keep");
    EXPECT_TRUE(readFileText(disk.file("in.txt")).ok);
}

// A stand-in for a failing file system that works anywhere: a file size limit makes
// every write past it fail with EFBIG (the signal it would also raise is ignored).
TEST(FileIoFaultTest, FileSizeLimitFailsTheWriteCleanly) {
    const std::string folder =
        fs::temp_directory_path() / ("vorlane-fsize-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string target = folder + "/out.txt";
    spit(target, "old content");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const WriteResult big = writeFileBytes(target, std::string(10000, 'x'));
    const WriteResult small = writeFileBytes(target, std::string(1000, 's'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.error, EFBIG);
    EXPECT_TRUE(small.ok);
    EXPECT_EQ(slurp(target), std::string(1000, 's'));
    EXPECT_EQ(entries(folder), 1u);
    fs::remove_all(folder);
}

// A file larger than the memory the process may have: the read fails with ENOMEM and the
// process carries on (std::bad_alloc would have ended it). Run in a child whose address
// space is capped a little above what it already uses.
TEST(FileIoFaultTest, AFileLargerThanMemoryFailsTheReadNotTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own allocator ends the process where the C++ one would throw.
    GTEST_SKIP() << "an address-sanitized allocator does not throw std::bad_alloc";
#endif
    Folder folder;
    const std::string big = folder.file("big.txt");
    {
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) {
            out << block;
        }
    }
    spit(folder.file("small.txt"), "small");
    const faults::ChildOutcome child = faults::runInChild([&] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlimit cap{static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + (16 << 20)),
                         RLIM_INFINITY};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0) {
            return std::string("no limit");
        }
        const ReadResult byPath = readFileText(big);
        const int fd = ::open(big.c_str(), O_RDONLY | O_CLOEXEC);
        const ReadResult byDescriptor = readDescriptor(fd);
        ::close(fd);
        const ReadResult after = readFileText(folder.file("small.txt"));
        return std::to_string(byPath.ok) + " " + std::to_string(byPath.error) + ", " +
               std::to_string(byDescriptor.ok) + " " + std::to_string(byDescriptor.error) + ", " +
               after.text.bytes();
    });
    ASSERT_TRUE(child.finished);
    EXPECT_TRUE(WIFEXITED(child.status)) << "the child did not end by itself";
    const std::string enomem = std::to_string(ENOMEM);
    EXPECT_EQ(child.said, "0 " + enomem + ", 0 " + enomem + ", small");
}

// SIGKILL right after each step of a write, whole or streamed: the target is as it was
// or whole, and no temporary stays behind. The one exception is a kill between linking
// the finished file under a temporary name and renaming it over an existing target;
// that name then holds the whole new content.
TEST(FileIoFaultTest, AKillAtAnyStepLeavesTheOldFileOrTheNewOneAndNoTemporary) {
    {
        Folder probe;
        const int fd = ::open(probe.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            GTEST_SKIP() << "this file system refuses O_TMPFILE; writes use named temporaries";
        }
        ::close(fd);
    }
    const std::string fresh(300 << 10, 'n');
    struct Row {
        bool existing;
        const char* killAfter;  // "append": while the content is being written
        bool streamed;
        const char* left;  // the target's content afterwards; nullptr: no target
        std::size_t temporaries;
    };
    const Row rows[] = {
        {false, "append", true, nullptr, 0},  {false, "fsync-file", false, nullptr, 0},
        {false, "link", false, "new", 0},     {false, "fsync-dir", true, "new", 0},
        {true, "append", true, "old", 0},     {true, "fsync-file", true, "old", 0},
        {true, "link", false, "old", 1},      {true, "rename", false, "new", 0},
        {true, "fsync-dir", false, "new", 0},
    };
    for (const Row& row : rows) {
        Folder folder;
        const std::string target = folder.file("out.txt");
        if (row.existing) {
            spit(target, "old");
        }
        killAfter = row.killAfter;
        const faults::ChildOutcome child = faults::runInChild([&] {
            detail::observeFileOps(killAtTheStep);
            if (row.streamed) {
                AtomicFileWriter writer(target);
                writer.append(fresh.substr(0, 1000));
                if (std::strcmp(row.killAfter, "append") == 0) {
                    ::kill(::getpid(), SIGKILL);
                }
                writer.append(fresh.substr(1000));
                writer.commit();
            } else {
                writeFileBytes(target, fresh);
            }
            return std::string("not killed");
        });
        const std::string name =
            std::string(row.existing ? "existing" : "new") + ", killed after " + row.killAfter;
        ASSERT_TRUE(child.finished) << name;
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL)
            << name << ": " << child.said;
        const bool targetLeft = fs::exists(target);
        EXPECT_EQ(targetLeft, row.left != nullptr) << name;
        if (targetLeft && row.left != nullptr) {
            const std::string expected = std::strcmp(row.left, "new") == 0 ? fresh : "old";
            EXPECT_TRUE(slurp(target) == expected) << name;
        }
        EXPECT_EQ(entries(folder.path()) - (targetLeft ? 1 : 0), row.temporaries) << name;
        // The next write into the folder removes what the killed process left.
        ASSERT_TRUE(writeFileBytes(folder.file("next.txt"), "next").ok) << name;
        EXPECT_EQ(entries(folder.path()), (targetLeft ? 1u : 0u) + 1u) << name;
    }
}

// Temporaries left behind are removed by the next write into their folder only when a
// process of this host that is gone made them: a named temporary of a killed writer goes;
// a live process's, another host's, an older name without its maker, and a name that
// only looks like one stay.
TEST(FileIoFaultTest, StaleTemporariesOfGoneProcessesAreRemovedByTheNextWrite) {
    Folder folder;
    const faults::ChildOutcome child = faults::runInChild([&] {
        detail::allowUnnamedTemporaries(false);
        AtomicFileWriter writer(folder.file("out.txt"));
        writer.append("half");
        ::kill(::getpid(), SIGKILL);
        return std::string("not killed");
    });
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(entries(folder.path()), 1u) << "the killed writer's named temporary";
    const std::string dead = fs::directory_iterator(folder.path())->path().filename().string();
    EXPECT_NE(dead.find(".out.txt.vorlane-"), std::string::npos) << dead;

    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string tag;
    for (const char c : std::string(host)) {
        if (c == '.') {
            break;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-') {
            tag.push_back(c);
        }
    }
    tag = tag.substr(0, 32);
    // The killed writer's pid, from its temporary's name: a process that is gone.
    const std::string stem = dead.substr(0, dead.size() - 7);
    const std::string gone = stem.substr(stem.rfind('-') + 1);
    const std::string live =
        ".a.txt.vorlane-" + tag + "-" + std::to_string(::getppid()) + "-Abc123";
    const std::string kept[] = {
        live,
        ".b.txt.vorlane-" + tag + "x-" + gone + "-Abc123",  // another host
        ".c.txt.vorlane-Abc123",                            // no maker in it
        ".d.txt.vorlane-" + tag + "-" + gone + "-Ab",       // not ours
        "e.txt.vorlane-" + tag + "-" + gone + "-Abc123",    // not hidden
    };
    for (const std::string& name : kept) {
        spit(folder.file(name), "kept");
    }
    ASSERT_TRUE(writeFileBytes(folder.file("next.txt"), "next").ok);
    EXPECT_FALSE(fs::exists(folder.file(dead)));
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder.file(name))) << name;
    }
}
