/*
 * Splits a novel's text into chapters and writes each to its own file. findChapters scans short
 * lines, converts each to UTF-8 and tests it against the chosen heading rule; the offsets of
 * matching lines cut the body into chapters. Text before the first heading becomes a preface piece
 * or is folded into the first chapter. The numbers of each heading kind are checked for repeats,
 * gaps and reversals, and every piece's character count for being too small or too large; both
 * yield warnings. writeChapters, chapterFileName and contentsTable turn the plan into numbered
 * files and a listing, and appendMerged rejoins files keeping one BOM.
 */
#include "Chapters.h"

#include <cstdio>

#include <sys/stat.h>

#include <cerrno>
#include <map>

#include "batch/FileProblem.h"
#include "batch/FolderListing.h"
#include "text/AtomicWrite.h"
#include "text/CharacterWalk.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane {

namespace {

// Longest heading, in characters after trimming.
constexpr std::size_t kMostHeadingCharacters = 40;
// A chapter shorter than this gets a warning that its heading may be false.
constexpr std::size_t kFewestCharacters = 100;
// A piece longer than this gets a warning that a heading may have been missed.
constexpr std::size_t kMostCharacters = 50000;
constexpr std::string_view kMark = "\xEF\xBB\xBF";

// The UTF-8 character at `at` and its length (1 for anything else).
std::string_view characterAt(std::string_view utf8, std::size_t at) {
    return utf8.substr(at, characterLength(Encoding::Utf8, utf8, at));
}

bool oneOf(std::string_view character, std::initializer_list<std::string_view> set) {
    for (const std::string_view member : set) {
        if (character == member) {
            return true;
        }
    }
    return false;
}

bool isSpace(std::string_view character) {
    return oneOf(character, {" ", "\t", "　", "\xC2\xA0"});
}

// What may stand between a heading's number and its title.
bool isSeparator(std::string_view character) {
    return isSpace(character) ||
           oneOf(character,
                 {"：", ":", "、", ".",  "．", ",",  "，", "-", "—", "·",  "_", "（", "(",
                  "【", "[", "《", "「", "“",  "\"", "！", "!", "?", "？", "~", "～"});
}

// Includes the formal forms, and 两 as 2.
const std::map<std::string_view, int>& digitValues() {
    static const std::map<std::string_view, int> values = {
        {"〇", 0}, {"零", 0}, {"一", 1}, {"二", 2}, {"两", 2}, {"三", 3}, {"四", 4},
        {"五", 5}, {"六", 6}, {"七", 7}, {"八", 8}, {"九", 9}, {"壹", 1}, {"贰", 2},
        {"叁", 3}, {"肆", 4}, {"伍", 5}, {"陆", 6}, {"柒", 7}, {"捌", 8}, {"玖", 9}};
    return values;
}

const std::map<std::string_view, long>& unitValues() {
    static const std::map<std::string_view, long> values = {
        {"十", 10},   {"拾", 10},   {"百", 100},  {"佰", 100},
        {"千", 1000}, {"仟", 1000}, {"万", 10000}};
    return values;
}

bool isNumeral(std::string_view character) {
    // Full-width digits are three UTF-8 bytes that sort in digit order, so a byte-wise range test
    // finds them.
    return (character.size() == 1 && character[0] >= '0' && character[0] <= '9') ||
           (character.size() == 3 && character >= "０" && character <= "９") ||
           digitValues().count(character) != 0 || unitValues().count(character) != 0;
}

// How a line starts a chapter: the kind of heading ("章", "番外", "Chapter", …) and its
// number where it has one.
struct Heading {
    std::string kind;
    std::optional<long> number;
};

// After `at`: the end of the line, or a separator and anything.
bool endsHeading(std::string_view line, std::size_t at) {
    // This is why "第一章风起" is no heading: the character after 章 is not a separator.
    return at >= line.size() || isSeparator(characterAt(line, at));
}

// "第", one or more numeral characters, one marker from the set, then endsHeading. Example: "第十二章
// 风起" gives kind 章 and number 12; "第十二" fails because the line ends before a marker.
std::optional<Heading> numberedHeading(std::string_view line) {
    if (!line.starts_with("第")) {
        return std::nullopt;
    }
    std::size_t at = std::string_view("第").size();
    const std::size_t digits = at;
    while (at < line.size() && isNumeral(characterAt(line, at))) {
        at += characterAt(line, at).size();
    }
    if (at == digits || at >= line.size()) {
        return std::nullopt;
    }
    const std::string_view marker = characterAt(line, at);
    if (!oneOf(marker, {"章", "节", "回", "卷", "集", "部", "篇"}) ||
        !endsHeading(line, at + marker.size())) {
        return std::nullopt;
    }
    // numeralValue may reject a mixed run such as "1二"; the line still counts as a heading, just
    // without a number to check.
    return Heading{std::string(marker), numeralValue(line.substr(digits, at - digits))};
}

// Only 番外 may carry a number. Example: "番外二 重逢" gives 番外 and 2, while "番外篇" fails because 篇 is
// neither a numeral nor a separator.
std::optional<Heading> namedHeading(std::string_view line) {
    for (const std::string_view word :
         {"序章", "楔子", "引子", "序言", "前言", "终章", "尾声", "后记", "番外"}) {
        if (!line.starts_with(word)) {
            continue;
        }
        std::size_t at = word.size();
        std::optional<long> number;
        if (word == "番外") {
            const std::size_t digits = at;
            while (at < line.size() && isNumeral(characterAt(line, at))) {
                at += characterAt(line, at).size();
            }
            if (at > digits) {
                number = numeralValue(line.substr(digits, at - digits));
            }
        }
        if (endsHeading(line, at)) {
            return Heading{std::string(word), number};
        }
    }
    return std::nullopt;
}

// ASCII digits only: "Chapter 12 The Storm" gives 12, "Chapter One" is no heading.
std::optional<Heading> englishHeading(std::string_view line) {
    for (const std::string_view word : {"Chapter ", "CHAPTER "}) {
        if (!line.starts_with(word)) {
            continue;
        }
        std::size_t at = word.size();
        const std::size_t digits = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            ++at;
        }
        if (at > digits && endsHeading(line, at)) {
            return Heading{"Chapter", numeralValue(line.substr(digits, at - digits))};
        }
    }
    return std::nullopt;
}

