// vorlane-cli: the tools of the window for scripts and servers, on the same cores.
// Bytes in, bytes out: standard input is read whole and cut at its first NUL; results
// go to standard output with nothing added.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BatchReplace.h"
#include "PairsFile.h"
#include "files/FolderListing.h"
#include "text/Extraction.h"
#include "text/FileIo.h"
#include "text/ProgressiveReplace.h"
#include "text/Scrambler.h"

namespace {

using namespace vorlane;

constexpr int kOk = 0;
constexpr int kFileFailed = 1;
constexpr int kUsage = 2;
constexpr int kTooLarge = 3;

constexpr const char* kVersion = "1.0.0.0";

constexpr const char* kHelp = R"(vorlane-cli 1.0.0.0 — Vorlane's text tools from the command line
(Vorlane 的命令行工具：批量替换、合并、分割、加密)

Usage:
  vorlane-cli progressive [-x] FIND REPLACEMENT     progressive replace of stdin
  vorlane-cli scramble   [--pass P | --caption] [-x] scramble stdin
  vorlane-cli unscramble [--pass P | --caption] [-x] unscramble stdin
  vorlane-cli extract                               keep the one-byte characters of stdin
  vorlane-cli front [-x] DELIM                      the part of stdin before DELIM
  vorlane-cli replace --pairs FILE [--jobs N] INPUT...   each INPUT to INPUT.bak.txt
  vorlane-cli merge -o OUT INPUT...                 INPUTs back to back into OUT
  vorlane-cli encrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli decrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli scan DIR                              the paths a folder scan lists
  vorlane-cli --help | --version

Texts are GBK bytes. With -x/--hex, FIND, REPLACEMENT, DELIM and pass phrases are
given in hexadecimal (e.g. d6d0 for 中). The pairs file has one pair a line,
find<TAB>replacement, with the escapes \t \n \r \\; blank lines are skipped.
The default pass phrase is the one the window uses for files; --caption uses the
greeting's. The scrambling hides text from a casual look; it is NOT encryption.

Exit status: 0 all done; 1 some file failed; 2 usage error or pass-phrase mismatch;
3 a result grew past the size bound.
)";

int usage(const std::string& problem) {
    std::fprintf(stderr, "vorlane-cli: %s\nTry 'vorlane-cli --help'.\n", problem.c_str());
    return kUsage;
}

void fail(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "vorlane-cli: %s: %s\n", path.c_str(), reason.c_str());
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

// Read in large blocks through the same path as files (a pipe or a redirected file),
// stopping at the first NUL.
Text readStandardInput() {
    return readFileText("/dev/stdin").text;
}

bool writeStandardOutput(std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        return false;
    }
    return std::fflush(stdout) == 0;
}

// Shows files done, bytes and rate on standard error when it is a terminal, at most
// ten times a second; nothing at all otherwise.
class ProgressLine {
  public:
    explicit ProgressLine(std::size_t total) : total_(total), enabled_(::isatty(2) == 1) {}
    ~ProgressLine() {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
        }
    }
    void update(std::size_t done, std::uint64_t bytes) {
        if (!enabled_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        if (done < total_ && now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double megabytes = static_cast<double>(bytes) / (1 << 20);
        std::fprintf(stderr, "\r\033[K%zu/%zu files  %.1f MB  %.1f MB/s", done, total_, megabytes,
                     seconds > 0 ? megabytes / seconds : 0.0);
        shown_ = true;
    }

  private:
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

struct Arguments {
    std::vector<std::string> positional;
    bool hex = false;
    std::optional<std::string> pass;
    bool caption = false;
    std::optional<std::string> pairs;
    std::optional<std::string> output;
    int jobs = 0;
    std::string problem;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                args.problem = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            args.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-x" || arg == "--hex") {
            args.hex = true;
        } else if (arg == "--pass") {
            args.pass = value("--pass");
        } else if (arg == "--caption") {
            args.caption = true;
        } else if (arg == "--pairs") {
            args.pairs = value("--pairs");
        } else if (arg == "-o" || arg == "--output") {
            args.output = value("-o");
        } else if (arg == "--jobs" || arg == "-j") {
            const std::optional<std::string> jobs = value("--jobs");
            if (jobs) {
                char* end = nullptr;
                const long n = std::strtol(jobs->c_str(), &end, 10);
                if (*end != '\0' || n < 1 || n > 256) {
                    args.problem = "--jobs needs a number from 1 to 256";
                } else {
                    args.jobs = static_cast<int>(n);
                }
            }
        } else {
            args.problem = "unknown option " + arg;
        }
        if (!args.problem.empty()) {
            break;
        }
    }
    return args;
}

