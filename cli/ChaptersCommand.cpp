// chapters NOVEL: the novel cut into a file per chapter, with a table of contents that
// says what looks wrong.
#include <memory>

#include "batch/Chapters.h"
#include "batch/FileProblem.h"
#include "batch/FolderListing.h"
#include "batch/ReplaceReport.h"
#include "batch/TakeFile.h"
#include "cli/Commands.h"
#include "cli/ReportedRun.h"
#include "cli/TextArguments.h"
#include "text/Pattern.h"
#include "text/TextCodec.h"

namespace vorlane::cli {

namespace {

// Joins the chapter files of `folder` in name order, as a merge does.
std::optional<std::string> mergedFolder(const std::string& folder, const Console& console) {
    // The parts are taken as bytes rather than as decoded text, so the joined result can be
    // compared with the novel's own bytes at the end of runChapters.
    std::string merged;
    bool first = true;
    for (const std::string& name : folderNames(folderWithSeparator(folder), "*.txt")) {
        const Taken part = takeFile(folderWithSeparator(folder) + name, TakeOptions::asBytes());
        // The first part that cannot be taken is reported and nothing is returned, so the check
        // fails instead of comparing a partial join.
        if (!part) {
            console.fail(part.problem->path, describe(*part.problem));
            return std::nullopt;
        }
        appendMerged(merged, part.file->text().view(), first);
        first = false;
    }
    return merged;
}

}  // namespace

int runChapters(const Settings& settings, const Console& console) {
    if (settings.positional.size() != 1) {
        return console.usage("chapters needs one NOVEL");
    }
    // The two cannot be combined because a given pattern always sets the rule to Custom, which
    // would silently override the named rule.
    if (settings.rule && settings.headingPattern) {
        return console.usage("chapters takes --rule or --pattern, not both");
    }
    // When neither --rule nor --pattern is given, the Chinese heading rule is used.
    HeadingRule rule = HeadingRule::Chinese;
    std::shared_ptr<const Pattern> pattern;
    if (settings.rule) {
        const std::optional<HeadingRule> named = headingRuleFromName(*settings.rule);
        if (!named) {
            return console.usage("--rule needs chinese, numbered, named or english");
        }
        rule = *named;
    }
    if (settings.headingPattern) {
        std::string problem;
        const std::optional<TextArgument> text =
            textArgument(settings.hex, *settings.headingPattern, problem);
        if (!text) {
            // Not hexadecimal: no pattern at all, rather than an empty one taking every line.
            return console.usage("--pattern: " + problem);
        }
        // The pattern is compiled from UTF-8: the argument is converted from the encoding it came
        // with, or used as its bytes when it came with none.
        const EncodeResult utf8 = text->encoding
                                      ? convertText(text->bytes, *text->encoding, Encoding::Utf8)
                                      : EncodeResult{text->bytes};
        auto compiled = Pattern::compile(utf8.bytes, "");
        if (auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
            // The problem's character index counts from zero, so a fault at index 0 is shown as 第
            // 1 个字符.
            return console.usage("--pattern 有误（第 " + std::to_string(bad->character + 1) +
                                 " 个字符）：" + bad->message);
        }
        pattern = std::get<std::shared_ptr<const Pattern>>(compiled);
        rule = HeadingRule::Custom;
    }
    const std::string& novel = settings.positional[0];
    // An unreadable novel ends the run with kFileFailed before any report is opened or any chapter
    // folder is written.
    const Taken taken = takeFile(novel, TakeOptions::text(settings.encoding));
    if (!taken) {
        console.fail(novel, describe(*taken.problem, Consequence::NoSplit));
        return kFileFailed;
    }
    const Text& text = taken.file->text();
    const ChapterPlan plan =
        findChapters(text, taken.file->encoding(), taken.file->bomLength(), rule, pattern.get());
    // Without an output folder setting, the folder is derived from the novel's path by
    // chapterFolder.
    const std::string folder = settings.outFolder ? *settings.outFolder : chapterFolder(novel);

    std::FILE* report = nullptr;
    // A report that cannot be opened is treated as a usage error, and the run returns before
    // anything is written.
    if (settings.report && (report = openReport(*settings.report, console)) == nullptr) {
        return kUsage;
    }
    bool reportFailed = false;
    // Titles stay in the novel's encoding inside the plan and are converted to UTF-8 only for the
    // report and the table of contents.
    auto utf8Title = [&plan](const Chapter& chapter) {
        return convertText(chapter.title, plan.encoding, Encoding::Utf8).bytes;
    };
    const std::string contents = contentsTable(plan, utf8Title);
    for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
        const Chapter& chapter = plan.chapters[k];
        const std::size_t index = chapterNumber(plan, k);
        // A preface has no heading, so its report entry carries an empty title.
        const std::string title = chapter.preface ? std::string() : utf8Title(chapter);
        // After one failed write, no further lines are attempted; each line is flushed, so a
        // failure shows up at the line that caused it.
        if (report != nullptr && !reportFailed) {
            std::string line =
                "{\"index\": " + std::to_string(index) + ", \"title\": " + jsonString(title) +
                ", \"line\": " + std::to_string(chapter.line) +
                ", \"characters\": " + std::to_string(chapter.characters) +
                ", \"bytes\": " + std::to_string(chapter.size) + ", \"file\": " +
                jsonString(folderWithSeparator(folder) +
                           chapterFileName(chapter, index, plan.chapters.size(), plan.encoding)) +
                ", \"warnings\": [";
            for (std::size_t w = 0; w < chapter.warnings.size(); ++w) {
                line += (w == 0 ? "" : ", ") + jsonString(chapter.warnings[w]);
            }
            line += "]}\n";
            reportFailed = std::fwrite(line.data(), 1, line.size(), report) != line.size() ||
                           std::fflush(report) != 0;
        }
    }
    // The report is closed only when it is a file of its own, since standard output is still
    // needed for the table of contents.
    if (report != nullptr && report != console.out && std::fclose(report) != 0) {
        reportFailed = true;
    }
    // The table of contents: on standard output for a dry run (unless the report is
    // there), on standard error otherwise.
    std::FILE* shown = settings.dryRun && report != console.out ? console.out : console.err;
    if (settings.dryRun || plan.warned()) {
        std::fputs(contents.c_str(), shown);
    }
    // With --strict, any chapter warning makes the run fail, even though the chapters are still
    // written afterwards.
    int status = settings.strict && plan.warned() ? kFileFailed : kOk;
    if (reportFailed) {
        // The chapters are still written: the report is what is missing.
        console.fail(*settings.report, "无法写入报告");
        status = kFileFailed;
    }
    // A dry run stops here: the status reflects only the strict setting and the report, and no
    // chapter file is written.
    if (settings.dryRun) {
        return status;
    }
    const std::string problem = writeChapters(text, plan, folder);
    if (!problem.empty()) {
        console.fail(novel, problem);
        return kFileFailed;
    }
    std::fprintf(console.err, "vorlane-cli: %zu 章写到了 %s\n", plan.chapters.size(),
                 folder.c_str());
    if (settings.check) {
        const std::optional<std::string> merged = mergedFolder(folder, console);
        // A merge that could not be made counts as a mismatch, so --check fails whenever any
        // chapter file is unreadable.
        if (!merged || *merged != text.view()) {
            console.fail(folder, "按文件名顺序合并后与原文不同");
            return kFileFailed;
        }
        std::fprintf(console.err, "vorlane-cli: 核对：按文件名顺序合并后与原文逐字节相同\n");
    }
    return status;
}

}  // namespace vorlane::cli
