#include "tests/TestFiles.h"
#include "text/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    EXPECT_FALSE(describeFileError(folder.error).empty());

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
    EXPECT_TRUE(fileExists(dir.file("a")));
    EXPECT_FALSE(fileExists(dir.path().string()));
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