// A text argument, hexadecimal with -x.
std::optional<std::string> textArgument(const Arguments& args, const std::string& raw,
                                        std::string& problem) {
    if (!args.hex) {
        return raw;
    }
    std::optional<std::string> bytes = fromHex(raw);
    if (!bytes) {
        problem = "not hexadecimal: " + raw;
    }
    return bytes;
}

int commandProgressive(const Arguments& args) {
    if (args.positional.size() != 2) {
        return usage("progressive needs FIND and REPLACEMENT");
    }
    std::string problem;
    const auto find = textArgument(args, args.positional[0], problem);
    const auto replacement = textArgument(args, args.positional[1], problem);
    if (!find || !replacement) {
        return usage(problem);
    }
    const Text input = readStandardInput();
    const ReplaceResult result = progressiveReplace(input, Text(*find), Text(*replacement));
    if (result.status == ReplaceStatus::TooLarge) {
        std::fprintf(stderr, "vorlane-cli: the result would pass %zu MB; nothing written\n",
                     progressiveGrowthBound(input.size()) >> 20);
        return kTooLarge;
    }
    return writeStandardOutput(result.text) ? kOk : kFileFailed;
}

std::optional<std::string> passPhrase(const Arguments& args, std::string& problem) {
    if (args.pass && args.caption) {
        problem = "--pass and --caption exclude each other";
        return std::nullopt;
    }
    if (args.caption) {
        return std::string(captionPass);
    }
    if (args.pass) {
        return textArgument(args, *args.pass, problem);
    }
    return std::string(filePass);
}

int commandScramble(const Arguments& args, bool scramble) {
    std::string problem;
    const std::optional<std::string> pass = passPhrase(args, problem);
    if (!pass || !args.positional.empty()) {
        return usage(problem.empty() ? "scramble and unscramble read standard input only"
                                     : problem);
    }
    const Text input = readStandardInput();
    if (scramble) {
        return writeStandardOutput(scrambleText(input, Text(*pass))) ? kOk : kFileFailed;
    }
    const UnscrambleResult result = unscrambleChecked(input, Text(*pass));
    if (result.mismatch) {
        std::fprintf(stderr, "%s\n", std::string(kPassMismatchMessage).c_str());
        return kUsage;
    }
    return writeStandardOutput(result.text) ? kOk : kFileFailed;
}

int commandExtract(const Arguments& args) {
    if (!args.positional.empty()) {
        return usage("extract reads standard input only");
    }
    return writeStandardOutput(extractNonChineseJoined(readStandardInput())) ? kOk : kFileFailed;
}

int commandFront(const Arguments& args) {
    if (args.positional.size() != 1) {
        return usage("front needs DELIM");
    }
    std::string problem;
    const auto delimiter = textArgument(args, args.positional[0], problem);
    if (!delimiter) {
        return usage(problem);
    }
    return writeStandardOutput(frontOfDelimiter(readStandardInput(), Text(*delimiter)))
               ? kOk
               : kFileFailed;
}

int commandReplace(const Arguments& args) {
    if (!args.pairs) {
        return usage("replace needs --pairs FILE");
    }
    if (args.positional.empty()) {
        return usage("replace needs at least one INPUT");
    }
    const ReadResult pairsFile = readFileText(*args.pairs);
    if (!pairsFile.ok) {
        fail(*args.pairs, describeFileError(pairsFile.error));
        return kUsage;
    }
    const PairsFileResult parsed = parsePairsFile(pairsFile.text);
    if (!parsed.ok) {
        std::fprintf(stderr, "vorlane-cli: %s:%d: %s\n", args.pairs->c_str(), parsed.errorLine,
                     parsed.error.c_str());
        return kUsage;
    }
    const int jobs = args.jobs > 0
                         ? args.jobs
                         : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ProgressLine progress(args.positional.size());
    const std::vector<FileReplaceResult> results = runBatchReplace(
        args.positional, parsed.pairs, jobs,
        [&](std::size_t done, std::uint64_t bytes) { progress.update(done, bytes); });
    int status = kOk;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const FileReplaceResult& result = results[i];
        const std::string& input = args.positional[i];
        if (!result.readOk) {
            fail(input, describeFileError(result.readError) + "（按空文本处理，输出为空文件）");
            status = std::max(status, kFileFailed);
        }
        using Outcome = FileReplaceResult::Outcome;
        if (result.outcome == Outcome::TooLarge) {
            fail(input, "第 " + std::to_string(result.failedPair + 1) +
                            " 对替换使结果超过大小上限，没有写出结果");
            status = kTooLarge;
        } else if (result.outcome == Outcome::WriteFailed) {
            fail(result.outputPath, describeFileError(result.writeError));
            status = std::max(status, kFileFailed);
        }
    }
    return status;
}