// Steps by the encoding's character length, so one GBK or UTF-8 character counts once.
std::size_t charactersIn(Encoding encoding, std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(encoding, text, at)) {
        ++count;
    }
    return count;
}

// True for empty text and for text of spaces and line breaks only.
bool blank(Encoding encoding, std::string_view text) {
    const EncodeResult utf8 = convertText(text, encoding, Encoding::Utf8);
    for (std::size_t at = 0; at < utf8.bytes.size();) {
        const std::string_view character = characterAt(utf8.bytes, at);
        if (!isSpace(character) && character != "\n" && character != "\r") {
            return false;
        }
        at += character.size();
    }
    return true;
}

// Used in warnings: kind 章 with 12 reads "第 12 章".
std::string chapterName(const Heading& heading, long number) {
    return heading.kind == "Chapter" ? "Chapter " + std::to_string(number)
                                     : "第 " + std::to_string(number) + " " + heading.kind;
}

}  // namespace

// Custom has no name here; any unknown name gives nullopt.
std::optional<HeadingRule> headingRuleFromName(std::string_view name) {
    if (name == "chinese") {
        return HeadingRule::Chinese;
    }
    if (name == "numbered") {
        return HeadingRule::Numbered;
    }
    if (name == "named") {
        return HeadingRule::Named;
    }
    if (name == "english") {
        return HeadingRule::English;
    }
    return std::nullopt;
}

std::string_view headingRuleExample(HeadingRule rule) {
    switch (rule) {
        case HeadingRule::Chinese:
            return "第一章 风起 / 楔子";
        case HeadingRule::Numbered:
            return "第一章 风起";
        case HeadingRule::Named:
            return "楔子 / 番外二 重逢";
        case HeadingRule::English:
            return "Chapter 12 The Storm";
        case HeadingRule::Custom:
            break;
    }
    return "";
}

