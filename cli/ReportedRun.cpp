/*
 * Drives a batch command over its input list: opens the optional report, picks a thread count, and
 * runs runBatch with a progress callback and a per-file callback. The per-file callback says
 * problems and notices, raises one shared exit status, and appends and flushes the file's report
 * line.
 */
#include "ReportedRun.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include "batch/BatchReplace.h"
#include "batch/FileProblem.h"
#include "batch/ReplaceReport.h"
#include "cli/ProgressLine.h"

namespace vorlane::cli {

std::FILE* openReport(const std::string& where, const Console& console) {
    // For "-" the report is standard output itself, which is why it is not closed after the batch.
    std::FILE* report = where == "-" ? console.out : std::fopen(where.c_str(), "wb");
    if (report == nullptr) {
        console.fail(where, cannotWrite(errno));
    }
    return report;
}

int runReported(const Settings& settings, const Console& console,
                const std::vector<std::string>& inputs,
                const std::function<std::string(const std::string&)>& outputOf,
                const std::function<FileReplaceResult(std::size_t, const std::string&)>& runOne) {
    std::FILE* report = nullptr;
    if (settings.report && (report = openReport(*settings.report, console)) == nullptr) {
        return kUsage;
    }
    // With 4 cores jobs is 8; with 12 cores 24 is capped at 16; a reported 0 counts as 1, giving
    // 2.
    const int jobs = settings.jobs > 0
                         ? settings.jobs
                         // Twice the cores: each output waits for its sync to the disk,
                         // and other files can be worked on meanwhile.
                         : static_cast<int>(std::min(
                               16u, 2 * std::max(1u, std::thread::hardware_concurrency())));
    ProgressLine progress(inputs.size(), console.err);
    int status = kOk;
    bool reportFailed = false;
    runBatch(
        inputs, outputOf, jobs, runOne,
        [&](std::size_t done, std::uint64_t bytes) { progress.update(done, bytes); },
        [&](std::size_t index, const FileReplaceResult& result) {
            const std::string& input = inputs[index];
            const std::vector<ProblemLine> problems = fileProblems(input, result, settings.dryRun);
            for (const ProblemLine& problem : problems) {
                console.fail(problem.path, problem.reason);
            }
            for (const std::string& notice : fileNotices(result)) {
                console.fail(input, notice);  // said, but the file went through
            }
            // TooLarge sets the status outright, and std::max keeps it from being lowered by a
            // later file failure.
            if (result.outcome == FileReplaceResult::Outcome::TooLarge) {
                status = kTooLarge;
            } else if (!problems.empty()) {
                status = std::max(status, kFileFailed);
            }
            // After the first failed write or flush no more lines are tried; the failure is said
            // once after the batch.
            if (report != nullptr && !reportFailed) {
                const std::string line = reportLine(input, outputOf(input), result);
                reportFailed = std::fwrite(line.data(), 1, line.size(), report) != line.size() ||
                               std::fflush(report) != 0;
            }
        });
    if (report != nullptr && report != console.out && std::fclose(report) != 0) {
        reportFailed = true;
    }
    if (reportFailed) {
        console.fail(*settings.report, "无法写入报告");
        status = std::max(status, kFileFailed);
    }
    return status;
}

}  // namespace vorlane::cli
