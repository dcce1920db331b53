// Progressive replace against plain replace-all tools, measured in the same run.
//
//   bench_progressive_replace [--mib N] [--keep DIR]
//
// A seeded generator writes a GBK text (default 10 MiB): a few thousand distinct
// characters with a skewed frequency, full-width punctuation, CR LF line breaks, a little
// ASCII. On that file and one pair (its most frequent character replaced by another, no
// cascade possible) it times our replacement, `sed 's/X/Y/g'` (LC_ALL=C),
// `perl -pe 's/X/Y/g'` and python3's bytes.replace, whole process (read, replace, write)
// and in process, checks that all outputs are equal and prints the ratios. Then the
// literal rule against ours on the first 64 KiB, and a cascade-heavy pair ("ba" -> "ab")
// at n and 2n. Peers that are missing are skipped with a line saying so. Always exits 0.
//
// Internal mode, used for our whole-process time:
//   bench_progressive_replace --replace IN OUT FIND_HEX REPLACEMENT_HEX

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/text/ProgressiveReference.h"
#include "text/AtomicWrite.h"
#include "text/FileRead.h"
#include "text/ProgressiveReplace.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds as a double, taken on the monotonic steady clock so that wall-clock changes do
// not disturb timings.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// splitmix64, seeded: the same text on every machine and every run.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Each step advances the state by a fixed constant and mixes the result with shifts and
        // multiplies, so equal seeds give equal sequences on any machine.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above 0, and the result lies from 0 to n-1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // The top 53 bits, scaled by 2^-53, give a double in [0, 1) with every value exactly
    // representable.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  private:
    std::uint64_t state_;
};

const std::string kFrequent = "\xB5\xC4";     // 的
const std::string kReplacement = "\xB5\xD8";  // 地

// Novel-like GBK text. `abShare` of the characters are the ASCII letters a or b (for the
// cascade case); 0 gives plain prose.
std::string makeText(std::size_t size, std::uint64_t seed, double abShare) {
    Random random(seed);
    // A few thousand distinct characters: most from the common GB2312 block, some from
    // the GBK extension (trail bytes below 0x80 included), 的 the most frequent.
    std::vector<std::string> characters;
    // Pairs every lead from 0xB0 to 0xD7 with every trail from 0xA1 to 0xFE, less the last five
    // trails of lead 0xD7. That is 40 leads times 94 trails minus 5, or 3755 characters.
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            if (!(lead == 0xD7 && trail > 0xF9)) {
                characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
            }
        }
    }
    // Adds 400 random two-byte codes with leads 0x81 to 0xA0 and trails 0x40 to 0xFE, with 0x7F
    // moved to 0x80. Duplicates can occur and are kept.
    for (int i = 0; i < 400; ++i) {
        const unsigned lead = 0x81 + static_cast<unsigned>(random.below(0xA0 - 0x81 + 1));
        unsigned trail = 0x40 + static_cast<unsigned>(random.below(0xFE - 0x40 + 1));
        if (trail == 0x7F) {
            trail = 0x80;
        }
        characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
    // Shuffles with Fisher-Yates and keeps the first 3200. kFrequent is then moved to rank 0, so
    // the list ends with 3200 entries if it survived the cut and 3201 if it did not.
    for (std::size_t i = characters.size() - 1; i > 0; --i) {
        std::swap(characters[i], characters[random.below(i + 1)]);
    }
    characters.resize(3200);
    const auto frequent = std::find(characters.begin(), characters.end(), kFrequent);
    if (frequent != characters.end()) {
        characters.erase(frequent);
    }
    characters.insert(characters.begin(), kFrequent);
    // Zipf-Mandelbrot frequencies: rank k weighs 1 / (k + 2.7); 的 lands near 4 %.
    std::vector<double> cumulative;
    double total = 0;
    // cumulative holds running sums of 1/(k+2.7), and total is the last of them. A uniform draw in
    // [0, total) then finds its rank by binary search, with low ranks likeliest.
    for (std::size_t k = 0; k < characters.size(); ++k) {
        total += 1.0 / (static_cast<double>(k) + 2.7);
        cumulative.push_back(total);
    }
    const char* const punctuation[] = {"\xA3\xAC", "\xA3\xAC", "\xA3\xAC", "\xA1\xA3", "\xA1\xA3",
                                       "\xA3\xA1", "\xA3\xBF", "\xA1\xA2", "\xA3\xBB", "\xA3\xBA"};
    const char* const quotes[] = {"\xA1\xB0", "\xA1\xB1"};
    const char* const ascii[] = {"2024", "CPU", "OK", "A", "100", "x"};
    std::string text;
    text.reserve(size + 64);
    std::size_t sinceBreak = 0;
    bool quoted = false;
    // Each round appends one item chosen by a roll in [0,1). Below abShare it is an a or b. The
    // next 8 % gives punctuation, 1 % alternating open and close quotes, 0.5 % an ASCII word, and
    // the rest a weighted character. With abShare 0.33 the band edges are 0.33, 0.41, 0.42 and
    // 0.425. The text may end a few bytes past size.
    while (text.size() < size) {
        const double roll = random.unit();
        if (roll < abShare) {
            text += (random.below(2) == 0) ? 'a' : 'b';
        } else if (roll < abShare + 0.08) {
            text += punctuation[random.below(std::size(punctuation))];
        } else if (roll < abShare + 0.09) {
            text += quotes[quoted ? 1 : 0];
            quoted = !quoted;
        } else if (roll < abShare + 0.095) {
            text += ascii[random.below(std::size(ascii))];
        } else {
            const double pick = random.unit() * total;
            const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), pick);
            text += characters[static_cast<std::size_t>(at - cumulative.begin())];
        }
        // After more than 60 items, each further item has a 1 in 40 chance of closing the line
        // with a two-byte mark and CR LF. That resets the count.
        if (++sinceBreak > 60 && random.below(40) == 0) {
            text += "\xA1\xA3\r\n";
            sinceBreak = 0;
        }
    }
    return text;
}

