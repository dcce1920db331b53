#!/usr/bin/env python3
"""The pattern and dictionary benchmark's worker; bench/patterns.sh installs what it needs
and calls it.

Corpus: the poems of Debian's fortunes-zh (real_text.py's clean-up), cycled to about
13 MB of UTF-8, and the same lines in GB18030 and GBK. The GBK file keeps only the lines
whose simplified-to-traditional result GBK can hold (the rest are counted).

1. One pass with a real dictionary: the simplified-to-traditional tables that opencc
   ships, dumped to text by `opencc_dict -f ocd2 -t text` (phrases, then characters), given
   to `vorlane-cli replace --one-pass --dict ... --dict ...`, against
   `opencc -c s2t.json` on the UTF-8 file, whole processes, loading included. Outputs are
   compared line by line with opencc's (GB18030 and GBK decoded first).
2. A regular expression: `[一-龥]+` -> `<$0>` over the GBK file, against Python's re.sub
   on the decoded text (read, decode, substitute, encode, write), outputs compared; and a
   pattern with a literal prefix against the same text as a literal pair.

Times are the best of 3 (wall clock and CPU of the child); peak memory is the child's
maximum resident size. Prints numbers and never fails: the exit status is always 0.
"""

import argparse
import os
import tempfile
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_text import clean_fortunes  # noqa: E402

MB = 1000 * 1000
TIME = os.access("/usr/bin/time", os.X_OK)


def say(*parts):
    print(*parts, flush=True)


def measure(command, times=3):
    """(best wall seconds, best CPU seconds, peak MiB, last result) over `times` runs; the
    CPU time is the child's own (wait4), the peak memory what /usr/bin/time saw of it (a
    forked child's own count starts at this script's size)."""
    best_wall = best_cpu = None
    peak = 0.0
    result = None
    for _ in range(times):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            timed = ["/usr/bin/time", "-f", "%M"] + command if TIME else command
            child = subprocess.Popen(timed, stdout=out, stderr=err)
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.perf_counter() - start
            child.returncode = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            said = err.read()
            if TIME:
                said, _, last = said.rstrip(b"\n").rpartition(b"\n")
                if last.strip().isdigit():
                    peak = max(peak, int(last) / 1024.0)
            result = subprocess.CompletedProcess(command, child.returncode, out.read(), said)
        cpu = usage.ru_utime + usage.ru_stime
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        if result.returncode != 0:
            break
    return best_wall, best_cpu, peak, result


def lines_of(path, codec):
    with open(path, "rb") as f:
        return f.read().decode(codec, "replace").split("\n")


def differing(ours, theirs):
    return sum(1 for a, b in zip(ours, theirs) if a != b) + abs(len(ours) - len(theirs))