// Arabic digits, ASCII or full-width, are tried first; any other character switches to the Chinese
// reading. Empty input gives nullopt.
std::optional<long> numeralValue(std::string_view utf8) {
    if (utf8.empty()) {
        return std::nullopt;
    }
    long arabic = 0;
    bool allArabic = true;
    for (std::size_t at = 0; at < utf8.size() && allArabic;) {
        const std::string_view character = characterAt(utf8, at);
        if (character.size() == 1 && character[0] >= '0' && character[0] <= '9') {
            arabic = arabic * 10 + (character[0] - '0');
        } else if (character.size() == 3 && character >= "０" && character <= "９") {
            // Full-width digits share their first two bytes, and the third byte starts at 0x90 for
            // ０.
            arabic = arabic * 10 + (static_cast<unsigned char>(character[2]) - 0x90);
        } else {
            allArabic = false;
        }
        at += character.size();
        // Checked after every digit, so a long run stops before it can overflow.
        if (arabic > 100000000) {
            return std::nullopt;
        }
    }
    if (allArabic) {
        return arabic;
    }
    // Chinese numerals: digits times units, 万 over the rest; 十二 and 一十二 alike; a run of
    // bare digits (一〇五) reads digit by digit.
    long total = 0;
    long section = 0;
    long digit = -1;
    bool anyUnit = false;
    long plain = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::string_view character = characterAt(utf8, at);
        at += character.size();
        if (const auto found = digitValues().find(character); found != digitValues().end()) {
            digit = found->second;
            plain = plain * 10 + digit;
            continue;
        }
        const auto unit = unitValues().find(character);
        if (unit == unitValues().end()) {
            // Any character that is neither a Chinese digit nor a unit, an Arabic digit among
            // them, rejects the whole run.
            return std::nullopt;
        }
        anyUnit = true;
        // Example "三万二千零五": 万 adds 3 × 10000; 千 makes the section 2000; 零 and 五 leave digit 5; the
        // result is 32005. Before 万, a pending section counts too, so "十二万" is 120000.
        if (unit->second == 10000) {
            total += (section + (digit < 0 ? 0 : digit)) * 10000;
            section = 0;
        } else {
            // A unit with no digit before it counts as one of itself, so 十二 is 10 + 2 = 12.
            section += (digit < 0 ? 1 : digit) * unit->second;
        }
        digit = -1;
    }
    if (!anyUnit) {
        return plain;
    }
    return total + section + (digit < 0 ? 0 : digit);
}

// True when any piece, the preface included, has a warning.
bool ChapterPlan::warned() const {
    for (const Chapter& chapter : chapters) {
        if (!chapter.warnings.empty()) {
            return true;
        }
    }
    return false;
}

