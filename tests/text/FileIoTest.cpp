#include "tests/TestFiles.h"
#include "tests/faults/Child.h"
#include "text/AtomicWrite.h"
#include "text/FileOpObserver.h"
#include "text/FileRead.h"
#include "text/Paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace vorlane;
namespace fs = std::filesystem;

using vorlane::testing::slurp;
using vorlane::testing::spit;

namespace {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vorlane-io-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A UNIX socket bound to `path`, listening, for as long as it lives.
class BoundSocket {
  public:
    explicit BoundSocket(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 1) == 0;
    }
    ~BoundSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool bound() const { return bound_; }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

// The ops the whole-file writes report, in order, with the paths they name.
std::vector<std::pair<std::string, std::string>> seenOps;
void recordOp(const char* op, const std::string& path) {
    seenOps.emplace_back(op, path);
}

bool unnamedTemporariesWork(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileIoTest, ReadCutsAtTheFirstNulAndReportsFailures) {
    TempFolder dir;
    spit(dir.file("nul.txt"), std::string("a\0b", 3));
    const ReadResult nul = readFileText(dir.file("nul.txt"));
    EXPECT_TRUE(nul.ok);
    EXPECT_EQ(nul.text, Text("a"));

    const ReadResult missing = readFileText(dir.file("missing.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.text.empty());
    EXPECT_EQ(missing.error, ENOENT);

    const ReadResult folder = readFileText(dir.path().string());
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, EISDIR);

    std::string big(3 << 20, 'x');
    big[(2 << 20) + 5] = '\0';
    spit(dir.file("big.txt"), big);
    EXPECT_EQ(readFileText(dir.file("big.txt")).text.size(), (2u << 20) + 5);
}

TEST(FileIoTest, WriteReplacesWholeAndKeepsPermissions) {
    TempFolder dir;
    const std::string target = dir.file("out.txt");
    spit(target, "old content");
    ::chmod(target.c_str(), 0640);
    const std::string withNul("x\0y", 3);
    EXPECT_TRUE(writeFileBytes(target, withNul).ok);
    EXPECT_EQ(slurp(target), withNul);
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    EXPECT_TRUE(writeFileBytes(target, "").ok);  // empty content: a file of length 0
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(FileIoTest, FailedWritesLeaveNothingAndSaySo) {
    TempFolder dir;
    const WriteResult noFolder = writeFileBytes(dir.file("missing/out.txt"), "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.error, ENOENT);

    spit(dir.file("plain"), "keep");
    const WriteResult underFile = writeFileBytes(dir.file("plain/out.txt"), "x");
    EXPECT_FALSE(underFile.ok);
    EXPECT_EQ(underFile.error, ENOTDIR);

    fs::create_directory(dir.file("folder"));
    const WriteResult overFolder = writeFileBytes(dir.file("folder"), "x");
    EXPECT_FALSE(overFolder.ok);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(slurp(dir.file("plain")), "keep");
}

TEST(FileIoTest, ExistsDeleteAndRunDirectory) {
    TempFolder dir;
    spit(dir.file("a"), "1");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    EXPECT_TRUE(fileExists(dir.file("a")));
    EXPECT_TRUE(isRegularFile(dir.file("a")));
    EXPECT_FALSE(fileExists(dir.path().string()));
    EXPECT_FALSE(isRegularFile(dir.path().string()));
    EXPECT_TRUE(fileExists(dir.file("pipe")));      // something is there...
    EXPECT_FALSE(isRegularFile(dir.file("pipe")));  // ...but nothing readFileText reads
    EXPECT_TRUE(deleteFile(dir.file("a")));
    EXPECT_FALSE(fileExists(dir.file("a")));
    EXPECT_FALSE(deleteFile(dir.file("a")));

    const std::string real = runDirectory();
    EXPECT_TRUE(fs::path(real).is_absolute());
    EXPECT_TRUE(fs::exists(fs::path(real) / "text_tests"));  // the executable's folder
    overrideRunDirectory(dir.path().string() + "/");
    EXPECT_EQ(runDirectoryFile("加密.txt"), dir.file("加密.txt"));
    overrideRunDirectory("");
    EXPECT_EQ(runDirectory(), real);
}

// Whatever is not a regular file is refused before anything is read: a pipe with no
// writer would otherwise hold the reader for ever, a device could give without end.
// Each read runs in a child that is killed if it does not come back, so a wrong
// implementation fails here instead of hanging the run.
TEST(FileIoTest, ReadRefusesWhatIsNotARegularFile) {
    TempFolder dir;
    spit(dir.file("plain.txt"), "plain");
    ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0644), 0);
    fs::create_directory(dir.file("folder.txt"));
    BoundSocket socket(dir.file("socket.txt"));
    ASSERT_TRUE(socket.bound());
    fs::create_symlink(dir.file("pipe.txt"), dir.file("to-pipe.txt"));
    fs::create_symlink(dir.file("plain.txt"), dir.file("to-plain.txt"));
    struct Row {
        std::string path;
        bool ok;
        int error;
    };
    const Row rows[] = {
        {dir.file("pipe.txt"), false, kNotRegularFile},
        {dir.file("to-pipe.txt"), false, kNotRegularFile},
        {dir.file("socket.txt"), false, kNotRegularFile},
        {"/dev/null", false, kNotRegularFile},
        {"/dev/zero", false, kNotRegularFile},
        {dir.file("folder.txt"), false, EISDIR},  // says more than "not a regular file"
        {dir.file("to-plain.txt"), true, 0},
    };
    for (const Row& row : rows) {
        const faults::ChildOutcome child = faults::runInChild(
            [&] {
                const ReadResult read = readFileText(row.path);
                return std::to_string(read.ok) + " " + std::to_string(read.error) + " " +
                       read.text.bytes();
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(child.finished) << row.path << ": the read did not come back";
        const std::string expected = std::to_string(row.ok) + " " + std::to_string(row.error) +
                                     " " + (row.ok ? "plain" : "");
        EXPECT_EQ(child.said, expected) << row.path;
    }
}

// Standard input is read through readDescriptor: pipes (also ones left without
// blocking, and longer than a pipe holds), and a file already partly read.
TEST(FileIoTest, ReadDescriptorTakesPipesAndFilesWhole) {
    std::string large(3 << 20, 'x');
    large[(2 << 20) + 7] = '\0';
    struct Row {
        const char* name;
        std::string bytes;
        bool nonBlocking;
        std::string text, head;
    };
    const Row rows[] = {
        {"short", "abc", false, "abc", "abc"},
        {"cut at a NUL", std::string("ab\0cd", 5), false, "ab", std::string("ab\0c", 4)},
        {"UTF-32 mark", std::string("\xFF\xFE\0\0x\0\0\0", 8), false, "\xFF\xFE",
         std::string("\xFF\xFE\0\0", 4)},
        {"empty", "", false, "", ""},
        {"large, blocking", large, false, large.substr(0, (2 << 20) + 7), "xxxx"},
        {"large, not blocking", large, true, large.substr(0, (2 << 20) + 7), "xxxx"},
    };
    // A reader that stops at a NUL closes its end while the writer may still be writing.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    for (const Row& row : rows) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (row.nonBlocking) {
            ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        }
        std::thread writer([&] {
            std::string_view rest = row.bytes;
            while (!rest.empty()) {
                const ssize_t put = ::write(ends[1], rest.data(), rest.size());
                if (put <= 0) {
                    break;
                }
                rest.remove_prefix(static_cast<std::size_t>(put));
            }
            ::close(ends[1]);
        });
        const ReadResult read = readDescriptor(ends[0]);
        // The reader may stop at the NUL while the writer still has bytes to give.
        ::close(ends[0]);
        writer.join();
        EXPECT_TRUE(read.ok) << row.name;
        EXPECT_EQ(read.text.bytes(), row.text) << row.name;
        EXPECT_EQ(read.head, row.head) << row.name;
    }
    std::signal(SIGPIPE, oldHandler);

    TempFolder dir;
    spit(dir.file("in.txt"), "skip-rest");
    const int fd = ::open(dir.file("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    const ReadResult rest = readDescriptor(fd);
    ::close(fd);
    EXPECT_TRUE(rest.ok);
    EXPECT_EQ(rest.text, Text("rest"));

    const ReadResult closed = readDescriptor(fd);
    EXPECT_FALSE(closed.ok);
    EXPECT_EQ(closed.error, EBADF);
}

// The data is on the disk before a name points at it, and the name before the write
// counts as done: for a new and an existing target, whole and in pieces, with the
// unnamed temporary and with the named one of file systems that refuse it. Nothing is
// left in the folder but the target.
TEST(FileIoTest, WritesSyncTheFileBeforeItIsNamedAndTheFolderAfter) {
    TempFolder dir;
    const bool unnamed = unnamedTemporariesWork(dir.path().string());
    const std::string target = dir.file("out.txt");
    const std::string folder = dir.path().string();
    struct Row {
        bool existing;
        bool pieces;
        bool allowUnnamed;
    };
    const Row rows[] = {
        {false, false, true},  {true, false, true},  {false, true, true},  {true, true, true},
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
    };
    detail::observeFileOps(recordOp);
    for (const Row& row : rows) {
        fs::remove(target);
        if (row.existing) {
            spit(target, "old content");
        }
        detail::allowUnnamedTemporaries(row.allowUnnamed);
        seenOps.clear();
        WriteResult written;
        if (row.pieces) {
            AtomicFileWriter writer(target);
            writer.append("new ");
            writer.append("content");
            written = writer.commit();
        } else {
            written = writeFileBytes(target, "new content");
        }
        const std::string name = std::string(row.existing ? "existing" : "new") +
                                 (row.pieces ? ", in pieces" : ", whole") +
                                 (row.allowUnnamed ? ", unnamed" : ", named");
        EXPECT_TRUE(written.ok) << name;
        EXPECT_EQ(slurp(target), "new content") << name;
        EXPECT_EQ(entries(folder), std::vector<std::string>{"out.txt"}) << name;

        using Ops = std::vector<std::pair<std::string, std::string>>;
        Ops expected;
        if (row.allowUnnamed && unnamed && !row.existing) {
            expected = {{"fsync-file", target}, {"link", target}, {"fsync-dir", folder}};
        } else if (row.allowUnnamed && unnamed) {
            ASSERT_EQ(seenOps.size(), 4u) << name;
            // Linked under a temporary name in the same folder, then renamed over.
            EXPECT_EQ(fs::path(seenOps[1].second).parent_path(), dir.path()) << name;
            EXPECT_NE(seenOps[1].second, target) << name;
            expected = {{"fsync-file", target},
                        {"link", seenOps[1].second},
                        {"rename", target},
                        {"fsync-dir", folder}};
        } else {
            expected = {{"fsync-file", target}, {"rename", target}, {"fsync-dir", folder}};
        }
        EXPECT_EQ(seenOps, expected) << name;
    }
    detail::observeFileOps(nullptr);
    detail::allowUnnamedTemporaries(true);
}

// While an unnamed temporary is being written, nothing shows in the folder.
TEST(FileIoTest, AnUnnamedTemporaryShowsNoNameUntilItIsCommitted) {
    TempFolder dir;
    if (!unnamedTemporariesWork(dir.path().string())) {
        GTEST_SKIP() << "this file system refuses O_TMPFILE";
    }
    spit(dir.file("old.txt"), "old");
    {
        AtomicFileWriter fresh(dir.file("new.txt"));
        AtomicFileWriter over(dir.file("old.txt"));
        EXPECT_TRUE(fresh.append("fresh"));
        EXPECT_TRUE(over.append("over"));
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"old.txt"});
        EXPECT_TRUE(over.commit().ok);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"old.txt"});
    }  // `fresh` is dropped without commit()
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(slurp(dir.file("old.txt")), "over");
}
