#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Encoding.h"

// Cutting a novel into its chapters by their headings, with a table of contents that
// says what looks wrong, and writing the chapters so that joining them in name order
// gives the novel's bytes back.
//
// A heading is a whole line (spaces and 　 before it allowed) of at most 40 characters
// that a rule takes:
// - numbered: 第N章 (节 回 卷 集 部 篇) with N in Arabic, full-width or Chinese numerals, then
//   the end of the line, a space or a mark and a title: "第3节课", "第2集合", "第一部分" are
//   not headings;
// - named: 序章 楔子 引子 序言 前言 终章 尾声 后记, 番外 with or without a number, alone or
//   followed by a space or a mark and a title;
// - english: Chapter N / CHAPTER N;
// - chinese (the default): numbered and named;
// - a regular expression of the user's (text/Pattern.h), found anywhere in the line.
namespace vorlane {

class Pattern;

enum class HeadingRule { Chinese, Numbered, Named, English, Custom };

// "chinese", "numbered", "named", "english"; empty for other names.
std::optional<HeadingRule> headingRuleFromName(std::string_view name);
// An example title the rule takes, for people choosing one (UTF-8).
std::string_view headingRuleExample(HeadingRule rule);

struct Chapter {
    std::string title;       // the heading line without its spaces, in the novel's encoding
    std::size_t line = 0;    // 1-based line of the heading (0 for the text before the first)
    std::size_t offset = 0;  // where it starts in the text (after any byte-order mark)
    std::size_t size = 0;    // bytes
    std::size_t characters = 0;
    bool preface = false;               // the text before the first heading
    std::vector<std::string> warnings;  // UTF-8, for people
};

struct ChapterPlan {
    Encoding encoding = Encoding::Gbk;
    std::size_t bomLength = 0;
    std::vector<Chapter> chapters;  // in order; together they are the whole text
    bool warned() const;
};

// The number chapter `k` of the plan goes by, in its file's name and the table: from 0
// when the text before the first heading is a chapter of its own, else from 1.
std::size_t chapterNumber(const ChapterPlan& plan, std::size_t k);

// The table of contents in UTF-8: a header, then a row a chapter (number, line,
// characters, title) and under it a line "      ！WARNING" for each of its warnings.
// `title` gives a chapter's title in UTF-8; the text before the first heading is
// "（第一个标题前的文字）".
std::string contentsTable(const ChapterPlan& plan,
                          const std::function<std::string(const Chapter&)>& title);

// The chapters of `text` (a whole novel file, byte-order mark and all) in `encoding`.
// `pattern` is the custom rule's (needed only for Custom).
ChapterPlan findChapters(std::string_view text, Encoding encoding, std::size_t bomLength,
                         HeadingRule rule, const Pattern* pattern = nullptr);

// The number a numeral stands for: 12, １２, 十二, 一百零五, 两千, 贰拾; empty when it is none.
std::optional<long> numeralValue(std::string_view utf8);

// The file name of a chapter: "0001 第一章 风起.txt" (UTF-8; characters a file name cannot
// hold become "_"); the text before the first heading is "0000 正文前.txt".
std::string chapterFileName(const Chapter& chapter, std::size_t index, std::size_t count,
                            Encoding encoding);

// The folder for a novel's chapters: its path without ".txt" (or with "_章节" added when
// it has none).
std::string chapterFolder(const std::string& novelPath);

// Writes each chapter into `folder`, which must not exist yet (it is made), every file
// whole or not at all, with the novel's byte-order mark in front of each. The message
// says what went wrong (UTF-8); empty when all was written.
std::string writeChapters(std::string_view text, const ChapterPlan& plan,
                          const std::string& folder);

// The bytes of files joined as a merge joins them: back to back, a UTF-8 byte-order mark
// kept only at the very start. True when the file's own mark was dropped.
bool appendMerged(std::string& merged, std::string_view file, bool first);
// What a merge says when it dropped the marks of `dropped` files after the first.
std::string droppedMarksNote(std::size_t dropped);

}  // namespace vorlane
