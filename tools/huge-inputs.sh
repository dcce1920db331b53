#!/usr/bin/env bash
# By hand, not in CI (it takes minutes and several GB of disk): a 1 GiB input with line
# breaks and a 1 GiB input without any go through vorlane-cli's replace, merge,
# scramble/unscramble, extract and front; each step's time and peak memory (from
# /usr/bin/time -v) are printed, and the results are checked where a plain tool can.
# Usage: tools/huge-inputs.sh [VORLANE_CLI] [WORK_DIR] [MIB]   (defaults: build/vorlane-cli,
# /tmp/vorlane-huge, 1024)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$here/build/vorlane-cli}")
work=${2:-/tmp/vorlane-huge}
mib=${3:-1024}
if [ ! -x /usr/bin/time ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends time
fi
mkdir -p "$work"
cd "$work"
trap 'rm -f "$work"/*.txt "$work"/block*' EXIT

# One MiB of GBK-like text (ASCII, 中, 文, lone lead bytes), repeated: lines.txt has a line
# break every dozen bytes or so, oneline.txt none at all. Each block ends with a byte that
# ends every character and that no pair below uses (a line break, a space), so the plain
# pairs give the file what they give one block, repeated.
head -c 30000000 /dev/urandom | LC_ALL=C tr -dc 'abxyz ,.\n\326\320\316\304' | head -c 1048575 >block \
    || true  # head closes the pipe early on purpose
LC_ALL=C tr -d '\n' <block >block-oneline
printf '\n' >>block
head -c 60000 /dev/urandom | LC_ALL=C tr -dc 'abxyz,.' | head -c 1000 >pad || true
{ cat block-oneline pad | head -c 1048575 >block-oneline.full || true; } && mv block-oneline.full block-oneline
printf ' ' >>block-oneline
for name in lines oneline; do
    src=block
    [ $name = oneline ] && src=block-oneline
    for ((i = 0; i < mib; i++)); do cat "$src"; done >"$name.txt"
done
printf 'ba\tab\n\326\320\t\316\304\327\326\n' >pairs-cascade.txt  # ba->ab cascades; 中->文字
printf '\326\320\t\316\304\nxyz\tXY\n' >pairs-plain.txt  # 中->文: no cascade, one replace-all

printf '%-34s %9s %12s  %s\n' step seconds "peak RSS MB" check
measure() {  # measure NAME CHECK-COMMAND -- COMMAND...
    local name=$1 check=$2
    shift 3
    /usr/bin/time -v -o time.log "$@"
    local rss secs
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%d", $2 / 1024}' time.log)
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' time.log)
    local verdict=ok
    if [ -n "$check" ] && ! bash -c "$check"; then
        verdict=FAILED
    fi
    printf '%-34s %9s %12s  %s\n' "$name" "$secs" "$rss" "$verdict"
}

for name in lines oneline; do
    size=$(stat -c %s "$name.txt")
    measure "replace (cascading pairs) $name" "[ -s $name.txt.bak.txt ]" -- \
        "$cli" replace --pairs pairs-cascade.txt "$name.txt"
    src=block
    [ $name = oneline ] && src=block-oneline
    "$cli" replace --pairs pairs-plain.txt "$src"
    measure "replace (plain pairs) $name" \
        "for ((i = 0; i < $mib; i++)); do cat $src.bak.txt; done | cmp -s - $name.txt.bak.txt" -- \
        "$cli" replace --pairs pairs-plain.txt "$name.txt"
    rm -f "$name.txt.bak.txt"
    measure "scramble $name" "[ \$(stat -c %s s.txt) -gt $((2 * size)) ]" -- \
        bash -c "'$cli' scramble < $name.txt > s.txt"
    measure "unscramble $name" "cmp -s u.txt $name.txt" -- \
        bash -c "'$cli' unscramble < s.txt > u.txt"
    rm -f s.txt u.txt
    measure "extract $name" \
        "[ \$(stat -c %s e.txt) -gt 0 ] && [ \$(stat -c %s e.txt) -lt $size ]" -- \
        bash -c "'$cli' extract < $name.txt > e.txt"
    measure "front $name" "[ \$(stat -c %s e.txt) -le $size ]" -- \
        bash -c "'$cli' front -x 7a7a7a7a7a < $name.txt > e.txt"
    rm -f e.txt
done
rm -f block block-oneline block.bak.txt block-oneline.bak.txt pad
measure "merge lines + oneline" "cat lines.txt oneline.txt | cmp -s - merged.txt" -- \
    "$cli" merge -o merged.txt lines.txt oneline.txt
rm -f merged.txt time.log
