// vorlane-cli: the tools of the window for scripts and servers, on the same cores.
// Bytes in, bytes out: standard input is read whole and cut at its first NUL; results
// go to standard output in the input's own encoding, with nothing added.
#include "CliMain.h"

#include <algorithm>
#include <new>
#include <optional>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Help.h"
#include "cli/InputLists.h"
#include "cli/Options.h"

namespace vorlane {

int cliMain(const std::vector<std::string>& args, int in, std::FILE* out, std::FILE* err) {
    using namespace cli;
    const Console console{in, out, err};
    if (args.empty()) {
        return console.usage("no command given");
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fwrite(helpText().data(), 1, helpText().size(), out);
        return kOk;
    }
    if (name == "--version") {
        std::fprintf(out, "vorlane-cli %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
        return kOk;
    }
    const Command* command = findCommand(name);
    if (command == nullptr) {
        return console.usage("unknown command " + name);
    }
    std::string problem;
    std::optional<Settings> settings =
        parseSettings(*command, std::vector<std::string>(args.begin() + 1, args.end()), problem);
    if (!settings) {
        return console.usage(problem);
    }
    bool walked = true;
    if (command->walksFolders) {
        const bool given = !settings->positional.empty();
        walked = expandFolders(*settings, console);
        if (given && settings->positional.empty() && !settings->filesFrom) {
            return kFileFailed;  // folders with nothing to do, each named
        }
    }
    // A file too big for the memory there ends the command with a message, not an
    // abort; the batch replace already lets such a file fail alone.
    try {
        const int status = command->run(*settings, console);
        return walked || status == kUsage ? status : std::max(status, kFileFailed);
    } catch (const std::bad_alloc&) {
        std::fputs("vorlane-cli: 内存不足，无法处理\n", err);
        return kFileFailed;
    }
}

}  // namespace vorlane
