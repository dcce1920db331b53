// Whole-file writes when the file system fails them: a full disk, a read-only one and a
// size limit. The target keeps its old content, no temporary file stays behind, and the
// error says what happened.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/TestFiles.h"
#include "tests/faults/SmallDisk.h"
#include "text/FileIo.h"

using namespace vorlane;
namespace fs = std::filesystem;

using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

std::size_t entries(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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
    EXPECT_EQ(describeFileError(whole.error), "磁盘空间不足");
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
    EXPECT_EQ(describeFileError(over.error), "磁盘是只读的");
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
    EXPECT_EQ(describeFileError(big.error), "文件太大");
    EXPECT_TRUE(small.ok);
    EXPECT_EQ(slurp(target), std::string(1000, 's'));
    EXPECT_EQ(entries(folder), 1u);
    fs::remove_all(folder);
}
