/*
 * Checks WriteBehind, which takes AtomicFileWriter objects through commit and hands back a
 * shared_future<WriteResult> for each one. The test commits forty writers that cycle over four
 * file names in a fresh temporary folder, plus one aimed at a folder that does not exist, and
 * calls drain before reading any future. After the WriteBehind goes out of scope, it checks that
 * each name holds the last content given for it and that the folder holds only those four files.
 */
#include "batch/WriteBehind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/TestFiles.h"

using namespace vorlane;
namespace fs = std::filesystem;

using vorlane::testing::slurp;

namespace {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vorlane-behind-XXXXXX").string();
        // mkdtemp creates the folder and fills in the XXXXXX of the buffer in place, so pattern
        // must be a writable copy.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::size_t entryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

}  // namespace

// Writes committed in the background land in the order they were handed over (the last
// write of a name wins), each whole, each result reported, none left half done.
TEST(WriteBehindTest, WritesLandInOrderAndWhole) {
    TempFolder dir;
    std::vector<std::shared_future<WriteResult>> results;
    {
        WriteBehind behind(3);
        for (int k = 0; k < 40; ++k) {
            auto writer = std::make_unique<AtomicFileWriter>(
                dir.file("out" + std::to_string(k % 4) + ".txt"));
            // The length and letter differ per write, so a stale write shows: k = 37 gives 1037
            // copies of 'l' ('a' + 11).
            writer->append(std::string(1000 + k, static_cast<char>('a' + k % 26)));
            results.push_back(behind.commit(std::move(writer)));
        }
        auto refused = std::make_unique<AtomicFileWriter>(dir.file("no/such/folder.txt"));
        refused->append("x");
        results.push_back(behind.commit(std::move(refused)));
        behind.drain();
        for (std::size_t k = 0; k < 40; ++k) {
            EXPECT_TRUE(results[k].get().ok) << k;
        }
        EXPECT_FALSE(results.back().get().ok);
    }
    // Commits 36 to 39 are the last ones for out0 to out3, since 36 % 4 = 0.
    for (int last = 36; last < 40; ++last) {
        EXPECT_EQ(slurp(dir.file("out" + std::to_string(last % 4) + ".txt")),
                  std::string(1000 + last, static_cast<char>('a' + last % 26)));
    }
    EXPECT_EQ(entryCount(dir.path()), 4u);
}
