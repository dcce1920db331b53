#!/usr/bin/env python3
"""The library benchmark's worker; bench/library.sh installs what it needs and calls it.

1. Listing: 100,000 files in 1,000 folders (a tenth of them outputs or other names),
   `vorlane-cli scan -r` against `find DIR -name '*.txt' ! -name '*.bak.txt'`, best of 3.
2. Conversion: about 100 MB of poems (Debian's fortunes-zh) in files of about 100 KB,
   a third each GBK, GB18030 and UTF-8, converted to UTF-8 by
   `vorlane-cli convert --to utf-8` (beside the inputs, round trip checked, durable
   writes) against `iconv -f gb18030 -t utf-8` over the same bytes (one stream, no
   check), wall clock, best of 3; outputs compared with Python's own decoding.

Prints numbers and never fails: the exit status is always 0.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_text import clean_fortunes  # noqa: E402

MB = 1000 * 1000


def say(*parts):
    print(*parts, flush=True)


def best(command, times=3, **kwargs):
    fastest = None
    result = None
    for _ in range(times):
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
        elapsed = time.perf_counter() - start
        fastest = elapsed if fastest is None else min(fastest, elapsed)
    return fastest, result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mb", type=float, default=100.0)
    parser.add_argument("fortunes", nargs="+")
    args = parser.parse_args()

    # 1. Listing.
    tree = os.path.join(args.work, "tree")
    for folder in range(1000):
        path = os.path.join(tree, "作者%d" % (folder // 50), "书%d" % folder)
        os.makedirs(path, exist_ok=True)
        for k in range(100):
            name = "第%d章.txt" % k if k % 10 else "第%d章.txt.bak.txt" % k
            open(os.path.join(path, name), "w").close()
    wanted = 1000 * 90
    ours, result = best([args.cli, "scan", "-r", tree])
    listed = result.stdout.count(b"\n")
    theirs, found = best(["find", tree, "-name", "*.txt", "!", "-name", "*.bak.txt"])
    say("listing 100,000 files in 1,000 folders: vorlane-cli scan -r %.3f s (%d files, expected %d); "
        "find %.3f s (%d); ours/find %.2f" % (ours, listed, wanted, theirs, found.stdout.count(b"\n"),
                                             ours / theirs))
    shutil.rmtree(tree)

    # 2. Conversion.
    # Lines with private-use characters are left out: they have no GBK form in the C
    # library's tables, so such a file would be refused (rightly), and nothing measured.
    lines = [line for line in clean_fortunes(args.fortunes)
             if line.strip() and not any("\ue000" <= c <= "\uf8ff" for c in line)]
    text = "\n".join(lines) + "\n"
    files = os.path.join(args.work, "mixed")
    os.makedirs(files)
    per_file = 100 * 1000
    target = int(args.mb * MB)
    total = 0
    index = 0
    stream = bytearray()
    expected = {}
    codecs = ["gbk", "gb18030", "utf-8"]
    position = 0
    while total < target:
        piece = text[position:position + per_file // 2]
        position = (position + per_file // 2) % max(1, len(text) - per_file)
        codec = codecs[index % 3]
        try:
            data = piece.encode(codec)
        except UnicodeEncodeError:
            data = piece.encode("gb18030")
            codec = "gb18030"
        name = os.path.join(files, "%05d.txt" % index)
        with open(name, "wb") as f:
            f.write(data)
        expected[name] = piece
        stream += piece.encode("gb18030")
        total += len(data)
        index += 1
    with open(os.path.join(args.work, "stream.gb18030"), "wb") as f:
        f.write(stream)
    names = sorted(expected)
    ours, result = best([args.cli, "convert", "--to", "utf-8", "--files-from", "-", "--report",
                         os.path.join(args.work, "report.jsonl")],
                        input=("\n".join(names) + "\n").encode())
    theirs, _ = best(["iconv", "-f", "gb18030", "-t", "utf-8", "-o", os.path.join(args.work, "iconv.out"),
                      os.path.join(args.work, "stream.gb18030")])
    wrong = 0
    for name in names:
        # A UTF-8 input is already what is asked: no output, the input is the result.
        out = name + ".bak.txt" if os.path.exists(name + ".bak.txt") else name
        with open(out, "rb") as f:
            wrong += f.read().decode("utf-8", "replace") != expected[name]
    say("conversion of %d files, %.1f MB of GBK, GB18030 and UTF-8 to UTF-8: vorlane-cli convert "
        "%.3f s (%.0f MB/s, exit %d, %d files wrong); iconv -f gb18030 -t utf-8 over the same "
        "characters %.3f s (%.0f MB/s); speed ours/iconv %.2f" %
        (len(names), total / MB, ours, total / MB / ours, result.returncode, wrong, theirs,
         len(stream) / MB / theirs, (total / ours) / (len(stream) / theirs)))


if __name__ == "__main__":
    main()