// Lowercase hex, two digits per byte, used to pass raw bytes on a command line to the internal
// modes and to python3.
std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// Reads pairs of hex digits. An odd trailing digit is ignored, and a pair with no leading hex
// digit makes std::stoi throw.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// Searches PATH in order, falling back to /usr/bin:/bin when it is unset, with an empty entry
// meaning the current folder. Returns the first executable found. spawn needs such a full path
// because posix_spawn does not search PATH.
std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string slurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKib = 0;
    std::string output;  // what the program wrote on its standard output
};

// Runs a program with LC_ALL=C, standard input and output redirected to files.
Run spawn(const std::vector<std::string>& argv, const std::string& input,
          const std::string& output) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // Copies the environment with LC_ALL=C at its front and any inherited LC_ALL dropped, so sed
    // and perl treat the text as plain bytes.
    std::vector<std::string> envStrings{"LC_ALL=C"};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) {
            envStrings.emplace_back(*e);
        }
    }
    std::vector<char*> env;
    env.reserve(envStrings.size() + 1);
    for (std::string& entry : envStrings) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty input puts /dev/null on standard input. Standard output is truncated into the
    // output file on each run, so no earlier result is left behind.
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Run run;
    pid_t pid = 0;
    const auto start = Clock::now();
    // Timing starts just before the spawn, so it covers process start and exit as well as the work
    // itself.
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return run;
    }
    int status = 0;
    struct rusage usage {};
    // wait4 is retried on EINTR. Its rusage gives the child's peak resident set, which Linux
    // reports in kilobytes.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = secondsSince(start);
    run.peakKib = usage.ru_maxrss;
    // Only a normal exit with status 0 counts as ok. When the spawn itself fails, the default Run
    // comes back with ok false and zero time.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.output = slurpFile(output);
    return run;
}

// Runs a program through this benchmark's own --measure launcher. A child made straight
// from this process would report this process's resident memory as its own peak (the
// kernel carries it over the exec); the small launcher's children start clean.
Run measure(const std::string& self, const std::vector<std::string>& argv, const std::string& input,
            const std::string& output, const std::string& report) {
    // The launcher gets "-" for no input, then the output path and the program's argv. Its own
    // standard output goes to report, which then holds the three numbers it prints.
    std::vector<std::string> launcher{self, "--measure", input.empty() ? "-" : input, output};
    launcher.insert(launcher.end(), argv.begin(), argv.end());
    Run run = spawn(launcher, "", report);
    if (!run.ok) {
        return run;
    }
    int exitCode = -1;
    std::istringstream fields(run.output);
    // The launcher's figures replace spawn's, so the launcher's own start-up is left out of
    // seconds. output then becomes what the measured program wrote, not the report.
    fields >> run.seconds >> run.peakKib >> exitCode;
    run.ok = exitCode == 0;
    run.output = slurpFile(output);
    return run;
}

