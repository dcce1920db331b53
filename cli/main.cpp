// vorlane-cli: the tools of the window for scripts and servers, on the same cores.
// Bytes in, bytes out: standard input is read whole and cut at its first NUL; results
// go to standard output in the input's own encoding, with nothing added.
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/BatchReplace.h"
#include "batch/Chapters.h"
#include "batch/Convert.h"
#include "batch/FolderListing.h"
#include "batch/FolderWalk.h"
#include "batch/PairsFile.h"
#include "batch/ReplaceReport.h"
#include "batch/UnreadInputs.h"
#include "text/AtomicWrite.h"
#include "text/CharacterWalk.h"
#include "text/Detection.h"
#include "text/Encoding.h"
#include "text/Extraction.h"
#include "text/FileErrors.h"
#include "text/FileRead.h"
#include "text/Pattern.h"
#include "text/ProgressiveReplace.h"
#include "text/Scrambler.h"
#include "text/TextCodec.h"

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
  vorlane-cli progressive [-e ENC] [-x] FIND REPLACEMENT   progressive replace of stdin
  vorlane-cli scramble   [--pass P | --caption] [-x]      scramble stdin
  vorlane-cli unscramble [--pass P | --caption] [-x]      unscramble stdin
  vorlane-cli extract [-e ENC]                      keep the one-byte characters of stdin
  vorlane-cli front [-e ENC] [-x] DELIM             the part of stdin before DELIM
  vorlane-cli replace PAIRS... [--one-pass] [-e ENC] [--jobs N] [--dry-run]
                      [--report FILE|-] [--files-from FILE|- [-0]] [INPUT...]
                                                    each INPUT to INPUT.bak.txt
  vorlane-cli convert --to ENC [--from ENC] [--eol keep|crlf|lf] [--in-place]
                      [--jobs N] [--dry-run] [--report FILE|-] [--files-from FILE|- [-0]]
                      [INPUT...]                    each INPUT to INPUT.bak.txt in ENC
  vorlane-cli chapters [--rule NAME | --pattern P] [--out DIR] [--dry-run] [--strict]
                       [--check] [--report FILE|-] [-e ENC] NOVEL
                                                    NOVEL cut into a file per chapter
  vorlane-cli merge -o OUT INPUT...                 INPUTs back to back into OUT
  vorlane-cli encrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli decrypt INPUT...                      each INPUT to INPUT.bak.txt
  vorlane-cli scan [WALK] DIR                       the paths a folder scan lists
  vorlane-cli --help | --version

convert: --to utf-8|utf-8-bom|gbk|gb18030 is the target; --from (default auto) how the
inputs are read; --eol changes line ends (keep by default). Nothing is lost or guessed:
an input holding bytes that are no character of its encoding, or a character the
target lacks, is refused with the first such place (line, column, the bytes or the
character) and gets no output; every result is decoded again and compared with the
input's characters before it is written. An input whose bytes would not change is
reported unchanged and not written. --in-place replaces each input itself, atomically
and durably, instead of writing INPUT.bak.txt. The report has "from" and "to" in place
of "encoding" and "replacements".
  vorlane-cli convert -r --to utf-8 --in-place 书库

chapters: a heading is a whole line of at most 40 characters that the rule takes:
--rule chinese (default: numbered and named), numbered (第N章 节 回 卷 集 部 篇, N in
Arabic, full-width or Chinese numerals, then a space, a mark or the line's end: 第3节课
and 第一部分 are no headings), named (序章 楔子 引子 序言 前言 终章 尾声 后记 番外N), english
(Chapter N), or --pattern P, a regular expression found in the line. The table of
contents (index, line, characters, title) says what looks wrong: a number missing,
repeated or going backwards, a chapter under 100 characters or over 50,000, text
before the first heading; --dry-run prints it and writes nothing. Otherwise each
chapter goes to "0001 第一章 风起.txt" in a new folder beside the novel (its name
without .txt, or --out DIR; a folder that exists is refused), in the novel's encoding
and with its byte-order mark; the text before the first heading is "0000 正文前.txt".
Merging the files in name order gives the novel's bytes exactly; --check does it and
compares. --report writes one JSON object a chapter. Exit 1 when --strict and there
are warnings.

