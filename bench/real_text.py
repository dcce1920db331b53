#!/usr/bin/env python3
"""The real-text benchmark's worker; bench/real_text.sh installs what it needs and calls it.

Corpus: classical Chinese poems and sayings from Debian's fortunes-zh, turned into
traditional characters by `opencc -c s2t.json`, written as GBK, UTF-8 and GB18030 (via
iconv; lines iconv cannot convert are skipped and counted), repeated until the GBK
file reaches the asked size. Pairs: every distinct non-ASCII character of that text with
its simplified form by `opencc -c t2s.json`, kept where it changes and both sides are one
character - a real traditional-to-simplified table of a couple of thousand pairs.

Per encoding it times `vorlane-cli replace --pairs` (best of 3, wall clock) against
`opencc -c t2s.json` on the UTF-8 corpus in the same run, and compares vorlane's output
line by line with a character-true conversion done here on Unicode strings. A find that
matches across the join of two other characters shows up as differing lines.

This prints numbers and never fails: the exit status is always 0.
"""

import argparse
import os
import re
import subprocess
import sys
import time

MIB = 1024 * 1024
ENCODINGS = [  # (label, python codec, iconv name, pairs file used)
    ("gbk", "gbk", "GBK", "gbk"),
    ("utf-8", "utf-8", "UTF-8", "utf-8"),
    ("gb18030", "gb18030", "GB18030", "utf-8"),
]
ESCAPE = re.compile(r"\x1b\[[0-9;]*m")  # the colours fortune prints
STRAY_ESCAPE = re.compile(r"\x1b\[?[0-9;]*")  # a few in the package are cut short


def say(*parts):
    print(*parts, flush=True)


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def best_of(times, command):
    """Wall-clock seconds of the fastest of `times` runs; (None, result) if one fails."""
    best = None
    result = None
    for _ in range(times):
        start = time.perf_counter()
        result = run(command)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            return None, result
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def first_line(data):
    text = data.decode("utf-8", "replace").strip()
    return text.splitlines()[-1] if text else ""


def clean_fortunes(paths):
    """The fortune files as plain text: colours and % separators gone, LF line ends."""
    lines = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        text = STRAY_ESCAPE.sub("", ESCAPE.sub("", text))
        # The package indents with no-break spaces, which GBK lacks: plain spaces instead.
        text = text.replace("\xa0", " ").replace("\r\n", "\n").replace("\r", "\n")
        lines.extend(line for line in text.split("\n") if line.strip() != "%")
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


def opencc_lines(config, lines, work, name):
    """`opencc -c config` over the lines, one line in, one line out."""
    source = os.path.join(work, name + ".in.txt")
    target = os.path.join(work, name + ".out.txt")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    result = run(["opencc", "-c", config, "-i", source, "-o", target])
    if result.returncode != 0:
        return None, "opencc -c %s failed: %s" % (config, first_line(result.stderr))
    with open(target, encoding="utf-8") as f:
        out = f.read().split("\n")
    if out and out[-1] == "":
        out.pop()
    if len(out) != len(lines):
        return None, "opencc -c %s gave %d lines for %d" % (config, len(out), len(lines))
    return out, None


