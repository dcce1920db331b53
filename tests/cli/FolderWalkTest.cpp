// File masks and the folder walk, on real folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/FolderWalk.h"
#include "batch/GlobSet.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;
using vorlane::globMatch;
using vorlane::GlobSet;

namespace {

// Each row checks globMatch alone: a star never crosses a slash, a double star spans zero or more
// whole folders but the trailing one needs something after the folder, a backslash makes the next
// character literal, and an empty pattern matches nothing.
TEST(GlobSetTest, MasksMatchAsIgnoreFilesDo) {
    struct Row {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Row rows[] = {
        {"*.txt", "第1章.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "dir/a.txt", false},
        {"?.txt", "a.txt", true},
        {"第[0-9]章.txt", "第7章.txt", true},
        {"[!a]*", "abc", false},
        {"**/草稿/**", "书/草稿/a.txt", true},
        {"**/草稿/**", "草稿/a.txt", true},
        {"**/草稿/**", "书/草稿", false},
        {"a/**/b.txt", "a/b.txt", true},
        {"a/**/b.txt", "a/x/y/b.txt", true},
        {"a/*/b.txt", "a/x/y/b.txt", false},
        {"\\*.txt", "*.txt", true},
        {"\\*.txt", "a.txt", false},
        {"*", "", true},
        {"", "a", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(globMatch(row.pattern, row.text), row.matches) << row.pattern << " " << row.text;
    }
}

// Masks are tried in order and the last one that matches wins; a leading bang excludes, a leading
// slash anchors at the top, and a mask without an inner slash matches at any depth.
TEST(GlobSetTest, TheLastMaskThatMatchesDecides) {
    struct Row {
        std::vector<std::string> masks;
        const char* path;
        bool taken;
    };
    const Row rows[] = {
        {{}, "a.md", true},  // no mask: every file
        {{"*.txt", "!*.bak.txt"}, "a.txt", true},
        {{"*.txt", "!*.bak.txt"}, "a.txt.bak.txt", false},
        {{"*.txt", "!*.bak.txt"}, "a.md", false},          // a plain mask: others left out
        {{"!*.bak.txt", "*.txt"}, "a.txt.bak.txt", true},  // later overrides earlier
        {{"!草稿/**"}, "草稿/a.txt", false},
        {{"!草稿/**"}, "书/草稿/a.txt", true},  // anchored at the top
        {{"*.txt", "!**/草稿/**"}, "书/草稿/a.txt", false},
        {{"/a.txt"}, "sub/a.txt", false},
        {{"a.txt"}, "sub/a.txt", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GlobSet(row.masks).takesFile(row.path), row.taken) << row.path;
    }
    // A mask ending in a slash speaks only to folders, so 草稿 is skipped even when nested under 书.
    const GlobSet folders({"!草稿/", "*.txt"});
    EXPECT_FALSE(folders.entersFolder("书/草稿"));
    EXPECT_TRUE(folders.entersFolder("书"));
    EXPECT_TRUE(GlobSet({"!草稿/"}).takesFile("草稿"));  // a folder-only mask never decides a file
}

class FolderWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "vorlane-walk-XXXXXX").string();
        top_ = ::mkdtemp(pattern.data());
        // The names exercise natural order (2 before 10), a doubled extension, a non-txt file, a
        // hidden file, a hidden folder and a nested 草稿 folder.
        for (const char* name :
             {"第10章.txt", "第2章.txt", "第2章.txt.bak.txt", "说明.md", ".隐藏.txt",
              "卷一/第1章.txt", "卷一/草稿/废稿.txt", "卷二/第1章.txt", ".git/x.txt"}) {
            // Parent folders must exist before the file can be written.
            fs::create_directories((top_ / name).parent_path());
            vorlane::testing::spit(top_ / name, "x");
        }
    }
    void TearDown() override { fs::remove_all(top_); }

    std::vector<std::string> walk(const vorlane::WalkOptions& options,
                                  std::vector<vorlane::WalkProblem>* problems = nullptr) const {
        std::vector<std::string> paths;
        vorlane::walkFolder(
            top_.string(), options,
            [&](std::string&& path) {
                // Paths are made relative to top_ so the expectations do not depend on the
                // temporary folder's name.
                paths.push_back(fs::path(path).lexically_relative(top_).string());
            },
            [&](const vorlane::WalkProblem& problem) {
                // Problems are collected only when the caller asks; otherwise they are dropped.
                if (problems != nullptr) {
                    problems->push_back(problem);
                }
            });
        return paths;
    }

    fs::path top_;
};

TEST_F(FolderWalkTest, OrderDepthMasksAndHiddenNames) {
    vorlane::WalkOptions options;
    // By default the walk stays at the top, skips hidden names, and leaves out 说明.md and the
    // doubled extension.
    EXPECT_EQ(walk(options), (std::vector<std::string>{"第2章.txt", "第10章.txt"}));
    options.recursive = true;
    // Top-level files come before subfolders, and subfolders follow the same order.
    EXPECT_EQ(walk(options), (std::vector<std::string>{"第2章.txt", "第10章.txt", "卷一/第1章.txt",
                                                       "卷一/草稿/废稿.txt", "卷二/第1章.txt"}));
    // Replacing the masks takes the doubled extension, and turning on hidden adds the dot names,
    // which sort first.
    options.masks = GlobSet({"*.txt", "!**/草稿/**"});
    options.hidden = true;
    EXPECT_EQ(walk(options),
              (std::vector<std::string>{".隐藏.txt", "第2章.txt", "第2章.txt.bak.txt", "第10章.txt",
                                        ".git/x.txt", "卷一/第1章.txt", "卷二/第1章.txt"}));
}

TEST_F(FolderWalkTest, LinksAreFollowedOnlyWhenAskedAndLoopsEndOnce) {
    // A folder link back to the top makes a cycle once links are followed.
    fs::create_directory_symlink(top_, top_ / "卷一" / "回到顶层");
    fs::create_symlink(top_ / "第2章.txt", top_ / "卷二" / "链接.txt");
    vorlane::WalkOptions options;
    options.recursive = true;
    const std::vector<std::string> plain = walk(options);
    // Same five files as the plain recursive walk.
    EXPECT_EQ(plain.size(), 5u);  // links left alone

    options.followLinks = true;
    std::vector<vorlane::WalkProblem> problems;
    const std::vector<std::string> followed = walk(options, &problems);
    // The linked file is 第2章.txt again: taken once. The link back to the top is a loop.
    EXPECT_EQ(followed, plain);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].loop);
}

}  // namespace
