#!/usr/bin/env bash
# Merging 10,000 files of 10 KB: vorlane-cli merge against cat of the same files,
# in the same run. Usage: bench/merge.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build}/vorlane-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/bench/make_corpus.py" "$work/in" 10000 10240 3
now() { date +%s.%N; }
start=$(now)
"$cli" merge -o "$work/ours.txt" "$work"/in/f*.txt
ours=$(echo "$(now) - $start" | bc)
start=$(now)
cat "$work"/in/f*.txt > "$work/cat.txt"
cat_time=$(echo "$(now) - $start" | bc)
cmp -s "$work/ours.txt" "$work/cat.txt" && same=yes || same=NO
printf 'files: 10000 x 10 KB\n'
printf 'vorlane-cli merge  %6.3f s\n' "$ours"
printf 'cat                %6.3f s\n' "$cat_time"
printf 'ratio ours/cat     %6.3f   (goal <= 2)\n' "$(echo "$ours / $cat_time" | bc -l)"
printf 'same bytes         %s\n' "$same"