ChapterPlan findChapters(std::string_view text, Encoding encoding, std::size_t bomLength,
                         HeadingRule rule, const Pattern* pattern) {
    ChapterPlan plan;
    plan.encoding = encoding;
    plan.bomLength = bomLength;
    const std::string_view body = text.substr(bomLength);
    struct Found {
        std::size_t offset;
        std::size_t line;
        std::string title;
        std::optional<Heading> heading;
    };
    std::vector<Found> found;
    std::size_t lineNumber = 0;
    // Offsets are taken from the body, after the byte order mark.
    for (std::size_t start = 0; start < body.size();) {
        std::size_t end = body.find('\n', start);
        end = end == std::string_view::npos ? body.size() : end;
        ++lineNumber;
        std::string_view line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Short lines only: a paragraph is no heading, and most lines are paragraphs.
        if (!line.empty() && line.size() <= 4 * kMostHeadingCharacters + 64) {
            std::string utf8 = convertText(line, encoding, Encoding::Utf8).bytes;
            std::size_t lead = 0;
            while (lead < utf8.size() && isSpace(characterAt(utf8, lead))) {
                lead += characterAt(utf8, lead).size();
            }
            std::string_view trimmed = std::string_view(utf8).substr(lead);
            // Trims ASCII spaces, tabs and the three-byte full-width space from the end.
            while (!trimmed.empty() &&
                   (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.ends_with("　"))) {
                trimmed.remove_suffix(trimmed.back() == ' ' || trimmed.back() == '\t' ? 1 : 3);
            }
            if (!trimmed.empty() &&
                charactersIn(Encoding::Utf8, trimmed) <= kMostHeadingCharacters) {
                std::optional<Heading> heading;
                bool taken = false;
                switch (rule) {
                    case HeadingRule::Chinese:
                        heading = numberedHeading(trimmed);
                        heading = heading ? heading : namedHeading(trimmed);
                        break;
                    case HeadingRule::Numbered:
                        heading = numberedHeading(trimmed);
                        break;
                    case HeadingRule::Named:
                        heading = namedHeading(trimmed);
                        break;
                    case HeadingRule::English:
                        heading = englishHeading(trimmed);
                        break;
                    case HeadingRule::Custom:
                        // A custom pattern sees the untrimmed line in the text's own encoding, and
                        // gives no Heading, so custom chapters are never checked for numbering.
                        taken = pattern != nullptr && pattern->matches(encoding, line);
                        break;
                }
                if (heading || taken) {
                    // The title goes back into the text's encoding; the offset is the line's
                    // start, so each heading line opens its own chapter.
                    found.push_back({start, lineNumber,
                                     convertText(trimmed, Encoding::Utf8, encoding).bytes,
                                     heading});
                }
            }
        }
        start = end + 1;
    }

    // The text before the first heading: its own piece when it says anything, else the
    // first chapter's start.
    const std::size_t first = found.empty() ? body.size() : found.front().offset;
    // With no heading at all, the whole body becomes one preface carrying the no-heading warning.
    // An empty body gives no pieces. Blank leading text instead stretches the first chapter back
    // to offset 0, so no bytes are lost.
    if (first > 0 && (!blank(encoding, body.substr(0, first)) || found.empty())) {
        Chapter preface;
        preface.preface = true;
        preface.offset = 0;
        preface.size = first;
        preface.warnings.push_back(found.empty() ? "没有找到标题" : "第一个标题前有文字");
        plan.chapters.push_back(std::move(preface));
    } else if (!found.empty()) {
        found.front().offset = 0;
    }
    std::map<std::string, long> last;  // the last number of each kind of heading
    for (std::size_t k = 0; k < found.size(); ++k) {
        Chapter chapter;
        chapter.title = std::move(found[k].title);
        chapter.line = found[k].line;
        chapter.offset = found[k].offset;
        chapter.size = (k + 1 < found.size() ? found[k + 1].offset : body.size()) - chapter.offset;
        const std::optional<Heading>& heading = found[k].heading;
        if (heading && heading->number) {
            const long number = *heading->number;
            const auto before = last.find(heading->kind);
            if (before != last.end()) {
                // Examples: 章 5 after 章 3 warns of 第 4 章 missing; after 章 2, of 第 3 章 to 第 4 章.
                if (number == before->second) {
                    chapter.warnings.push_back(chapterName(*heading, number) + "重复");
                } else if (number < before->second) {
                    chapter.warnings.push_back(chapterName(*heading, number) + "在" +
                                               chapterName(*heading, before->second) + "之后");
                } else if (number > before->second + 1) {
                    chapter.warnings.push_back("缺少" + chapterName(*heading, before->second + 1) +
                                               (number > before->second + 2
                                                    ? "到" + chapterName(*heading, number - 1)
                                                    : std::string()));
                }
            }
            // A repeated or lower number still becomes the new last, so the following chapters are
            // compared with it.
            last[heading->kind] = number;
            // A new volume starts its chapters again.
            if (oneOf(heading->kind, {"卷", "部", "集", "篇"})) {
                // Example: 第一章 after 第二卷 is not reported as going back.
                last.erase("章");
                last.erase("节");
                last.erase("回");
            }
        }
        plan.chapters.push_back(std::move(chapter));
    }
    for (Chapter& chapter : plan.chapters) {
        // Counted in the text's encoding, heading line included.
        chapter.characters = charactersIn(encoding, body.substr(chapter.offset, chapter.size));
        // The preface is spared the too-short warning but not the too-long one.
        if (!chapter.preface && chapter.characters < kFewestCharacters) {
            chapter.warnings.push_back("只有 " + std::to_string(chapter.characters) +
                                       " 个字，也许不是真的标题");
        }
        if (chapter.characters > kMostCharacters) {
            chapter.warnings.push_back("有 " + std::to_string(chapter.characters) +
                                       " 个字，也许漏了标题");
        }
    }
    return plan;
}