def dump_dictionary(name, work):
    source = os.path.join("/usr/share/opencc", name + ".ocd2")
    target = os.path.join(work, name + ".txt")
    result = subprocess.run(["opencc_dict", "-i", source, "-o", target, "-f", "ocd2", "-t", "text"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        return None
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--mb", type=float, default=13.0)
    parser.add_argument("--work", required=True)
    parser.add_argument("fortunes", nargs="+")
    args = parser.parse_args()
    work = args.work

    lines = [line for line in clean_fortunes(args.fortunes) if line.strip()]
    source = os.path.join(work, "poems.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    converted = subprocess.run(["opencc", "-c", "s2t.json", "-i", source],
                               stdout=subprocess.PIPE).stdout.decode("utf-8").split("\n")
    if len(converted) != len(lines) + 1:
        say("opencc changed the line count; nothing measured")
        return
    # Lines GB18030 holds (all of them, as a rule) and lines whose result GBK holds.
    keep18030 = []
    keepGbk = []
    for line, result in zip(lines, converted):
        try:
            line.encode("gb18030")
            keep18030.append(line)
            line.encode("gbk")
            result.encode("gbk")
            keepGbk.append(line)
        except UnicodeEncodeError:
            pass
    target = int(args.mb * MB)
    corpora = {}
    for label, codec, chosen in (("utf-8", "utf-8", keep18030), ("gb18030", "gb18030", keep18030),
                                 ("gbk", "gbk", keepGbk)):
        block = ("\n".join(chosen) + "\n").encode(codec)
        copies = max(1, target // max(1, len("\n".join(chosen).encode("utf-8"))))
        path = os.path.join(work, "corpus.%s.txt" % label)
        with open(path, "wb") as f:
            f.write(block * copies)
        corpora[label] = path
    say("corpus: %d poem lines; %d lines GBK holds with their results; UTF-8 %.1f MB, "
        "GB18030 %.1f MB, GBK %.1f MB" % (len(lines), len(keepGbk),
                                           os.path.getsize(corpora["utf-8"]) / MB,
                                           os.path.getsize(corpora["gb18030"]) / MB,
                                           os.path.getsize(corpora["gbk"]) / MB))

    # 1. One pass with the dictionary.
    phrases = dump_dictionary("STPhrases", work)
    characters = dump_dictionary("STCharacters", work)
    if phrases is None or characters is None:
        say("opencc_dict could not dump the dictionaries; one pass not measured")
    else:
        entries = sum(1 for path in (phrases, characters) for _ in open(path, encoding="utf-8"))
        say("dictionaries: STPhrases + STCharacters, %d entries" % entries)
        reference = os.path.join(work, "opencc.out.txt")
        opencc_wall, opencc_cpu, opencc_peak, result = measure(
            ["opencc", "-c", "s2t.json", "-i", corpora["utf-8"], "-o", reference])
        if result.returncode != 0:
            say("opencc failed; one pass not measured")
        else:
            expected = lines_of(reference, "utf-8")
            say("%-28s %7.3f s wall  %7.3f s CPU  %6.1f MiB" %
                ("opencc -c s2t.json (utf-8)", opencc_wall, opencc_cpu, opencc_peak))
            utf8_wall = None
            for label in ("utf-8", "gb18030", "gbk"):
                path = corpora[label]
                wall, cpu, peak, result = measure(
                    [args.cli, "replace", "--one-pass", "--dict", phrases, "--dict", characters,
                     "-e", label, "--jobs", "1", path])
                if result.returncode != 0:
                    say("vorlane-cli on %s failed: %s" % (label, result.stderr.decode("utf-8", "replace")[:300]))
                    continue
                utf8_wall = wall if label == "utf-8" else utf8_wall
                ours = lines_of(path + ".bak.txt", label)
                if label == "gbk":
                    # The GBK corpus holds fewer lines: its reference is opencc over it.
                    gbk_reference = os.path.join(work, "opencc.gbk.out.txt")
                    with open(path, "rb") as f:
                        text = f.read().decode("gbk")
                    with open(gbk_reference + ".in", "w", encoding="utf-8") as f:
                        f.write(text)
                    subprocess.run(["opencc", "-c", "s2t.json", "-i", gbk_reference + ".in", "-o",
                                    gbk_reference])
                    theirs = lines_of(gbk_reference, "utf-8")
                else:
                    theirs = expected
                size = os.path.getsize(path)
                say("%-28s %7.3f s wall  %7.3f s CPU  %6.1f MiB (input %.1f MB)  "
                    "ours/opencc wall %.3f CPU %.3f  %s/utf-8 %.2f  differing lines %d" %
                    ("vorlane-cli --one-pass (%s)" % label, wall, cpu, peak, size / MB,
                     wall / opencc_wall, cpu / opencc_cpu if opencc_cpu else 0.0, label,
                     wall / utf8_wall if utf8_wall else 0.0, differing(ours, theirs)))

    # 2. A regular expression over GBK, against Python's re on the decoded text.
    gbk = corpora["gbk"]
    python = ("import re,sys\n"
              "d=open(sys.argv[1],'rb').read().decode('gbk')\n"
              "open(sys.argv[2],'wb').write(re.sub(r'[一-龥]+', r'<\\g<0>>', d).encode('gbk'))\n")
    python_out = os.path.join(work, "python.out.txt")
    py_wall, py_cpu, py_peak, result = measure([sys.executable, "-c", python, gbk, python_out])
    if result.returncode != 0:
        say("python failed: %s" % result.stderr.decode("utf-8", "replace")[:300])
        return
    say("%-28s %7.3f s wall  %7.3f s CPU  %6.1f MiB" % ("python re.sub (gbk)", py_wall, py_cpu, py_peak))
    wall, cpu, peak, result = measure([args.cli, "replace", "--regex", "[一-龥]+", "<$0>", "-e", "gbk",
                                       "--jobs", "1", gbk])
    if result.returncode != 0:
        say("vorlane-cli --regex failed: %s" % result.stderr.decode("utf-8", "replace")[:300])
        return
    with open(gbk + ".bak.txt", "rb") as f, open(python_out, "rb") as g:
        same = f.read() == g.read()
    say("%-28s %7.3f s wall  %7.3f s CPU  %6.1f MiB  ours/python wall %.3f CPU %.3f  output %s" %
        ("vorlane-cli --regex (gbk)", wall, cpu, peak, wall / py_wall, cpu / py_cpu if py_cpu else 0.0,
         "identical" if same else "DIFFERS"))
    # A pattern with a literal prefix against the literal pair.
    literal_wall, _, _, result = measure([args.cli, "replace", "--pair", "之", "的", "-e", "gbk",
                                          "--jobs", "1", gbk])
    with open(gbk + ".bak.txt", "rb") as f:
        literal_out = f.read()
    prefix_wall, _, _, result2 = measure([args.cli, "replace", "--regex", "之", "的", "-e", "gbk",
                                          "--jobs", "1", gbk])
    if result.returncode == 0 and result2.returncode == 0:
        with open(gbk + ".bak.txt", "rb") as f:
            same = f.read() == literal_out
        say("%-28s %7.3f s wall; the literal pair %.3f s; pattern/literal %.2f  output %s" %
            ("vorlane-cli --regex 之 -> 的", prefix_wall, literal_wall, prefix_wall / literal_wall,
             "identical" if same else "DIFFERS"))


if __name__ == "__main__":
    main()