int commandMerge(const Arguments& args) {
    if (!args.output) {
        return usage("merge needs -o OUT");
    }
    // Streamed into the output as it is read: memory stays at one input at a time,
    // and the output appears whole or not at all.
    int status = kOk;
    AtomicFileWriter output(*args.output);
    ProgressLine progress(args.positional.size());
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    for (const std::string& input : args.positional) {
        const ReadResult read = readFileText(input);
        if (!read.ok) {
            fail(input, describeFileError(read.error));
            status = kFileFailed;
        }
        output.append(read.text.view());
        bytes += read.text.size();
        progress.update(++done, bytes);
    }
    const WriteResult written = output.commit();
    if (!written.ok) {
        fail(*args.output, describeFileError(written.error));
        return kFileFailed;
    }
    return status;
}

int commandCrypt(const Arguments& args, bool encrypt) {
    if (args.positional.empty()) {
        return usage(std::string(encrypt ? "encrypt" : "decrypt") + " needs at least one INPUT");
    }
    int status = kOk;
    ProgressLine progress(args.positional.size());
    std::size_t done = 0;
    std::uint64_t bytes = 0;
    for (const std::string& input : args.positional) {
        const ReadResult read = readFileText(input);
        if (!read.ok) {
            fail(input, describeFileError(read.error) + "（按空文本处理）");
            status = std::max(status, kFileFailed);
        }
        Text result;
        if (encrypt) {
            result = scrambleText(read.text, filePass);
        } else {
            UnscrambleResult plain = unscrambleChecked(read.text, filePass);
            if (plain.mismatch) {
                fail(input, std::string(kPassMismatchMessage));
                status = std::max(status, kUsage);
            }
            result = std::move(plain.text);
        }
        const std::string output = input + ".bak.txt";
        const WriteResult written = writeFileBytes(output, result);
        if (!written.ok) {
            fail(output, describeFileError(written.error));
            status = std::max(status, kFileFailed);
        }
        bytes += read.text.size();
        progress.update(++done, bytes);
    }
    return status;
}

int commandScan(const Arguments& args) {
    if (args.positional.size() != 1) {
        return usage("scan needs DIR");
    }
    std::string lines;
    for (const std::string& path : txtPathsInFolder(args.positional[0])) {
        lines += path;
        lines += '\n';
    }
    return writeStandardOutput(lines) ? kOk : kFileFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage("no command given");
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kOk;
    }
    if (command == "--version") {
        std::printf("vorlane-cli %s\n", kVersion);
        return kOk;
    }
    const Arguments args = parseArguments(argc, argv);
    if (!args.problem.empty()) {
        return usage(args.problem);
    }
    const std::pair<const char*, std::function<int()>> commands[] = {
        {"progressive", [&] { return commandProgressive(args); }},
        {"scramble", [&] { return commandScramble(args, true); }},
        {"unscramble", [&] { return commandScramble(args, false); }},
        {"extract", [&] { return commandExtract(args); }},
        {"front", [&] { return commandFront(args); }},
        {"replace", [&] { return commandReplace(args); }},
        {"merge", [&] { return commandMerge(args); }},
        {"encrypt", [&] { return commandCrypt(args, true); }},
        {"decrypt", [&] { return commandCrypt(args, false); }},
        {"scan", [&] { return commandScan(args); }},
    };
    for (const auto& [name, run] : commands) {
        if (command == name) {
            return run();
        }
    }
    return usage("unknown command " + command);
}
