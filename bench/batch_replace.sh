#!/usr/bin/env bash
# The batch replace as a whole job: 200 GBK files of 64 KB and 20 pairs through
# vorlane-cli (its default jobs), against sed with the same 20 expressions writing the
# same outputs, in the same run. Prints the times and the ratio; checks our outputs against
# the pairs applied by characters (these pairs cannot cascade). Usage: bench/batch_replace.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build}/vorlane-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/bench/make_corpus.py" "$work/ours" 200 65536 7
cp -r "$work/ours" "$work/sed"

# 20 pairs: frequent characters to other characters, none of which is a find text.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
finds = [c.encode("gbk") for c in "的一是了不在人有我他这中大来上个们到说和地也子时道出而要于就下得可你年生"]
repls = [c.encode("gbk") for c in "甲乙丙丁戊己庚辛壬癸丑寅卯辰巳午未申酉戌亥"]
chosen = []
# Only pairs whose replacement cannot form the find text with its neighbours: then the
# progressive replace equals one replace-all and sed is a fair peer.
for f in finds:
    for r in repls:
        if r[1] != f[0] and r[0] != f[1] and all(r != c for _, c in chosen):
            chosen.append((f, r))
            break
    if len(chosen) == 20:
        break
with open(work + "/pairs.tsv", "wb") as pairs, open(work + "/script.sed", "wb") as sed:
    for f, r in chosen:
        pairs.write(f + b"\t" + r + b"\n")
        esc = lambda b: b.replace(b"\\", b"\\\\").replace(b"/", b"\\/").replace(b"&", b"\\&")
        sed.write(b"s/" + esc(f) + b"/" + esc(r) + b"/g\n")
PY

export LC_ALL=C
now() { date +%s.%N; }
start=$(now)
"$cli" replace --pairs "$work/pairs.tsv" "$work"/ours/f*.txt
ours=$(echo "$(now) - $start" | bc)
start=$(now)
for f in "$work"/sed/f*.txt; do sed -f "$work/script.sed" "$f" > "$f.bak.txt"; done
sed_time=$(echo "$(now) - $start" | bc)

# sed replaces bytes and also meets a find across the join of two characters; ours
# replaces whole characters only. Ours is held to the pairs applied by characters.
differ=$(python3 - "$work" <<'PY'
import glob, os, sys
work = sys.argv[1]
pairs = [line.split(b"\t") for line in open(work + "/pairs.tsv", "rb").read().splitlines()]
differ = 0
for path in glob.glob(work + "/ours/f*.txt"):
    if path.endswith(".bak.txt"):
        continue
    text = open(path, "rb").read().decode("gbk")
    for find, replacement in pairs:
        text = text.replace(find.decode("gbk"), replacement.decode("gbk"))
    if open(path + ".bak.txt", "rb").read() != text.encode("gbk"):
        differ += 1
print(differ)
PY
)
sedDiffer=0
for f in "$work"/ours/f*.txt.bak.txt; do
    cmp -s "$f" "$work/sed/$(basename "$f")" || sedDiffer=$((sedDiffer + 1))
done
printf 'files: 200 x 64 KB, pairs: 20\n'
printf 'vorlane-cli replace  %6.3f s\n' "$ours"
printf 'sed -f (same 20)     %6.3f s\n' "$sed_time"
printf 'ratio ours/sed       %6.3f   (goal <= 0.5)\n' "$(echo "$ours / $sed_time" | bc -l)"
printf 'outputs that differ from a character-true replace  %d of 200 (must be 0)\n' "$differ"
printf 'outputs that differ from sed (byte-wise)            %d of 200\n' "$sedDiffer"
