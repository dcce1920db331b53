/*
 * Encrypts or decrypts one file's bytes and writes the result whole. Decrypting refuses input that
 * was never encrypted before any output check. Then wouldReplace and checkpoint are asked in that
 * order, and only then is the file written.
 */
#include "CryptFile.h"

#include "batch/TakeFile.h"
#include "text/AtomicWrite.h"
#include "text/Scrambler.h"

namespace vorlane {

FileReplaceResult cryptFile(const std::string& input, const std::string& output, bool encrypt,
                            std::string_view pass,
                            const std::function<bool(const std::string& output)>& wouldReplace,
                            const std::function<bool()>& checkpoint) {
    FileReplaceResult result;
    result.outputPath = output;
    Taken taken = takeFile(input, TakeOptions::asBytes());
    if (!taken) {
        result.fail(std::move(*taken.problem));
        return result;
    }
    const Text& text = taken.file->text();
    result.inputBytes = text.size();
    Text changed;
    if (encrypt) {
        changed = scrambleText(text, pass);
    } else {
        // A pass-phrase mismatch is only recorded: the decrypted text is still written.
        UnscrambleResult plain = unscrambleChecked(text, pass);
        if (plain.notScrambled) {
            result.fail(FileProblem::of(FileProblem::Kind::NotScrambled, input));
            return result;
        }
        result.passMismatch = plain.mismatch;
        changed = std::move(plain.text);
    }
    // Both callbacks are optional; an empty one is skipped.
    if (wouldReplace && wouldReplace(output)) {
        result.fail(FileProblem::of(FileProblem::Kind::WouldReplace, input, output));
        return result;
    }
    if (checkpoint && !checkpoint()) {
        result.fail(FileProblem::of(FileProblem::Kind::Stopped, input));
        return result;
    }
    // A write error is kept with its error number for the message.
    if (const WriteResult written = writeFileBytes(output, changed); !written.ok) {
        result.fail(FileProblem::cannotWrite(output, written.error));
    }
    return result;
}

}  // namespace vorlane
