// encrypt, decrypt INPUT...: each input scrambled or unscrambled with the window's pass
// phrase for files into INPUT.bak.txt.
#include <algorithm>

#include "batch/UnreadInputs.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "text/FileIo.h"
#include "text/Scrambler.h"

namespace vorlane::cli {

namespace {

int cryptCommand(const Settings& settings, const Console& console, bool encrypt) {
    if (settings.positional.empty()) {
        return console.usage(std::string(encrypt ? "encrypt" : "decrypt") +
                             " needs at least one INPUT");
    }
    int status = kOk;
    ProgressLine progress(settings.positional.size(), console.err);
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    UnreadInputs unread(settings.positional);
    for (const std::string& input : settings.positional) {
        const std::string output = outputBeside(input);
        unread.read(input);
        if (unread.wouldReplace(output)) {
            console.fail(input, UnreadInputs::reason(output));
            status = std::max(status, kFileFailed);
            progress.update(++done, bytes);
            continue;
        }
        const ReadResult read = readFileText(input);
        // An unreadable input gets no output: an earlier one stays as it is.
        if (!read.ok) {
            console.fail(input, cannotRead(read.error) + "，没有写出结果");
            status = std::max(status, kFileFailed);
            progress.update(++done, bytes);
            continue;
        }
        UnscrambleResult plain;
        if (!encrypt) {
            plain = unscrambleChecked(read.text, filePass);
        }
        if (plain.notScrambled) {
            console.fail(input, std::string(kNotScrambledMessage));
            status = std::max(status, kFileFailed);
        }
        if (plain.notScrambled) {
            bytes += read.text.size();
            progress.update(++done, bytes);
            continue;
        }
        Text result;
        if (encrypt) {
            result = scrambleText(read.text, filePass);
        } else {
            if (plain.mismatch) {
                console.fail(input, std::string(kPassMismatchMessage));
                status = std::max(status, kUsage);
            }
            result = std::move(plain.text);
        }
        const WriteResult written = writeFileBytes(output, result);
        if (!written.ok) {
            console.fail(output, cannotWrite(written.error));
            status = std::max(status, kFileFailed);
        }
        bytes += read.text.size();
        progress.update(++done, bytes);
    }
    return status;
}

}  // namespace

int runEncrypt(const Settings& settings, const Console& console) {
    return cryptCommand(settings, console, true);
}

int runDecrypt(const Settings& settings, const Console& console) {
    return cryptCommand(settings, console, false);
}

}  // namespace vorlane::cli
