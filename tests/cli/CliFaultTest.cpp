// The command-line companion when the file system fails it: a full disk, a read-only
// disk, a file size limit, inputs that are folders, outputs whose folder is missing or is
// a file. Every case: a message naming the file and the reason, the other files done,
// inputs untouched, no output half written and no temporary file left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/TestFiles.h"
#include "tests/faults/SmallDisk.h"

namespace fs = std::filesystem;
using vorlane::faults::SmallDisk;

using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

struct CliRun {
    int status;
    std::string err;
};

// Runs vorlane-cli in `dir`; its standard error goes to a file outside `dir`, which may be
// full or read-only. `fileSizeLimit` (bytes, 0 for none) is set for the run only.
CliRun runIn(const fs::path& dir, const std::string& args, rlim_t fileSizeLimit = 0) {
    const fs::path err =
        fs::temp_directory_path() / ("vorlane-fault-" + std::to_string(::getpid()));
    const std::string command = "cd '" + dir.string() + "' && '" VORLANE_CLI "' " + args +
                                " </dev/null 2>'" + err.string() + "'";
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    if (fileSizeLimit != 0) {
        // Past the limit a write fails with EFBIG; the signal it also raises is ignored
        // (an ignored signal stays ignored in the child).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    const int raw = std::system(command.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    CliRun result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err)};
    fs::remove(err);
    return result;
}

// The names in `dir` that are temporary files of an atomic write.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".vorlane-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// A line of standard error about `path` that gives `reason` (inside the one wording of
// a read or write that failed: "无法写入（磁盘空间不足）").
bool said(const CliRun& run, const std::string& path, const std::string& reason) {
    for (std::size_t at = run.err.find(path + ": "); at != std::string::npos;
         at = run.err.find(path + ": ", at + 1)) {
        const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
        if (line.find(reason) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class CliFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorlane-cli-fault-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

}  // namespace

// 64 KiB of room: a 24 KiB input, an old output, and a pair that triples the text.
TEST_F(CliFaultTest, FullDiskFailsTheFileThatDoesNotFitAndGoesOn) {
    SmallDisk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    const fs::path at = disk.path();
    const std::string big(24 << 10, 'a');
    spit(at / "big.txt", big);
    spit(at / "small.txt", "ba");
    spit(at / "big.txt.bak.txt", "older");
    spit(at / "pairs.txt", "a\tbbb\nba\tab\n");

    const CliRun replace = runIn(at, "replace --pairs pairs.txt --jobs 1 big.txt small.txt");
    EXPECT_EQ(replace.status, 1);
    EXPECT_TRUE(said(replace, "big.txt.bak.txt", "磁盘空间不足")) << replace.err;
    EXPECT_EQ(slurp(at / "big.txt.bak.txt"), "older");
    EXPECT_EQ(slurp(at / "small.txt.bak.txt"), "bbbb");  // ba -> bbbb: the run went on

    const CliRun merge = runIn(at, "merge -o big.txt.bak.txt big.txt big.txt big.txt");
    EXPECT_EQ(merge.status, 1);
    EXPECT_TRUE(said(merge, "big.txt.bak.txt", "磁盘空间不足")) << merge.err;
    EXPECT_EQ(slurp(at / "big.txt.bak.txt"), "older");

    const CliRun encrypt = runIn(at, "encrypt big.txt small.txt");
    EXPECT_EQ(encrypt.status, 1);
    EXPECT_TRUE(said(encrypt, "big.txt.bak.txt", "磁盘空间不足")) << encrypt.err;
    EXPECT_EQ(slurp(at / "big.txt.bak.txt"), "older");
    EXPECT_EQ(slurp(at / "small.txt.bak.txt").size(), 2u * 2 + 120);

    EXPECT_EQ(slurp(at / "big.txt"), big);
    EXPECT_EQ(slurp(at / "small.txt"), "ba");
    EXPECT_EQ(leftovers(at), std::vector<std::string>{});
}

TEST_F(CliFaultTest, ReadOnlyDiskReadsButWritesNothing) {
    SmallDisk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.whyNot();
    }
    const fs::path at = disk.path();
    spit(at / "a.txt", "ba");
    spit(at / "pairs.txt", "ba\tab\n");
    ASSERT_TRUE(disk.makeReadOnly());
    const CliRun replace = runIn(at, "replace --pairs pairs.txt a.txt");
    EXPECT_EQ(replace.status, 1);
    EXPECT_TRUE(said(replace, "a.txt.bak.txt", "磁盘是只读的")) << replace.err;
    const CliRun merge = runIn(at, "merge -o out.txt a.txt");
    EXPECT_EQ(merge.status, 1);
    EXPECT_TRUE(said(merge, "out.txt", "磁盘是只读的")) << merge.err;
    EXPECT_EQ(slurp(at / "a.txt"), "ba");
    EXPECT_FALSE(fs::exists(at / "a.txt.bak.txt"));
}

// A stand-in for a failing file system that needs no mount: past a file size limit
// every write fails (EFBIG).
TEST_F(CliFaultTest, FileSizeLimitFailsTheBigOutputOnly) {
    const std::string big(6000, 'a');
    spit(dir_ / "big.txt", big);
    spit(dir_ / "small.txt", "ba");
    spit(dir_ / "big.txt.bak.txt", "older");
    spit(dir_ / "pairs.txt", "a\tbb\nba\tab\n");
    const CliRun replace =
        runIn(dir_, "replace --pairs pairs.txt --jobs 2 big.txt small.txt", 8192);
    EXPECT_EQ(replace.status, 1);
    EXPECT_TRUE(said(replace, "big.txt.bak.txt", "文件太大")) << replace.err;
    EXPECT_EQ(slurp(dir_ / "big.txt.bak.txt"), "older");
    EXPECT_EQ(slurp(dir_ / "small.txt.bak.txt"), "bbb");

    const CliRun merge = runIn(dir_, "merge -o merged.txt big.txt big.txt", 8192);
    EXPECT_EQ(merge.status, 1);
    EXPECT_TRUE(said(merge, "merged.txt", "文件太大")) << merge.err;
    EXPECT_FALSE(fs::exists(dir_ / "merged.txt"));
    EXPECT_EQ(slurp(dir_ / "big.txt"), big);
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
}

TEST_F(CliFaultTest, FoldersAndMissingFoldersWhereFilesBelong) {
    fs::create_directory(dir_ / "folder.txt");
    spit(dir_ / "a.txt", "ba");
    spit(dir_ / "pairs.txt", "ba\tab\n");
    struct Row {
        std::string args;
        std::string path, reason;
        int status;
    };
    // A folder given as an input stands for the files in it: here none, which is said.
    for (const auto& [args, status] :
         {std::pair<const char*, int>{"replace --pairs pairs.txt folder.txt a.txt", 0},
          {"merge -o m1.txt a.txt folder.txt a.txt", 0},
          {"encrypt folder.txt", 1}}) {
        const CliRun run = runIn(dir_, args);
        EXPECT_EQ(run.status, status) << args << ": " << run.err;
        EXPECT_TRUE(said(run, "folder.txt", "文件夹里没有要处理的文件")) << args << ": " << run.err;
    }
    const Row rows[] = {
        // Outputs that cannot be where they are asked for.
        {"merge -o missing/out.txt a.txt", "missing/out.txt", "文件或文件夹不存在", 1},
        {"merge -o a.txt/out.txt a.txt", "a.txt/out.txt", "路径中有一段不是文件夹", 1},
        {"merge -o folder.txt a.txt", "folder.txt", "这是一个文件夹，不是文件", 1},
        {"replace --pairs pairs.txt missing/a.txt", "missing/a.txt", "文件或文件夹不存在", 1},
    };
    for (const Row& row : rows) {
        const CliRun run = runIn(dir_, row.args);
        EXPECT_EQ(run.status, row.status) << row.args;
        EXPECT_TRUE(said(run, row.path, row.reason)) << row.args << ": " << run.err;
    }
    EXPECT_EQ(slurp(dir_ / "a.txt.bak.txt"), "ab");  // the run went on past the folder
    EXPECT_EQ(slurp(dir_ / "m1.txt"), "baba");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.txt"));
    EXPECT_EQ(slurp(dir_ / "a.txt"), "ba");
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
}

// Under a memory limit a file too big to hold fails alone with a message; the process
// does not abort and the next file is done.
TEST(CliMemoryTest, AFileTooBigForTheMemoryLimitFailsAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a small address limit";
#endif
    const fs::path dir =
        fs::temp_directory_path() / ("vorlane-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        const std::string line(1 << 20, 'a');
        for (int i = 0; i < 96; ++i) {
            big << line;
        }
    }
    spit(dir / "small.txt", "a");
    spit(dir / "pairs.txt", "a\tbb\n");
    // 200 MiB of address space: the program itself takes a few; the 96 MiB input, its
    // working copy and a 192 MiB result cannot fit.
    const std::string command = "cd '" + dir.string() +
                                "' && ulimit -v 204800 && '" VORLANE_CLI
                                "' replace --jobs 1 --pairs pairs.txt big.txt small.txt 2>err";
    const int raw = std::system(command.c_str());
    const std::string err = slurp(dir / "err");
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << err;
    EXPECT_NE(err.find("big.txt: 内存不足"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "big.txt.bak.txt"));
    EXPECT_EQ(slurp(dir / "small.txt.bak.txt"), "bb");
    fs::remove_all(dir);
}
