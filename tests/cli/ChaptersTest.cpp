// Novels into chapters and back: the heading rules, the table of contents' warnings,
// the files written, and the merge that gives the novel's bytes again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/Chapters.h"
#include "batch/FolderListing.h"
#include "tests/TestFiles.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace fs = std::filesystem;
using namespace vorlane;

namespace {

// Arabic digits, full-width digits and Chinese numerals, including 两, the formal 贰拾 and 〇 as a
// zero digit, all give their value. Text with no numeral, or empty text, gives an empty optional.
TEST(ChaptersTest, NumeralsOfEveryKind) {
    const std::pair<const char*, long> rows[] = {
        {"12", 12},      {"１２", 12},        {"十二", 12},   {"一十二", 12},
        {"二十", 20},    {"一百零五", 105},   {"两千", 2000}, {"贰拾", 20},
        {"一〇五", 105}, {"三万二千", 32000}, {"九", 9},
    };
    for (const auto& [text, value] : rows) {
        EXPECT_EQ(numeralValue(text), value) << text;
    }
    EXPECT_FALSE(numeralValue("章").has_value());
    EXPECT_FALSE(numeralValue("").has_value());
}

// Which lines are headings, rule by rule.
TEST(ChaptersTest, WhatEachRuleTakesForAHeading) {
    struct Row {
        const char* line;
        HeadingRule rule;
        bool heading;
    };
    const Row rows[] = {
        {"第一章 风起", HeadingRule::Chinese, true},
        {"　　第12章：归来", HeadingRule::Chinese, true},
        {"第１２回", HeadingRule::Chinese, true},
        {"第三卷 山河", HeadingRule::Numbered, true},
        {"第3节课", HeadingRule::Chinese, false},
        {"第2集合", HeadingRule::Chinese, false},
        {"第一部分", HeadingRule::Chinese, false},
        {"第一章风起云涌的时代，一个关于天下大势分久必合合久必分的故事从这里开始讲起",
         HeadingRule::Chinese, false},
        {"楔子", HeadingRule::Chinese, true},
        {"番外二 重逢", HeadingRule::Named, true},
        {"番外三", HeadingRule::Chinese, true},
        {"第一千二百三十四章 终", HeadingRule::Chinese, true},
        {"第１２章", HeadingRule::Chinese, true},
        {"前言不搭后语", HeadingRule::Chinese, false},
        {"尾声", HeadingRule::Numbered, false},
        {"Chapter 3 The Storm", HeadingRule::English, true},
        {"Chapters 3", HeadingRule::English, false},
    };
    for (const Row& row : rows) {
        // The candidate line sits between an opening line and a body line. It counts as a heading
        // only when the text splits into exactly two chapters and the second is not a preface.
        const std::string text = std::string("开头的一段话。\n") + row.line + "\n正文。\n";
        // The 0 is the length of the mark in front of the text; the files test passes
        // form.mark.size() in that place.
        const ChapterPlan plan = findChapters(text, Encoding::Utf8, 0, row.rule);
        const bool found = plan.chapters.size() == 2 && !plan.chapters[1].preface;
        EXPECT_EQ(found, row.heading) << row.line;
    }
    // compile returns a variant. std::get throws bad_variant_access if it holds anything but the
    // pattern, which fails the test.
    auto pattern = std::get<std::shared_ptr<const Pattern>>(Pattern::compile("^卷.+：", ""));
    const ChapterPlan custom = findChapters("序\n卷一：山\n甲\n卷二：水\n乙\n", Encoding::Utf8, 0,
                                            HeadingRule::Custom, pattern.get());
    // 序 comes before the first match and becomes its own chapter, so two matched headings give
    // three chapters.
    ASSERT_EQ(custom.chapters.size(), 3u);
    EXPECT_EQ(custom.chapters[2].title, "卷二：水");
}

TEST(ChaptersTest, TheTableOfContentsSaysWhatLooksWrong) {
    // Every chapter gets a 120-byte body. The closing 第二章, with a one-character body, is the one
    // expected to draw 也许不是真的标题.
    const std::string body(120, 'x');
    std::string novel = "前面的话\n";
    for (const char* heading :
         {"第一章", "第二章", "第四章", "第四章", "第三章", "第一卷", "第一章"}) {
        novel += std::string(heading) + " 题\n" + body + "\n";
    }
    novel += "第二章 短\n短\n";
    const ChapterPlan plan = findChapters(novel, Encoding::Utf8, 0, HeadingRule::Chinese);
    // Nine chapters are expected: the preface, the seven headings from the loop and the closing
    // 第二章. By index: 3 is the first 第四章, 4 the repeat, 5 第三章, 6 第一卷 and 7 the 第一章 after it.
    ASSERT_EQ(plan.chapters.size(), 9u);
    auto warned = [&](std::size_t k, const std::string& said) {
        for (const std::string& warning : plan.chapters[k].warnings) {
            if (warning.find(said) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(plan.chapters[0].preface);
    EXPECT_TRUE(warned(0, "第一个标题前有文字"));
    EXPECT_TRUE(plan.chapters[1].warnings.empty());
    EXPECT_TRUE(warned(3, "缺少第 3 章"));
    EXPECT_TRUE(warned(4, "第 4 章重复"));
    EXPECT_TRUE(warned(5, "第 3 章在第 4 章之后"));
    EXPECT_TRUE(plan.chapters[7].warnings.empty());  // a new volume starts its chapters again
    EXPECT_TRUE(warned(8, "也许不是真的标题"));
    EXPECT_EQ(plan.chapters[2].line, 4u);
    EXPECT_TRUE(plan.warned());
    // A single 60000-byte chapter draws a warning even though its heading is in order.
    std::string huge = "第一章\n" + std::string(60000, 'y') + "\n";
    EXPECT_FALSE(
        findChapters(huge, Encoding::Utf8, 0, HeadingRule::Chinese).chapters[0].warnings.empty());
}

class ChapterFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorlane-chapters-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Written in the novel's encoding (its mark in front of each file), named in order, and
// merged in name order back into the novel's bytes; a folder that exists is refused.
TEST_F(ChapterFilesTest, WrittenInOrderAndMergedBackExactly) {
    // The text starts with blank lines, mixes LF with CRLF, and has a slash in a title. The
    // expected file name turns that slash into an underscore.
    const std::string utf8 = "\n\n楔子\n开始。\r\n第一章 风/起\r\n甲乙。\r\n第二章\r\n丙丁。";
    const struct {
        const char* name;
        Encoding encoding;
        std::string mark;
    } forms[] = {{"gbk", Encoding::Gbk, ""},
                 {"gb18030", Encoding::Gb18030, ""},
                 {"utf-8", Encoding::Utf8, ""},
                 {"utf-8 with a mark", Encoding::Utf8, "\xEF\xBB\xBF"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string novel =
            form.mark + convertText(utf8, Encoding::Utf8, form.encoding).bytes;
        const ChapterPlan plan =
            findChapters(novel, form.encoding, form.mark.size(), HeadingRule::Chinese);
        ASSERT_EQ(plan.chapters.size(), 3u);
        EXPECT_FALSE(plan.chapters[0].preface);  // blank lines go with the first chapter
        const std::string folder = (dir_ / form.name).string();
        // writeChapters returns an empty string on success and a message otherwise, as the repeat
        // call below shows.
        EXPECT_EQ(writeChapters(novel, plan, folder), "");
        const std::vector<std::string> names = folderNames(folder + "/", "*");
        EXPECT_EQ(names, (std::vector<std::string>{"0001 楔子.txt", "0002 第一章 风_起.txt",
                                                   "0003 第二章.txt"}));
        std::string merged;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string file = vorlane::testing::slurp(fs::path(folder) / names[k]);
            EXPECT_TRUE(file.starts_with(form.mark));
            // appendMerged is told whether the part is the first one. Each file starts with the
            // mark, and the merge must keep it only once to give back the novel's bytes.
            appendMerged(merged, file, k == 0);
        }
        EXPECT_EQ(merged, novel);
        // The folder now exists from the first call, so this second write must be refused.
        EXPECT_NE(writeChapters(novel, plan, folder).find("已经存在"), std::string::npos);
    }
}

}  // namespace