// The index is zero-padded to 4 digits, or 5 when there are 10000 or more pieces: index 7 of 120
// with title "第七章 风起" gives "0007 第七章 风起.txt". Control bytes and the listed path characters become
// '_'; bytes of multi-byte UTF-8 characters are left alone.
std::string chapterFileName(const Chapter& chapter, std::size_t index, std::size_t count,
                            Encoding encoding) {
    char number[16];
    std::snprintf(number, sizeof number, "%0*zu", count >= 10000 ? 5 : 4, index);
    std::string title =
        chapter.preface ? "正文前" : convertText(chapter.title, encoding, Encoding::Utf8).bytes;
    for (char& c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|') {
            c = '_';
        }
    }
    return std::string(number) + " " + title + ".txt";
}

// "书/风.txt" gives the folder "书/风"; any other name, ".txt" alone included, gets "_章节" appended.
std::string chapterFolder(const std::string& novelPath) {
    if (novelPath.size() > 4 && novelPath.ends_with(".txt")) {
        return novelPath.substr(0, novelPath.size() - 4);
    }
    return novelPath + "_章节";
}

std::string writeChapters(std::string_view text, const ChapterPlan& plan,
                          const std::string& folder) {
    // An existing folder is refused, so old chapter files are neither overwritten nor mixed with
    // new ones. An empty return means every file was written.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        return errno == EEXIST
                   ? "文件夹已经存在：" + folder + "（换个地方，或者先移走它），没有写出章节"
                   : "无法建立文件夹 " + folder + "：" + describeFileError(errno);
    }
    // Every chapter file starts with the source's byte order mark, if it had one.
    const std::string_view mark = text.substr(0, plan.bomLength);
    const std::string_view body = text.substr(plan.bomLength);
    const std::string base = folderWithSeparator(folder);
    // Numbered from 1; the text before the first heading is 0.
    const bool preface = !plan.chapters.empty() && plan.chapters.front().preface;
    for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
        const Chapter& chapter = plan.chapters[k];
        const std::string path = base + chapterFileName(chapter, preface ? k : k + 1,
                                                        plan.chapters.size(), plan.encoding);
        AtomicFileWriter writer(path);
        writer.append(mark);
        writer.append(body.substr(chapter.offset, chapter.size));
        const WriteResult written = writer.commit();
        // The first failed file stops the loop; the files already written stay.
        if (!written.ok) {
            return path + "：" + cannotWrite(written.error);
        }
    }
    return {};
}

// Strips the mark from every file but the first and reports whether it did, so the caller can
// count drops for droppedMarksNote.
bool appendMerged(std::string& merged, std::string_view file, bool first) {
    const bool dropped = !first && file.starts_with(kMark);
    if (dropped) {
        file.remove_prefix(kMark.size());
    }
    merged.append(file);
    return dropped;
}

std::string droppedMarksNote(std::size_t dropped) {
    return "去掉了 " + std::to_string(dropped) +
           " 个文件开头的 BOM（UTF-8 的字节顺序标记），合并结果只在开头保留一个";
}

// The same numbering writeChapters uses for file names.
std::size_t chapterNumber(const ChapterPlan& plan, std::size_t k) {
    const bool preface = !plan.chapters.empty() && plan.chapters.front().preface;
    return preface ? k : k + 1;
}

// A row holds the number, line and character count, then the title from the callback; the preface
// gets a fixed text instead. Each warning follows on its own indented line.
std::string contentsTable(const ChapterPlan& plan,
                          const std::function<std::string(const Chapter&)>& title) {
    std::string table = "序号    行号    字数  标题\n";
    for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
        const Chapter& chapter = plan.chapters[k];
        char row[64];
        std::snprintf(row, sizeof row, "%04zu  %6zu  %6zu  ", chapterNumber(plan, k), chapter.line,
                      chapter.characters);
        table += row + (chapter.preface ? std::string("（第一个标题前的文字）") : title(chapter));
        table += '\n';
        for (const std::string& warning : chapter.warnings) {
            table += "      ！" + warning + "\n";
        }
    }
    return table;
}

}  // namespace vorlane