// The best of `repeats` runs (the machine is shared; the best is the least disturbed).
Run bestOf(int repeats, const std::function<Run()>& once) {
    // Any failed run ends the series at once and is returned as it is, so a single failure marks
    // the whole peer as failed.
    Run best;
    for (int i = 0; i < repeats; ++i) {
        Run run = once();
        if (!run.ok) {
            return run;
        }
        if (!best.ok || run.seconds < best.seconds) {
            best = std::move(run);
        }
    }
    return best;
}

double bestSeconds(int repeats, const std::function<void()>& once) {
    // Starts at 1e30 so the first measurement always wins. With repeats at 0, that value is what
    // comes back.
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        once();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

void spit(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What sed, perl and python do: every byte-wise occurrence, left to right.
std::string bytewiseReplaceAll(const std::string& text, const std::string& find,
                               const std::string& replacement) {
    std::string out;
    std::size_t copied = 0;
    // Each search restarts after the last match, so matches never overlap and replaced text is
    // never searched again. "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, copied)) {
        out.append(text, copied, at - copied);
        out += replacement;
        copied = at + find.size();
    }
    out.append(text, copied, std::string::npos);
    return out;
}

std::size_t countOccurrences(std::string_view text, std::string_view find) {
    std::size_t count = 0;
    // Counts non-overlapping matches, the same ones bytewiseReplaceAll would replace.
    for (std::size_t at = text.find(find); at != std::string_view::npos;
         at = text.find(find, at + find.size())) {
        ++count;
    }
    return count;
}

void printRatio(const char* what, double ours, double theirs, const char* goal) {
    // Prints ours divided by theirs, so a value below 1 means ours took less time or memory.
    std::printf("  %-44s %8.2f  (goal %s)\n", what, ours / theirs, goal);
}

// Launcher: runs argv[4..] with standard input and output redirected, waits, and prints
// its wall time, peak resident memory (KiB) and exit code.
int measureMode(char** argv) {
    // argv[2] is the input or "-", argv[3] the output and argv[4] the program path, run with
    // argv[4] onward as its argv. The child exits 126 when redirection fails and 127 when exec
    // fails. If fork fails, pid is negative, the wait is skipped and -1 is printed as the exit
    // code.
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(std::strcmp(argv[2], "-") == 0 ? "/dev/null" : argv[2], O_RDONLY);
        const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) {
            ::_exit(126);
        }
        ::execv(argv[4], argv + 4);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (pid > 0 && ::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Prints seconds, peak KiB and exit code, the order in which measure() reads them back.
    std::printf("%.6f %ld %d\n", secondsSince(start), usage.ru_maxrss,
                pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

// Our whole process as the batch replace job does it: read with readFileText, replace,
// write with writeFileBytes (temporary file, then rename). Prints the three stage times.
int replaceMode(char** argv) {
    // argv[2] is the input, argv[3] the output, and argv[4] and argv[5] the find and replacement
    // in hex. Exit codes 2, 3 and 4 tell read, replace and write failures apart, and measure()
    // treats any of them as a failed run.
    auto start = Clock::now();
    const vorlane::ReadResult read = vorlane::readFileText(argv[2]);
    const double reading = secondsSince(start);
    if (!read.ok) {
        return 2;
    }
    start = Clock::now();
    const vorlane::StepResult result =
        vorlane::progressiveReplace(read.text.view(), fromHex(argv[4]), fromHex(argv[5]));
    const double replacing = secondsSince(start);
    if (result.status != vorlane::ReplaceStatus::Done) {
        return 3;
    }
    start = Clock::now();
    const bool written = vorlane::writeFileBytes(argv[3], result.text.view()).ok;
    // The stage times are printed even when the write failed. main reads them back for the "ours"
    // peer.
    std::printf("%.6f %.6f %.6f\n", reading, replacing, secondsSince(start));
    return written ? 0 : 4;
}

// The same with the leanest I/O: one read into an uninitialised buffer, one write.
int leanReplaceMode(char** argv) {
    const int in = ::open(argv[2], O_RDONLY);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0) {
        return 2;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Allocates at least one byte even for an empty file. The buffer is not value-initialised, so
    // no time goes into clearing bytes that read() overwrites.
    const std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
    std::size_t got = 0;
    // Short reads are continued. A zero or negative return before size bytes have arrived ends
    // with exit 2.
    while (got < size) {
        const ssize_t part = ::read(in, bytes.get() + got, size - got);
        if (part <= 0) {
            return 2;
        }
        got += static_cast<std::size_t>(part);
    }
    ::close(in);
    const vorlane::StepResult result = vorlane::progressiveReplace(
        std::string_view(bytes.get(), size), fromHex(argv[4]), fromHex(argv[5]));
    if (result.status != vorlane::ReplaceStatus::Done) {
        return 3;
    }
    const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string_view rest = result.text.view();
    // Partial writes are continued until every byte is out, and any zero or negative return ends
    // with exit 4.
    while (!rest.empty()) {
        const ssize_t put = ::write(out, rest.data(), rest.size());
        if (put <= 0) {
            return 4;
        }
        rest.remove_prefix(static_cast<std::size_t>(put));
    }
    return ::close(out) == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    // Internal modes are picked by argv[1] and an exact argument count, before option parsing.
    // Anything else runs the benchmark.
    if (argc >= 5 && std::string_view(argv[1]) == "--measure") {
        return measureMode(argv);
    }
    if (argc == 6 && std::string_view(argv[1]) == "--replace") {
        return replaceMode(argv);
    }
    if (argc == 6 && std::string_view(argv[1]) == "--replace-lean") {
        return leanReplaceMode(argv);
    }
    std::size_t mib = 10;
    std::string keep;
    // Options come in name-value pairs. An unknown name, or a lone trailing argument, is ignored,
    // and a --mib value below 1, or one that is not a number, becomes 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) == "--mib") {
            mib = std::max<std::size_t>(1, std::strtoull(argv[i + 1], nullptr, 10));
        } else if (std::string_view(argv[i]) == "--keep") {
            keep = argv[i + 1];
        }
    }
    std::string folderPattern =
        (std::filesystem::temp_directory_path() / "vorlane-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. With --keep, the given folder is used instead and the
    // folder just made is removed at the end.
    const char* made = ::mkdtemp(folderPattern.data());
    if (made == nullptr) {
        std::printf("cannot make a scratch folder; nothing measured\n");
        return 0;
    }
    const std::string folder = keep.empty() ? std::string(made) : keep;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The benchmark re-runs itself for every whole-process measurement, through the path
    // /proc/self/exe resolves to.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string input = folder + "/novel.txt";

    // Generates mib << 20 bytes of plain prose (abShare 0) from a fixed seed, so every run
    // measures the same text.
    const std::string text = makeText(mib << 20, 20240611, 0.0);
    spit(input, text);
    // The peers replace bytes: they also meet the pair's bytes across the join of two
    // other characters, which we leave alone. Their output is held to a byte-wise
    // replace-all, ours to the same on character boundaries.
    const std::string bytewise = bytewiseReplaceAll(text, kFrequent, kReplacement);
    const std::string characterTrue =
        vorlane::reference::replaceAllPass(text, kFrequent, kReplacement, vorlane::Encoding::Gbk);
    // The across-characters figure is byte-wise matches minus character-true replacements. The
    // latter is taken as how much the count of the replacement's bytes rises from text to
    // characterTrue.
    std::printf(
        "text: %zu bytes of generated GBK prose; pair 的 -> 地 (GBK %s -> %s), "
        "%zu byte-wise occurrences, %zu of them across two characters\n",
        text.size(), toHex(kFrequent).c_str(), toHex(kReplacement).c_str(),
        countOccurrences(text, kFrequent),
        countOccurrences(text, kFrequent) - countOccurrences(characterTrue, kReplacement) +
            countOccurrences(text, kReplacement));
    std::printf("this pair can cascade: %s\n",
                vorlane::replacementCanCascade(kFrequent, kReplacement) ? "yes" : "no");

    // In process.
    vorlane::Text oursText;
    // Times the fast path five times and the general cascade-capable path three times on the same
    // input. Their outputs are compared to show the two paths agree.
    const double oursIn = bestSeconds(
        5, [&] { oursText = vorlane::progressiveReplace(text, kFrequent, kReplacement).text; });
    const std::string ours(oursText.view());
    vorlane::Text general;
    const double generalIn = bestSeconds(3, [&] {
        general = vorlane::detail::progressiveReplaceGeneral(text, kFrequent, kReplacement).text;
    });
    std::printf("\nin process (best of several):\n");
    std::printf("  %-44s %8.4f s\n", "progressiveReplace", oursIn);
    std::printf("  %-44s %8.4f s%s\n", "cascade-capable path on the same pair", generalIn,
                general.view() == ours ? "" : "  OUTPUT DIFFERS");

    // Whole process: read the file, replace, write the result.
    struct Peer {
        std::string name;
        std::vector<std::string> argv;
        bool usesStdio;  // reads standard input, writes standard output
    };
    const std::string out = folder + "/out-";
    std::vector<Peer> peers;
    // Our two modes and python3 write the output file themselves, so their standard output goes to
    // a printed-* file. For ours, that output is the stage times.
    peers.push_back(
        {"ours",
         {self, "--replace", input, out + "ours", toHex(kFrequent), toHex(kReplacement)},
         false});
    peers.push_back(
        {"ours-lean",
         {self, "--replace-lean", input, out + "ours-lean", toHex(kFrequent), toHex(kReplacement)},
         false});
    // The pair's raw GBK bytes go straight into the sed and perl expression, and under LC_ALL=C
    // each byte is matched as itself.
    const std::string substitution = "s/" + kFrequent + "/" + kReplacement + "/g";
    if (auto sed = findProgram("sed")) {
        peers.push_back({"sed", {*sed, substitution}, true});
    } else {
        std::printf("  sed: not installed, skipped\n");
    }
    if (auto perl = findProgram("perl")) {
        peers.push_back({"perl", {*perl, "-pe", substitution}, true});
    } else {
        std::printf("  perl: not installed, skipped\n");
    }
    const auto python = findProgram("python3");
    std::optional<double> pythonIn;
    if (python) {
        const std::string wholeScript =
            "import sys\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "open(sys.argv[2], 'wb').write(data.replace(bytes.fromhex(sys.argv[3]), "
            "bytes.fromhex(sys.argv[4])))\n";
        peers.push_back({"python3",
                         {*python, "-c", wholeScript, input, out + "python3", toHex(kFrequent),
                          toHex(kReplacement)},
                         false});
        // python3's in-process time comes from a second script that times only data.replace, best
        // of five, and prints it. It is read back from that output file.
        const std::string timingScript =
            "import sys, time\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "x, y = bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])\n"
            "best = 1e30\n"
            "for _ in range(5):\n"
            "    t = time.perf_counter(); out = data.replace(x, y)\n"
            "    best = min(best, time.perf_counter() - t)\n"
            "print(best)\n";
        const Run timed =
            spawn({*python, "-c", timingScript, input, toHex(kFrequent), toHex(kReplacement)}, "",
                  folder + "/python-timing");
        if (timed.ok) {
            pythonIn = std::strtod(timed.output.c_str(), nullptr);
            std::printf("  %-44s %8.4f s\n", "python3 bytes.replace", *pythonIn);
        }
    } else {
        std::printf("  python3: not installed, skipped\n");
    }

    std::printf("\nwhole process, read + replace + write (best of 5; peak memory):\n");
    std::optional<double> oursWhole, leanWhole, sedWhole;
    long oursPeakKib = 0;
    for (const Peer& peer : peers) {
        const std::string target = out + peer.name;
        const std::string printed = folder + "/printed-" + peer.name;
        // Each peer gets its best of five. Stdio peers read novel.txt on standard input and write
        // target. The others take their paths in argv and have their standard output kept in
        // printed.
        const Run run = bestOf(5, [&] {
            return measure(self, peer.argv, peer.usesStdio ? input : "",
                           peer.usesStdio ? target : printed, folder + "/report");
        });
        if (!run.ok) {
            std::printf("  %-10s failed to run, skipped\n", peer.name.c_str());
            continue;
        }
        // Names starting with "ours" are held to the character-true result, and the peers to the
        // byte-wise one. A mismatch prints WRONG.
        const bool isOurs = peer.name.rfind("ours", 0) == 0;
        const bool right = slurpFile(target) == (isOurs ? characterTrue : bytewise);
        std::printf("  %-10s %8.4f s  %7.1f MiB  output %s", peer.name.c_str(), run.seconds,
                    static_cast<double>(run.peakKib) / 1024,
                    right ? (isOurs ? "character-true" : "byte-wise, as expected") : "WRONG");
        if (peer.name == "ours") {
            double reading = 0, replacing = 0, writing = 0;
            // For the ours peer, run.output is the printed file holding replaceMode's three stage
            // times.
            std::istringstream(run.output) >> reading >> replacing >> writing;
            std::printf("  (read %.4f, replace %.4f, write %.4f)", reading, replacing, writing);
            oursWhole = run.seconds;
            oursPeakKib = run.peakKib;
        } else if (peer.name == "ours-lean") {
            leanWhole = run.seconds;
        } else if (peer.name == "sed") {
            sedWhole = run.seconds;
        }
        std::printf("\n");
    }
    std::printf(
        "  ours = readFileText + progressiveReplace + writeFileBytes, as the job does;\n"
        "  ours-lean = one read(2) + progressiveReplace + one write(2)\n");

    std::printf("\nratios:\n");
    if (oursWhole && sedWhole) {
        printRatio("whole process, ours / sed", *oursWhole, *sedWhole, "<= 0.5");
    }
    if (leanWhole && sedWhole) {
        printRatio("whole process, ours-lean / sed", *leanWhole, *sedWhole, "<= 0.5");
    }
    if (pythonIn) {
        printRatio("in process, ours / python3 bytes.replace", oursIn, *pythonIn, "<= 2");
    }
    if (oursPeakKib > 0) {
        // Peak resident memory of the ours mode over input plus output size. A 10 MiB input with a
        // 10 MiB output and a 60 MiB peak gives 3.
        const double mib = static_cast<double>(text.size() + ours.size()) / (1 << 20);
        std::printf("  %-44s %8.2f  (goal <= 3; %.1f MiB over %.1f MiB)\n",
                    "peak memory / (input + output)", static_cast<double>(oursPeakKib) / 1024 / mib,
                    static_cast<double>(oursPeakKib) / 1024, mib);
    }

    // The literal rule on the first 64 KiB.
    const std::string head = text.substr(0, 64 << 10);
    std::string literal;
    // The literal rule is timed once against five runs of ours, and both results are compared byte
    // for byte.
    const double literalSeconds = bestSeconds(1, [&] {
        literal =
            vorlane::reference::literalProgressiveReplace(head, kFrequent, kReplacement, SIZE_MAX)
                .text;
    });
    std::string fastHead;
    const double fastHeadSeconds = bestSeconds(5, [&] {
        fastHead =
            std::string(vorlane::progressiveReplace(head, kFrequent, kReplacement).text.view());
    });
    std::printf("\nfirst 64 KiB: literal rule %.3f s, ours %.6f s (%.0f x faster), %s\n",
                literalSeconds, fastHeadSeconds, literalSeconds / fastHeadSeconds,
                literal == fastHead ? "same result" : "RESULTS DIFFER");

    // Cascades: "ba" -> "ab" where a and b make up a third of the characters.
    const std::size_t n = std::max<std::size_t>(1, mib / 2) << 20;
    std::printf("\ncascade case \"ba\" -> \"ab\", a and b a third of the characters:\n");
    // The 2n text begins with the n text; the two are timed in turn, best of 5 each.
    const std::string texts[2] = {makeText(n, 77, 0.33), makeText(2 * n, 77, 0.33)};
    double best[2] = {1e30, 1e30};
    vorlane::Text results[2];
    // Rounds alternate between the n and 2n texts so that both meet similar machine load, and each
    // keeps its best time.
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 2; ++k) {
            const auto start = Clock::now();
            results[k] = vorlane::progressiveReplace(texts[k], "ba", "ab").text;
            best[k] = std::min(best[k], secondsSince(start));
        }
    }
    for (int k = 0; k < 2; ++k) {
        const std::string once =
            vorlane::reference::replaceAllPass(texts[k], "ba", "ab", vorlane::Encoding::Gbk);
        const std::string_view result = results[k].view();
        std::size_t differing = 0;
        // Counts positions that differ from a single replace-all pass, over the shorter of the two
        // lengths. This shows how far the cascade reaches beyond one pass.
        for (std::size_t i = 0; i < std::min(once.size(), result.size()); ++i) {
            differing += once[i] != result[i] ? 1 : 0;
        }
        std::printf("  %9zu bytes: %8.4f s  (%zu bytes differ from one replace-all)\n",
                    texts[k].size(), best[k], differing);
    }
    // A ratio near 2 means the time grows linearly with the text's size.
    printRatio("time at 2n / time at n", best[1], best[0], "<= 2.2");
    const std::string check = makeText(64 << 10, 77, 0.33);
    std::printf("  first 64 KiB of that text against the literal rule: %s\n",
                vorlane::reference::literalProgressiveReplace(check, "ba", "ab", SIZE_MAX).text ==
                        vorlane::progressiveReplace(check, "ba", "ab").text.bytes()
                    ? "same result"
                    : "RESULTS DIFFER");

    // Without --keep the scratch folder is removed. With it, only the unused mkdtemp folder goes
    // and the files stay.
    if (keep.empty()) {
        std::filesystem::remove_all(folder);
    } else {
        std::filesystem::remove(made);
        std::printf("\nfiles kept in %s\n", folder.c_str());
    }
    return 0;
}