def iconv_lines(lines, iconv_name, codec, work):
    """Each line in `iconv_name` by iconv, or None where iconv cannot convert it (or where
    Python's codec reads iconv's bytes back differently, which would spoil the check)."""
    source = os.path.join(work, "one_copy.utf8.txt")
    with open(source, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    forward = run(["iconv", "-c", "-f", "UTF-8", "-t", iconv_name, source])
    back = run(["iconv", "-c", "-f", iconv_name, "-t", "UTF-8"], input=forward.stdout)
    encoded = forward.stdout.split(b"\n")
    decoded = back.stdout.split(b"\n")
    if len(encoded) != len(lines) + 1 or len(decoded) != len(lines) + 1:
        return None, 0, 0, "iconv -t %s changed the line count" % iconv_name
    out = []
    refused = disagreed = 0
    for line, raw, round_trip in zip(lines, encoded, decoded):
        if round_trip.decode("utf-8", "replace") != line:
            out.append(None)
            refused += 1
            continue
        try:
            ok = raw.decode(codec) == line
        except UnicodeDecodeError:
            ok = False
        if not ok:
            out.append(None)
            disagreed += 1
            continue
        out.append(raw)
    return out, refused, disagreed, None


def build_corpora(lines, work, mib):
    """The three corpus files, each the source lines cycled until the GBK file reaches
    `mib` MiB; every file has the same lines except those its encoding cannot hold."""
    per_encoding = {}
    for label, codec, iconv_name, _ in ENCODINGS:
        if codec == "utf-8":
            per_encoding[label] = ([line.encode("utf-8") for line in lines], 0, 0)
            continue
        encoded, refused, disagreed, error = iconv_lines(lines, iconv_name, codec, work)
        if error:
            return None, error
        per_encoding[label] = (encoded, refused, disagreed)

    target = int(mib * MIB)
    gbk_lines = per_encoding["gbk"][0]
    if not any(line is not None for line in gbk_lines):
        return None, "no line of the text converts to GBK"
    chunks = {label: [] for label in per_encoding}
    sizes = {label: 0 for label in per_encoding}
    counts = {label: 0 for label in per_encoding}
    skipped = {label: 0 for label in per_encoding}
    index = 0
    while sizes["gbk"] < target:
        i = index % len(lines)
        for label, (encoded, _, _) in per_encoding.items():
            raw = encoded[i]
            if raw is None:
                skipped[label] += 1
                continue
            chunks[label].append(raw)
            sizes[label] += len(raw) + 1
            counts[label] += 1
        index += 1
    corpora = {}
    for label, codec, _, _ in ENCODINGS:
        path = os.path.join(work, "corpus.%s.txt" % label)
        with open(path, "wb") as f:
            f.write(b"\n".join(chunks[label]) + b"\n")
        encoded, refused, disagreed = per_encoding[label]
        corpora[label] = {
            "path": path,
            "codec": codec,
            "bytes": sizes[label],
            "lines": counts[label],
            "skipped": skipped[label],
            "refused": refused,
            "disagreed": disagreed,
        }
    return {"corpora": corpora, "source_lines": index, "copies": index / len(lines)}, None


def build_pairs(lines, work):
    """(traditional, simplified) for every distinct non-ASCII character of the text whose
    t2s form is another single character, in code point order. One character a line
    through one opencc call: no dictionary phrase holds a line end, so each line is
    converted exactly as the character alone would be."""
    characters = sorted({c for line in lines for c in line if ord(c) > 0x7F})
    simplified, error = opencc_lines("t2s.json", characters, work, "characters")
    if error:
        return None, len(characters), error
    pairs = [(t, s) for t, s in zip(characters, simplified) if s != t and len(s) == 1]
    return pairs, len(characters), None


def write_pairs(pairs, path, codec):
    """The pairs file in `codec`; pairs that codec cannot write are left out."""
    kept = []
    with open(path, "wb") as f:
        for find, replacement in pairs:
            try:
                line = find.encode(codec) + b"\t" + replacement.encode(codec) + b"\n"
            except UnicodeEncodeError:
                continue
            f.write(line)
            kept.append((find, replacement))
    return kept


def reference(text, pairs):
    """The pairs applied in list order by str.replace on the Unicode text. Every pair is
    one character to one character, so each character of the text goes its own way: the
    same str.replace chain run on each distinct character gives a table that
    str.translate applies in one pass, equal to running the chain over the whole text."""
    table = {}
    for c in set(text):
        out = c
        for find, replacement in pairs:
            out = out.replace(find, replacement)
        if out != c:
            table[ord(c)] = out
    return text.translate(table)


def shorten(text, at, width=24):
    start = max(0, at - width // 2)
    piece = text[start : start + width]
    return ("…" if start > 0 else "") + piece + ("…" if start + width < len(text) else "")


def check(corpus, pairs, output_path):
    """(differing lines, lines, examples) of vorlane's output against the reference."""
    codec = corpus["codec"]
    with open(corpus["path"], "rb") as f:
        source = f.read().decode(codec)
    want = reference(source, pairs).encode(codec).split(b"\n")
    with open(output_path, "rb") as f:
        got = f.read().split(b"\n")
    differing = abs(len(want) - len(got))
    examples = []
    for want_line, got_line in zip(want, got):
        if want_line == got_line:
            continue
        differing += 1
        if len(examples) < 3:
            w = want_line.decode(codec, "replace")
            g = got_line.decode(codec, "replace")
            at = next((i for i, (a, b) in enumerate(zip(w, g)) if a != b), min(len(w), len(g)))
            examples.append((shorten(w, at), shorten(g, at)))
    lines = len(want) - 1 if want and want[-1] == b"" else len(want)
    return differing, lines, examples


def mib_text(size):
    return "%.2f MiB" % (size / MIB)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--mib", type=float, required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("fortunes", nargs="+")
    args = parser.parse_args()
    work = args.work

    say("vorlane-cli: %s" % args.cli)
    say("fortune files: %s" % " ".join(os.path.basename(p) for p in args.fortunes))

    simplified_lines = clean_fortunes(args.fortunes)
    traditional, error = opencc_lines("s2t.json", simplified_lines, work, "traditional")
    if error:
        say(error)
        return
    say("source text: %d lines, %d characters, to traditional by opencc -c s2t.json"
        % (len(traditional), sum(len(line) for line in traditional)))

    built, error = build_corpora(traditional, work, args.mib)
    if error:
        say(error)
        return
    corpora = built["corpora"]
    say("corpus: the source lines cycled %.2f times (until the GBK file reached %s)"
        % (built["copies"], mib_text(int(args.mib * MIB))))
    for label, corpus in corpora.items():
        note = ""
        if corpus["skipped"]:
            note = "; %d lines skipped (%d source lines iconv cannot convert" % (
                corpus["skipped"], corpus["refused"])
            if corpus["disagreed"]:
                note += ", %d that Python's codec reads differently" % corpus["disagreed"]
            note += ")"
        say("  %-8s %s (%d bytes), %d lines%s"
            % (label, mib_text(corpus["bytes"]), corpus["bytes"], corpus["lines"], note))

    pairs, distinct, error = build_pairs(traditional, work)
    if error:
        say(error)
        return
    pairs_files = {
        "gbk": os.path.join(work, "pairs.gbk.tsv"),
        "utf-8": os.path.join(work, "pairs.utf8.tsv"),
    }
    pairs_by_file = {
        "gbk": write_pairs(pairs, pairs_files["gbk"], "gbk"),
        "utf-8": write_pairs(pairs, pairs_files["utf-8"], "utf-8"),
    }
    finds = {f for f, _ in pairs}
    chained = sum(1 for _, r in pairs if r in finds)
    say("pairs: %d of %d distinct non-ASCII characters change under opencc -c t2s.json "
        "to one character (%d of them to another pair's find)" % (len(pairs), distinct, chained))
    say("  pairs.gbk.tsv  %d pairs (%d not writable in GBK left out)"
        % (len(pairs_by_file["gbk"]), len(pairs) - len(pairs_by_file["gbk"])))
    say("  pairs.utf8.tsv %d pairs" % len(pairs_by_file["utf-8"]))

    help_text = run([args.cli, "--help"])
    has_encoding = b"--encoding" in help_text.stdout + help_text.stderr

    def cli_command(label, pairs_file, path):
        command = [args.cli, "replace", "--pairs", pairs_file]
        if has_encoding:
            command += ["--encoding", label]
        return command + [path]

    say("--encoding: %s" % ("given explicitly per corpus" if has_encoding
                            else "not offered by this build (texts taken as GBK)"))

    # UTF-8 pairs: tried on a few lines of the UTF-8 corpus first.
    probe = os.path.join(work, "probe.utf-8.txt")
    with open(corpora["utf-8"]["path"], "rb") as f:
        head = f.read(64 * 1024)
    with open(probe, "wb") as f:
        f.write(head[: head.rfind(b"\n") + 1])
    tried = run(cli_command("utf-8", pairs_files["utf-8"], probe))
    utf8_pairs = tried.returncode == 0
    if utf8_pairs:
        say("UTF-8 pairs: accepted by this build")
    else:
        say("UTF-8 pairs: not supported by this build (exit %d: %s)"
            % (tried.returncode, first_line(tried.stderr)))

    say("")
    say("timing: wall clock, best of 3")
    opencc_out = os.path.join(work, "opencc.t2s.utf-8.txt")
    opencc_time, result = best_of(3, ["opencc", "-c", "t2s.json", "-i",
                                      corpora["utf-8"]["path"], "-o", opencc_out])
    if opencc_time is None:
        say("  opencc -c t2s.json (utf-8 corpus) failed: %s" % first_line(result.stderr))
    else:
        say("  opencc -c t2s.json  utf-8    %8.3f s" % opencc_time)

    rows = []
    for label, _, _, pairs_label in ENCODINGS:
        corpus = corpora[label]
        row = {"label": label, "corpus": corpus, "pairs": len(pairs_by_file[pairs_label])}
        rows.append(row)
        if pairs_label == "utf-8" and not utf8_pairs:
            row["status"] = "skipped: UTF-8 pairs not supported"
            continue
        command = cli_command(label, pairs_files[pairs_label], corpus["path"])
        seconds, result = best_of(3, command)
        if seconds is None:
            row["status"] = "failed (exit %d)" % result.returncode
            say("  vorlane-cli replace %-8s failed, exit %d: %s"
                % (label, result.returncode, first_line(result.stderr)))
            continue
        row["seconds"] = seconds
        ratio = ""
        if opencc_time:
            row["ratio"] = seconds / opencc_time
            ratio = "   vorlane/opencc %.2f" % row["ratio"]
        say("  vorlane-cli replace %-8s %8.3f s%s" % (label, seconds, ratio))
        differing, lines, examples = check(corpus, pairs_by_file[pairs_label],
                                           corpus["path"] + ".bak.txt")
        row["differing"] = "%d of %d" % (differing, lines)
        row["status"] = "ran"
        row["examples"] = examples

    say("")
    for row in rows:
        if row.get("status") != "ran":
            say("%s: %s" % (row["label"], row.get("status", "not run")))
            continue
        say("%s: lines differing from a character-true conversion: %s"
            % (row["label"], row["differing"]))
        for want, got in row["examples"]:
            say("    reference: %s" % want)
            say("    vorlane:   %s" % got)

    say("")
    say("summary (opencc -c t2s.json on the utf-8 corpus: %s)"
        % ("%.3f s" % opencc_time if opencc_time else "failed"))
    say("%-8s %10s %8s %6s %10s %15s %s" % ("encoding", "size", "lines", "pairs", "vorlane",
                                           "vorlane/opencc", "lines differing"))
    for row in rows:
        corpus = row["corpus"]
        if "seconds" in row:
            seconds = "%.3f s" % row["seconds"]
            ratio = "%.2f" % row["ratio"] if "ratio" in row else "-"
            differing = row["differing"]
        else:
            seconds, ratio, differing = "-", "-", row["status"]
        say("%-8s %10s %8d %6d %10s %15s %s" % (row["label"], mib_text(corpus["bytes"]),
                                                corpus["lines"], row["pairs"], seconds, ratio,
                                                differing))


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:  # the reader went away (| head): nothing left to tell
        sys.stdout = open(os.devnull, "w")
    except Exception as error:  # a benchmark reports, it does not fail
        print("real_text.py stopped: %s: %s" % (type(error).__name__, error), flush=True)
    sys.exit(0)
