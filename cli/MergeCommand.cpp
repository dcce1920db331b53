// merge -o OUT INPUT...: the inputs back to back into OUT, whole or not at all.
#include "batch/Chapters.h"
#include "batch/FileDriver.h"
#include "batch/FileProblem.h"
#include "batch/TakeFile.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "text/AtomicWrite.h"

namespace vorlane::cli {

int runMerge(const Settings& settings, const Console& console) {
    if (!settings.output) {
        return console.usage("merge needs -o OUT");
    }
    // Streamed into the output as it is read: memory stays at one input at a time,
    // and the output appears whole or not at all.
    int status = kOk;
    AtomicFileWriter output(*settings.output);
    ProgressLine progress(settings.positional.size(), console.err);
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    std::string joined;
    std::size_t droppedMarks = 0;
    // Each part taken as bytes: a NUL refuses it rather than cut the merge short.
    PathListSource source(settings.positional);
    auto merge = [&](const std::string& input) {
        FileReplaceResult result;
        Taken part = takeFile(input, TakeOptions::asBytes());
        if (!part) {
            result.fail(std::move(*part.problem));
            return result;
        }
        // A UTF-8 byte-order mark only at the very start: one in the middle is no text.
        joined.clear();
        droppedMarks += appendMerged(joined, part.file->text().view(), done == 0) ? 1 : 0;
        output.append(joined);
        result.inputBytes = part.file->text().size();
        return result;
    };
    driveFiles(source, merge, [&](const std::string&, const FileReplaceResult& result) {
        if (result.problem) {
            const ProblemLine line = problemLine(*result.problem, Consequence::None);
            console.fail(line.path, line.reason);
            status = kFileFailed;
            return;
        }
        bytes += result.inputBytes;
        progress.update(++done, bytes);
    });
    if (status != kOk) {
        // A part missing: no merged file (an earlier one stays as it is).
        console.fail(*settings.output, "有文件读不了，没有写出合并结果");
        return status;
    }
    const WriteResult written = output.commit();
    if (!written.ok) {
        console.fail(*settings.output, cannotWrite(written.error));
        return kFileFailed;
    }
    if (droppedMarks > 0) {
        console.fail(*settings.output, droppedMarksNote(droppedMarks));  // said; the merge is whole
    }
    return status;
}

}  // namespace vorlane::cli