Folders. A folder given to replace, convert, merge, encrypt or decrypt stands for the files in
it (WALK): *.txt, not this program's own outputs (*.bak.txt), no hidden names, in
natural order (第2章 before 第10章). -r/--recursive goes into sub-folders too (a
folder's files before its sub-folders, depth first). -g/--glob MASK (again and again)
chooses the files instead, as ignore files write them: *.txt, **/草稿/**, and !MASK
leaves out; the last mask that matches a path decides, and with any plain mask a file
must match one. --hidden takes names starting with '.'; -L/--follow follows symbolic
links (a loop is named and walked once, each file taken once). scan lists what the
window's folder scan lists, or with any of these options what the walk takes.
  vorlane-cli replace -r -g '*.txt' -g '!**/草稿/**' --pairs p.tsv 书库

Encodings. -e/--encoding auto|gbk|gb18030|utf-8 (default auto) says how the inputs
of progressive, extract, front and replace are read. Under auto each input is taken
by its bytes: a UTF-8 byte-order mark, or valid UTF-8 with a non-ASCII character,
means utf-8 (a short text, under 4 KB, that GBK reads as well is judged by what each
reading says); otherwise a GB18030 four-byte character means gb18030; otherwise gbk.
A gbk input of replace is worked on as gb18030 (gbk is its two-byte part): when a
replacement brings a character gbk lacks, its output is written in gb18030 and the
report says "written_as": "gb18030". With a given encoding, an input holding bytes that
are no character of it is refused; -e gbk fails an input whose result gbk cannot hold.
A find an input's encoding cannot hold is named on standard error and in the report.
Every other output keeps its input's encoding and byte-order mark. A UTF-16 or UTF-32 file
is refused and gets no output. A find matches only whole characters, never the bytes
across the join of two.

FIND, REPLACEMENT and DELIM are text in the terminal's encoding (the locale's; under
the C locale, valid UTF-8 counts as UTF-8, other bytes are used as they are) and are
converted into each input's encoding. A find the input's encoding cannot hold cannot
occur in it; a replacement it cannot hold fails that input with a message. With
-x/--hex they are exact bytes in hexadecimal (e.g. d6d0 for 中 in GBK), used unchanged
in every input. Pass phrases given as text are converted into GBK, as the window's are.

The pairs file has one pair a line, find<TAB>replacement, with the escapes \t \n \r
\\; blank lines are skipped. It may be UTF-8 (with or without a byte-order mark),
GB18030 or GBK; its pairs are converted into each input's encoding, and a pair whose
find an input's encoding cannot hold is skipped there.

replace takes its pairs from any number of these, in the order given (PAIRS):
  --pairs FILE        a pairs file
  --dict FILE         a text dictionary: UTF-8, key<TAB>candidate candidate..., the
                      first candidate is the replacement (character tables with phrases)
  --pair FIND REPL    one pair
  --regex PAT REPL    one regular-expression pair
The pairs run in turn, each over what the one before it left: a literal pair by the
progressive rule, a regular-expression pair as one global pass (never repeated). With
--one-pass the whole list runs in one pass instead: at each character the longest find
that matches there wins (equal finds: the earlier pair) and replacements are never
looked at again, so --pair 甲 乙 --pair 乙 甲 swaps; a dictionary's phrases come before its
characters. A one-pass list takes no regular expressions.
Regular expressions (PCRE2 syntax, Unicode) match each input's characters in its own
encoding: [一-龥] works in GBK, a GB18030 four-byte character is one ., \d takes ０-９,
bytes that are no character are never matched and stay as they are. ^ and $ match at
each line; . takes no line end ((?s) lets it). The replacement takes $0 $1 ${12}
${name} $$, \t \n \r \\ and \U \L \E; a group that did not take part gives nothing.
A pattern that does not compile is refused before anything is read (exit 2); one that
backtracks without end fails the input it runs on (exit 1). In a pairs file a third
field regex marks a regular expression: find<TAB>replacement<TAB>regex, both taken
as they stand. Examples:
  vorlane-cli replace --regex '^本章未完.*\R' '' --regex '^第(\d+)章' '第$1回' *.txt
  vorlane-cli replace --one-pass --dict STPhrases.txt --dict STCharacters.txt novel.txt

replace: --dry-run (-n) does everything but the writing. --report FILE writes one
JSON object a line per input, in list order, as each ends: {"input", "output",
"encoding": "gbk"|"gb18030"|"utf-8"|null, "replacements": N, "status": "written"|
"unchanged"|"dry-run"|"failed"|"skipped"|"too-large", "written_as" (when the output is
in another encoding), "message" (when there is one)};
names that are not valid UTF-8 also get "input_hex"/"output_hex". With --report - the
report is all that goes to standard output. --files-from FILE (- for standard input)
reads input paths one a line, or NUL-separated with -0, before any INPUT given. A big
list split across processes and hosts (the files and the pairs file on every host):
  find corpus -name '*.txt' -print0 | parallel --pipe --recend '\0' -N 20000 \
      -S host1,host2 vorlane-cli replace --pairs p.tsv --files-from - -0 --report - \
      >report.jsonl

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
ReadResult readStandardInput() {
    // Through the open descriptor: standard input is a pipe or a terminal as often as a
    // file, and readFileText takes regular files only.
    return readDescriptor(0);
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

// Where replace's pairs come from, in the order given.
struct PairSource {
    enum class Kind { PairsFile, Dictionary, Literal, Pattern } kind;
    std::string first;   // the file, or the find / pattern
    std::string second;  // the replacement
};

struct Arguments {
    std::vector<std::string> positional;
    std::vector<PairSource> sources;
    bool onePass = false;
    // How folder arguments are walked.
    bool recursive = false;
    bool hidden = false;
    bool followLinks = false;
    std::vector<std::string> globs;
    // chapters
    std::optional<std::string> rule;
    std::optional<std::string> headingPattern;
    std::optional<std::string> outFolder;
    bool strict = false;
    bool check = false;
    // convert
    std::optional<std::pair<Encoding, bool>> target;  // and whether with a byte-order mark
    LineEnds lineEnds = LineEnds::Keep;
    bool inPlace = false;
    bool hex = false;
    std::optional<std::string> pass;
    bool caption = false;
    std::optional<std::string> output;
    std::optional<Encoding> encoding;  // empty: each input by its bytes
    int jobs = 0;
    bool dryRun = false;
    std::optional<std::string> report;     // a file, or "-" for standard output
    std::optional<std::string> filesFrom;  // a file, or "-" for standard input
    bool nulSeparated = false;             // -0: the list's paths end with NUL bytes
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
        } else if (arg == "--pairs" || arg == "--dict") {
            if (const std::optional<std::string> file = value(arg.c_str())) {
                args.sources.push_back(
                    {arg == "--pairs" ? PairSource::Kind::PairsFile : PairSource::Kind::Dictionary,
                     *file,
                     {}});
            }
        } else if (arg == "--pair" || arg == "--regex") {
            if (i + 2 >= argc) {
                args.problem = arg + " needs two values: FIND REPLACEMENT";
            } else {
                args.sources.push_back(
                    {arg == "--pair" ? PairSource::Kind::Literal : PairSource::Kind::Pattern,
                     argv[i + 1], argv[i + 2]});
                i += 2;
            }
        } else if (arg == "--one-pass") {
            args.onePass = true;
        } else if (arg == "--to") {
            if (const std::optional<std::string> name = value("--to")) {
                args.target = conversionTarget(*name);
                if (!args.target) {
                    args.problem = "--to needs utf-8, utf-8-bom, gbk or gb18030";
                }
            }
        } else if (arg == "--from") {
            const std::optional<std::string> name = value("--from");
            if (name && *name != "auto") {
                args.encoding = encodingFromName(*name);
                if (!args.encoding) {
                    args.problem = "--from needs auto, gbk, gb18030 or utf-8";
                }
            }
        } else if (arg == "--eol") {
            if (const std::optional<std::string> name = value("--eol")) {
                if (*name == "keep") {
                    args.lineEnds = LineEnds::Keep;
                } else if (*name == "crlf") {
                    args.lineEnds = LineEnds::CrLf;
                } else if (*name == "lf") {
                    args.lineEnds = LineEnds::Lf;
                } else {
                    args.problem = "--eol needs keep, crlf or lf";
                }
            }
        } else if (arg == "--rule") {
            args.rule = value("--rule");
        } else if (arg == "--pattern") {
            args.headingPattern = value("--pattern");
        } else if (arg == "--out") {
            args.outFolder = value("--out");
        } else if (arg == "--strict") {
            args.strict = true;
        } else if (arg == "--check") {
            args.check = true;
        } else if (arg == "--in-place") {
            args.inPlace = true;
        } else if (arg == "-r" || arg == "--recursive") {
            args.recursive = true;
        } else if (arg == "--hidden") {
            args.hidden = true;
        } else if (arg == "-L" || arg == "--follow") {
            args.followLinks = true;
        } else if (arg == "-g" || arg == "--glob") {
            if (const std::optional<std::string> glob = value("--glob")) {
                args.globs.push_back(*glob);
            }
        } else if (arg == "-e" || arg == "--encoding") {
            const std::optional<std::string> name = value("--encoding");
            if (name && *name != "auto") {
                args.encoding = encodingFromName(*name);
                if (!args.encoding) {
                    args.problem = "--encoding needs auto, gbk, gb18030 or utf-8";
                }
            }
        } else if (arg == "--dry-run" || arg == "-n") {
            args.dryRun = true;
        } else if (arg == "--report") {
            args.report = value("--report");
        } else if (arg == "--files-from") {
            args.filesFrom = value("--files-from");
        } else if (arg == "-0" || arg == "--null") {
            args.nulSeparated = true;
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

// The encoding of the terminal the arguments come from; empty under the C locale and
// other codesets of no encoding of ours.
std::optional<Encoding> terminalEncoding() {
    const std::string codeset = nl_langinfo(CODESET);
    if (codeset == "GB2312" || codeset == "CP936" || codeset == "EUC-CN") {
        return Encoding::Gbk;
    }
    return encodingFromName(codeset);
}

// A text argument: its bytes, and the encoding they are in (empty: exact bytes, used as
// they are in every input). Hexadecimal with -x.
struct TextArgument {
    std::string bytes;
    std::optional<Encoding> encoding;
};

std::optional<TextArgument> textArgument(const Arguments& args, const std::string& raw,
                                         std::string& problem) {
    if (args.hex) {
        std::optional<std::string> bytes = fromHex(raw);
        if (!bytes) {
            problem = "not hexadecimal: " + raw;
            return std::nullopt;
        }
        return TextArgument{*bytes, std::nullopt};
    }
    std::optional<Encoding> encoding = terminalEncoding();
    if (!encoding && isValidUtf8(raw)) {
        encoding = Encoding::Utf8;
    }
    return TextArgument{raw, encoding};
}

// The argument in the bytes of `to`; empty (and a message) when `to` cannot hold it.
std::optional<Text> argumentIn(const TextArgument& argument, Encoding to, std::string& problem) {
    if (!argument.encoding) {
        return Text(argument.bytes);
    }
    const EncodeResult converted = convertText(argument.bytes, *argument.encoding, to);
    if (!converted.ok) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(converted.badCharacter));
        problem = std::string(code) + " 在 " + std::string(encodingLabel(to)) + " 编码中没有";
        return std::nullopt;
    }
    return Text(converted.bytes);
}

// Standard input as the text tools take it: its encoding, its byte-order mark (kept in
// front of the output) and the text after the mark.
struct TakenInput {
    Encoding encoding = Encoding::Gbk;
    std::string mark;
    Text body;
};

std::optional<TakenInput> takeStandardInput(const Arguments& args) {
    ReadResult read = readStandardInput();
    const Detection taken = takeEncoding(read.text, read.head, args.encoding);
    if (taken.refused) {
        fail("standard input", taken.problem);
        return std::nullopt;
    }
    TakenInput input;
    input.encoding = taken.encoding;
    input.mark = std::string(read.text.view().substr(0, taken.bomLength));
    input.body = taken.bomLength == 0 ? std::move(read.text)
                                      : Text(read.text.view().substr(taken.bomLength));
    return input;
}

bool writeTaken(const TakenInput& input, std::string_view result) {
    return writeStandardOutput(input.mark) && writeStandardOutput(result);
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
    const std::optional<TakenInput> input = takeStandardInput(args);
    if (!input) {
        return kFileFailed;
    }
    const std::optional<Text> findBytes = argumentIn(*find, input->encoding, problem);
    if (!findBytes) {
        // A find the input cannot hold cannot occur in it.
        return writeTaken(*input, input->body) ? kOk : kFileFailed;
    }
    const std::optional<Text> replacementBytes = argumentIn(*replacement, input->encoding, problem);
    if (!replacementBytes) {
        fail("REPLACEMENT", problem + "，没有写出结果");
        return kFileFailed;
    }
    const StepResult result =
        progressiveReplace(input->body, *findBytes, *replacementBytes,
                           {.encoding = input->encoding,
                            .noHalves = !hasHalfCharacters(input->encoding, input->body) &&
                                        !hasHalfCharacters(input->encoding, *replacementBytes)});
    if (result.status == ReplaceStatus::TooLarge) {
        std::fprintf(stderr, "vorlane-cli: the result would pass %zu MB; nothing written\n",
                     progressiveGrowthBound(input->body.size()) >> 20);
        return kTooLarge;
    }
    return writeTaken(*input, result.text) ? kOk : kFileFailed;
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
        // A pass phrase is a key, not text of the input: the window's are GBK.
        const std::optional<TextArgument> pass = textArgument(args, *args.pass, problem);
        if (!pass) {
            return std::nullopt;
        }
        const std::optional<Text> bytes = argumentIn(*pass, Encoding::Gbk, problem);
        if (!bytes) {
            problem = "--pass: " + problem;
            return std::nullopt;
        }
        return std::string(bytes->view());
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
    const Text input = readStandardInput().text;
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
    const std::optional<TakenInput> input = takeStandardInput(args);
    if (!input) {
        return kFileFailed;
    }
    return writeTaken(*input, extractNonChineseJoined(input->body, input->encoding)) ? kOk
                                                                                     : kFileFailed;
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
    const std::optional<TakenInput> input = takeStandardInput(args);
    if (!input) {
        return kFileFailed;
    }
    // A delimiter the input cannot hold does not occur in it: the whole input.
    const std::optional<Text> bytes = argumentIn(*delimiter, input->encoding, problem);
    const Text front = bytes ? frontOfDelimiter(input->body, *bytes, input->encoding) : input->body;
    return writeTaken(*input, front) ? kOk : kFileFailed;
}

// The paths of --files-from: one a line (empty lines skipped), or each ended by a NUL
// with -0. Read as they are, whatever the list is: a file, a pipe, standard input.
std::optional<std::vector<std::string>> readPathList(const std::string& from, bool nul) {
    std::FILE* list = from == "-" ? stdin : std::fopen(from.c_str(), "rb");
    if (list == nullptr) {
        fail(from, cannotRead(errno));
        return std::nullopt;
    }
    std::vector<std::string> paths;
    std::string path;
    const int separator = nul ? '\0' : '\n';
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, list)) > 0) {
        for (std::size_t k = 0; k < got; ++k) {
            if (buffer[k] == separator) {
                if (!path.empty()) {
                    paths.push_back(std::move(path));
                }
                path.clear();
            } else {
                path += buffer[k];
            }
        }
    }
    const bool failed = std::ferror(list) != 0;
    const int error = errno;
    if (list != stdin) {
        std::fclose(list);
    }
    if (failed) {
        fail(from, cannotRead(error));
        return std::nullopt;
    }
    if (!path.empty()) {
        paths.push_back(std::move(path));
    }
    return paths;
}

// The inputs of a batch command: the paths listed by --files-from, then the command
// line's (folders already walked). Empty (a message given) when the list cannot be read.
std::optional<std::vector<std::string>> batchInputs(const Arguments& args) {
    std::vector<std::string> inputs;
    if (args.filesFrom) {
        std::optional<std::vector<std::string>> listed =
            readPathList(*args.filesFrom, args.nulSeparated);
        if (!listed) {
            return std::nullopt;
        }
        inputs = std::move(*listed);
    }
    inputs.insert(inputs.end(), args.positional.begin(), args.positional.end());
    return inputs;
}

// The --report destination: standard output for "-", else the file, made anew; null (a
// message given) when it cannot be opened.
std::FILE* openReport(const std::string& where) {
    std::FILE* report = where == "-" ? stdout : std::fopen(where.c_str(), "wb");
    if (report == nullptr) {
        fail(where, cannotWrite(errno));
    }
    return report;
}

// Runs a batch over `inputs` on --jobs threads, each file's problems on standard error as
// it ends and its line in the --report, in list order. The exit status: 0, 1 when some
// file failed, 3 when a result grew past the size bound, 2 when the report cannot be
// opened.
int runReported(const Arguments& args, const std::vector<std::string>& inputs,
                const std::function<std::string(const std::string&)>& outputOf,
                const std::function<FileReplaceResult(std::size_t, const std::string&)>& runOne) {
    std::FILE* report = nullptr;
    if (args.report && (report = openReport(*args.report)) == nullptr) {
        return kUsage;
    }
    const int jobs = args.jobs > 0
                         ? args.jobs
                         // Twice the cores: each output waits for its sync to the disk,
                         // and other files can be worked on meanwhile.
                         : static_cast<int>(std::min(
                               16u, 2 * std::max(1u, std::thread::hardware_concurrency())));
    ProgressLine progress(inputs.size());
    int status = kOk;
    bool reportFailed = false;
    runBatch(
        inputs, outputOf, jobs, runOne,
        [&](std::size_t done, std::uint64_t bytes) { progress.update(done, bytes); },
        [&](std::size_t index, const FileReplaceResult& result) {
            const std::string& input = inputs[index];
            const std::vector<FileProblem> problems = fileProblems(input, result, args.dryRun);
            for (const FileProblem& problem : problems) {
                fail(problem.path, problem.reason);
            }
            for (const std::string& notice : fileNotices(result)) {
                fail(input, notice);  // said, but the file went through
            }
            if (result.outcome == FileReplaceResult::Outcome::TooLarge) {
                status = kTooLarge;
            } else if (!problems.empty()) {
                status = std::max(status, kFileFailed);
            }
            if (report != nullptr && !reportFailed) {
                const std::string line = reportLine(input, outputOf(input), result);
                reportFailed = std::fwrite(line.data(), 1, line.size(), report) != line.size() ||
                               std::fflush(report) != 0;
            }
        });
    if (report != nullptr && report != stdout && std::fclose(report) != 0) {
        reportFailed = true;
    }
    if (reportFailed) {
        fail(*args.report, "无法写入报告");
        status = std::max(status, kFileFailed);
    }
    return status;
}

// The pairs of every source, in order, in one encoding: the sources' own when they share
// one, else GB18030, which holds every character of the others. Empty (a message given)
// when a source cannot be read.
struct GatheredPairs {
    std::vector<Pair> pairs;
    std::optional<Encoding> written;
};

std::optional<GatheredPairs> gatherPairs(const Arguments& args) {
    struct Part {
        std::vector<Pair> pairs;
        std::optional<Encoding> encoding;
    };
    std::vector<Part> parts;
    for (const PairSource& source : args.sources) {
        if (source.kind == PairSource::Kind::Literal || source.kind == PairSource::Kind::Pattern) {
            std::string problem;
            const std::optional<TextArgument> find = textArgument(args, source.first, problem);
            const std::optional<TextArgument> replacement =
                find ? textArgument(args, source.second, problem) : std::nullopt;
            if (!replacement) {
                usage(problem);
                return std::nullopt;
            }
            const bool pattern = source.kind == PairSource::Kind::Pattern;
            if (find->bytes.empty() || (!pattern && replacement->bytes.empty())) {
                usage("--pair needs a find and a replacement that are not empty");
                return std::nullopt;
            }
            parts.push_back(
                {{{Text(find->bytes), Text(replacement->bytes), pattern}}, find->encoding});
            continue;
        }
        const ReadResult file = readFileText(source.first);
        if (!file.ok) {
            fail(source.first, cannotRead(file.error));
            return std::nullopt;
        }
        const PairsFileResult parsed = source.kind == PairSource::Kind::PairsFile
                                           ? parsePairsFile(file.text, file.head)
                                           : parseDictionary(file.text);
        if (!parsed.ok) {
            std::fprintf(stderr, "vorlane-cli: %s:%d: %s\n", source.first.c_str(), parsed.errorLine,
                         parsed.error.c_str());
            return std::nullopt;
        }
        parts.push_back({parsed.pairs, parsed.encoding});
    }
    GatheredPairs gathered;
    const bool same = std::all_of(parts.begin(), parts.end(), [&](const Part& part) {
        return part.encoding == parts[0].encoding;
    });
    gathered.written = parts.empty() ? std::nullopt : parts[0].encoding;
    if (!same) {
        gathered.written = Encoding::Gb18030;
    }
    for (Part& part : parts) {
        if (same || part.encoding == Encoding::Gb18030 || part.encoding == Encoding::Gbk) {
            std::move(part.pairs.begin(), part.pairs.end(), std::back_inserter(gathered.pairs));
            continue;
        }
        if (!part.encoding) {
            usage("text given as exact bytes cannot be mixed with pairs of an encoding");
            return std::nullopt;
        }
        for (Pair& pair : part.pairs) {
            // Every character has a GB18030 form.
            pair.find = Text(convertText(pair.find, *part.encoding, Encoding::Gb18030).bytes);
            pair.replacement =
                Text(convertText(pair.replacement, *part.encoding, Encoding::Gb18030).bytes);
            gathered.pairs.push_back(std::move(pair));
        }
    }
    return gathered;
}

int commandReplace(const Arguments& args) {
    if (args.sources.empty()) {
        return usage("replace needs --pairs FILE, --dict FILE, --pair or --regex");
    }
    if (args.positional.empty() && !args.filesFrom) {
        return usage("replace needs at least one INPUT or --files-from");
    }
    std::optional<GatheredPairs> gathered = gatherPairs(args);
    if (!gathered) {
        return kUsage;
    }
    const PairTable table(std::move(gathered->pairs), gathered->written,
                          args.onePass ? MatchMode::OnePass : MatchMode::InTurn);
    if (table.problem()) {
        std::fprintf(stderr, "vorlane-cli: %s\n", table.problem()->message.c_str());
        return kUsage;
    }
    const std::optional<std::vector<std::string>> inputs = batchInputs(args);
    if (!inputs) {
        return kUsage;
    }
    return runReported(args, *inputs, outputBeside, [&](std::size_t i, const std::string& output) {
        return replaceFile((*inputs)[i], [&output] { return output; }, table, {}, {}, nullptr,
                           args.encoding, args.dryRun);
    });
}

int commandConvert(const Arguments& args) {
    if (!args.target) {
        return usage("convert needs --to utf-8|utf-8-bom|gbk|gb18030");
    }
    if (args.positional.empty() && !args.filesFrom) {
        return usage("convert needs at least one INPUT or --files-from");
    }
    const std::optional<std::vector<std::string>> inputs = batchInputs(args);
    if (!inputs) {
        return kUsage;
    }
    ConvertOptions options;
    options.to = args.target->first;
    options.byteOrderMark = args.target->second;
    options.from = args.encoding;
    options.lineEnds = args.lineEnds;
    options.dryRun = args.dryRun;
    const std::string target =
        std::string(encodingName(options.to)) + (options.byteOrderMark ? "-bom" : "");
    auto outputOf = [&args](const std::string& input) {
        return args.inPlace ? input : outputBeside(input);
    };
    return runReported(args, *inputs, outputOf, [&](std::size_t i, const std::string& output) {
        FileReplaceResult result = convertFile((*inputs)[i], output, options);
        result.target = target;
        return result;
    });
}

// Joins the chapter files of `folder` in name order, as a merge does.
std::optional<std::string> mergedFolder(const std::string& folder) {
    std::string merged;
    bool first = true;
    for (const std::string& name : folderNames(folderWithSeparator(folder), "*.txt")) {
        const ReadResult read = readFileText(folderWithSeparator(folder) + name);
        if (!read.ok) {
            fail(folderWithSeparator(folder) + name, cannotRead(read.error));
            return std::nullopt;
        }
        appendMerged(merged, read.text.view(), first);
        first = false;
    }
    return merged;
}

int commandChapters(const Arguments& args) {
    if (args.positional.size() != 1) {
        return usage("chapters needs one NOVEL");
    }
    if (args.rule && args.headingPattern) {
        return usage("chapters takes --rule or --pattern, not both");
    }
    HeadingRule rule = HeadingRule::Chinese;
    std::shared_ptr<const Pattern> pattern;
    if (args.rule) {
        const std::optional<HeadingRule> named = headingRuleFromName(*args.rule);
        if (!named) {
            return usage("--rule needs chinese, numbered, named or english");
        }
        rule = *named;
    }
    if (args.headingPattern) {
        std::string problem;
        const std::optional<TextArgument> text = textArgument(args, *args.headingPattern, problem);
        const EncodeResult utf8 = text && text->encoding
                                      ? convertText(text->bytes, *text->encoding, Encoding::Utf8)
                                      : EncodeResult{text ? text->bytes : std::string()};
        auto compiled = Pattern::compile(utf8.bytes, "");
        if (auto* bad = std::get_if<Pattern::Problem>(&compiled)) {
            return usage("--pattern 有误（第 " + std::to_string(bad->character + 1) +
                         " 个字符）：" + bad->message);
        }
        pattern = std::get<std::shared_ptr<const Pattern>>(compiled);
        rule = HeadingRule::Custom;
    }
    const std::string& novel = args.positional[0];
    PieceReader reader(novel);
    const ReadResult read = reader.readWhole();
    if (!read.ok) {
        fail(novel, cannotRead(read.error));
        return kFileFailed;
    }
    if (reader.size() > read.text.size()) {
        fail(novel, "含有 NUL 字节，不是文本，没有分割");
        return kFileFailed;
    }
    const Detection taken = takeEncoding(read.text, read.head, args.encoding);
    if (taken.refused) {
        fail(novel, taken.problem);
        return kFileFailed;
    }
    const ChapterPlan plan =
        findChapters(read.text, taken.encoding, taken.bomLength, rule, pattern.get());
    const std::string folder = args.outFolder ? *args.outFolder : chapterFolder(novel);
    const bool preface = !plan.chapters.empty() && plan.chapters.front().preface;

    std::FILE* report = nullptr;
    if (args.report && (report = openReport(*args.report)) == nullptr) {
        return kUsage;
    }
    std::string contents;
    for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
        const Chapter& chapter = plan.chapters[k];
        const std::size_t index = preface ? k : k + 1;
        const std::string title =
            chapter.preface ? "（第一个标题前的文字）"
                            : convertText(chapter.title, plan.encoding, Encoding::Utf8).bytes;
        char row[96];
        std::snprintf(row, sizeof row, "%04zu  行 %-7zu %7zu 字  ", index, chapter.line,
                      chapter.characters);
        contents += row + title + "\n";
        for (const std::string& warning : chapter.warnings) {
            contents += "      ！" + warning + "\n";
        }
        if (report != nullptr) {
            std::string line =
                "{\"index\": " + std::to_string(index) +
                ", \"title\": " + jsonString(chapter.preface ? "" : title) +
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
            std::fwrite(line.data(), 1, line.size(), report);
        }
    }
    if (report != nullptr && report != stdout) {
        std::fclose(report);
    }
    // The table of contents: on standard output for a dry run (unless the report is
    // there), on standard error otherwise.
    std::FILE* shown = args.dryRun && report != stdout ? stdout : stderr;
    if (args.dryRun || plan.warned()) {
        std::fputs(contents.c_str(), shown);
    }
    int status = args.strict && plan.warned() ? kFileFailed : kOk;
    if (args.dryRun) {
        return status;
    }
    const std::string problem = writeChapters(read.text, plan, folder);
    if (!problem.empty()) {
        fail(novel, problem);
        return kFileFailed;
    }
    std::fprintf(stderr, "vorlane-cli: %zu 章写到了 %s\n", plan.chapters.size(), folder.c_str());
    if (args.check) {
        const std::optional<std::string> merged = mergedFolder(folder);
        if (!merged || *merged != read.text.view()) {
            fail(folder, "按文件名顺序合并后与原文不同");
            return kFileFailed;
        }
        std::fprintf(stderr, "vorlane-cli: 核对：按文件名顺序合并后与原文逐字节相同\n");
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
    std::string joined;
    std::size_t droppedMarks = 0;
    for (const std::string& input : args.positional) {
        const ReadResult read = readFileText(input);
        if (!read.ok) {
            fail(input, cannotRead(read.error));
            status = kFileFailed;
            continue;
        }
        // A UTF-8 byte-order mark only at the very start: one in the middle is no text.
        joined.clear();
        droppedMarks += appendMerged(joined, read.text.view(), done == 0) ? 1 : 0;
        output.append(joined);
        bytes += read.text.size();
        progress.update(++done, bytes);
    }
    if (status != kOk) {
        // A part missing: no merged file (an earlier one stays as it is).
        fail(*args.output, "有文件读不了，没有写出合并结果");
        return status;
    }
    const WriteResult written = output.commit();
    if (!written.ok) {
        fail(*args.output, cannotWrite(written.error));
        return kFileFailed;
    }
    if (droppedMarks > 0) {
        fail(*args.output, droppedMarksNote(droppedMarks));  // said; the merge is whole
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
    UnreadInputs unread(args.positional);
    for (const std::string& input : args.positional) {
        const std::string output = outputBeside(input);
        unread.read(input);
        if (unread.wouldReplace(output)) {
            fail(input, UnreadInputs::reason(output));
            status = std::max(status, kFileFailed);
            progress.update(++done, bytes);
            continue;
        }
        const ReadResult read = readFileText(input);
        // An unreadable input gets no output: an earlier one stays as it is.
        if (!read.ok) {
            fail(input, cannotRead(read.error) + "，没有写出结果");
            status = std::max(status, kFileFailed);
            progress.update(++done, bytes);
            continue;
        }
        UnscrambleResult plain;
        if (!encrypt) {
            plain = unscrambleChecked(read.text, filePass);
        }
        if (plain.notScrambled) {
            fail(input, std::string(kNotScrambledMessage));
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
                fail(input, std::string(kPassMismatchMessage));
                status = std::max(status, kUsage);
            }
            result = std::move(plain.text);
        }
        const WriteResult written = writeFileBytes(output, result);
        if (!written.ok) {
            fail(output, cannotWrite(written.error));
            status = std::max(status, kFileFailed);
        }
        bytes += read.text.size();
        progress.update(++done, bytes);
    }
    return status;
}

WalkOptions walkOptions(const Arguments& args) {
    WalkOptions options;
    options.recursive = args.recursive;
    options.hidden = args.hidden;
    options.followLinks = args.followLinks;
    if (!args.globs.empty()) {
        options.masks = GlobSet(args.globs);
    }
    return options;
}

// The files a folder walk takes; an unreadable folder is named and makes `failed` true,
// a loop through links is named and walked once.
void walkInto(const std::string& folder, const WalkOptions& options,
              std::vector<std::string>& paths, bool& failed) {
    walkFolder(
        folder, options, [&paths](std::string&& path) { paths.push_back(std::move(path)); },
        [&failed](const WalkProblem& problem) {
            if (problem.loop) {
                fail(problem.path, "链接回到了已经进入的文件夹，不再进入");
            } else {
                fail(problem.path, cannotRead(problem.error));
                failed = true;
            }
        });
}

// Folder arguments of the commands that take files become the files their walk takes.
bool expandFolders(Arguments& args) {
    const WalkOptions options = walkOptions(args);
    bool failed = false;
    std::vector<std::string> paths;
    for (std::string& input : args.positional) {
        struct stat info {};
        if (::stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            const std::size_t before = paths.size();
            walkInto(input, options, paths, failed);
            if (paths.size() == before) {
                fail(input, "文件夹里没有要处理的文件");
            }
        } else {
            paths.push_back(std::move(input));
        }
    }
    args.positional = std::move(paths);
    return !failed;
}

int commandScan(const Arguments& args) {
    if (args.positional.size() != 1) {
        return usage("scan needs DIR");
    }
    std::vector<std::string> paths;
    bool failed = false;
    if (args.recursive || args.hidden || args.followLinks || !args.globs.empty()) {
        walkInto(args.positional[0], walkOptions(args), paths, failed);
    } else {
        paths = txtPathsInFolder(args.positional[0]);  // what the window's scan lists
    }
    std::string lines;
    for (const std::string& path : paths) {
        lines += path;
        lines += '\n';
    }
    return !writeStandardOutput(lines) ? kFileFailed : failed ? kFileFailed : kOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");  // the terminal's encoding, for text arguments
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
    Arguments args = parseArguments(argc, argv);
    if (!args.problem.empty()) {
        return usage(args.problem);
    }
    bool walked = true;
    if (command == "replace" || command == "convert" || command == "merge" ||
        command == "encrypt" || command == "decrypt") {
        const bool given = !args.positional.empty();
        walked = expandFolders(args);
        if (given && args.positional.empty() && !args.filesFrom) {
            return kFileFailed;  // folders with nothing to do, each named
        }
    }
    const std::pair<const char*, std::function<int()>> commands[] = {
        {"progressive", [&] { return commandProgressive(args); }},
        {"scramble", [&] { return commandScramble(args, true); }},
        {"unscramble", [&] { return commandScramble(args, false); }},
        {"extract", [&] { return commandExtract(args); }},
        {"front", [&] { return commandFront(args); }},
        {"replace", [&] { return commandReplace(args); }},
        {"convert", [&] { return commandConvert(args); }},
        {"chapters", [&] { return commandChapters(args); }},
        {"merge", [&] { return commandMerge(args); }},
        {"encrypt", [&] { return commandCrypt(args, true); }},
        {"decrypt", [&] { return commandCrypt(args, false); }},
        {"scan", [&] { return commandScan(args); }},
    };
    for (const auto& [name, run] : commands) {
        if (command == name) {
            // A file too big for the memory there ends the command with a message, not an
            // abort; the batch replace already lets such a file fail alone.
            try {
                const int status = run();
                return walked || status == kUsage ? status : std::max(status, kFileFailed);
            } catch (const std::bad_alloc&) {
                std::fputs("vorlane-cli: 内存不足，无法处理\n", stderr);
                return kFileFailed;
            }
        }
    }
    return usage("unknown command " + command);
}
