#!/usr/bin/env bash
# Crash safety of the command line's batch replace, merge and conversion in place: kills vorlane-cli with
# SIGKILL at random moments over a few hundred files, then checks that every output is
# absent, the previous version, or complete and correct - never partial - and that no
# input changed. Temporary files (.NAME.vorlane-HOST-PID-XXXXXX) that a kill leaves are
# counted; the next write into the folder must remove them all.
# Usage: tools/crash-test.sh [VORLANE_CLI] [KILLS]   (default: build/vorlane-cli, 25)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$here/build/vorlane-cli}")
kills=${2:-25}
files=300
work=$(mktemp -d /tmp/vorlane-crash-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Inputs of 1 to 200 KiB from a small alphabet with GBK lead bytes, so that the pairs
# below cascade, shrink and grow; the pairs file is read by every run.
mkdir "$work/pristine"
for ((i = 0; i < files; i++)); do
    size=$(( (RANDOM * 7 + i * 131) % (200 * 1024) + 1024 ))
    head -c $((size * 3)) /dev/urandom | LC_ALL=C tr -dc 'abcx \n\326\320' | head -c "$size" \
        >"$work/pristine/f$i.txt"
done
printf 'ba\tab\nab\tb\n\326\320\tzz\nx\tyyy\n' >"$work/pairs.txt"
names=()
for ((i = 0; i < files; i++)); do names+=("f$i.txt"); done

# The outputs of a run that nobody stops.
cp -r "$work/pristine" "$work/expected"
start=$(date +%s%N)
(cd "$work/expected" && "$cli" replace --pairs ../pairs.txt --jobs 2 "${names[@]}")
(cd "$work/expected" && "$cli" merge -o merged.txt "${names[@]}")
full_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
echo "crash-test: $files files, an uninterrupted replace and merge take $full_ms ms"

failures=0 leftovers=0 complete=0 previous=0 absent=0 stale=0
# The next write into a folder (a merge of one file, $2) removes the temporaries that
# killed runs left there.
after_next_write() {
    (cd "$1" && "$cli" merge -o next.out "$2" >/dev/null 2>&1) || true
    local left
    left=$(find "$1" -name '.*.vorlane-*' | wc -l)
    if ((left > 0)); then
        echo "crash-test: $left temporary files still there after the next write" >&2
        failures=$((failures + 1))
        stale=$((stale + left))
    fi
    rm -f "$1/next.out"
}
for ((round = 1; round <= kills; round++)); do
    run=$work/run
    rm -rf "$run" && cp -r "$work/pristine" "$run"
    # About a third of the outputs exist already: a kill must leave them whole.
    for ((i = round % 3; i < files; i += 3)); do
        printf 'previous version of f%d\n' "$i" >"$run/f$i.txt.bak.txt"
    done
    printf 'previous merge\n' >"$run/merged.txt"
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % full_ms))
    (
        cd "$run"
        exec "$cli" replace --pairs ../pairs.txt --jobs 2 "${names[@]}" 2>/dev/null
    ) &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # A merge killed at the same moment of its own run.
    (
        cd "$run"
        exec "$cli" merge -o merged.txt "${names[@]}" 2>/dev/null
    ) &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 2000)) $((delay / 2 % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    for ((i = 0; i < files; i++)); do
        if ! cmp -s "$run/f$i.txt" "$work/pristine/f$i.txt"; then
            echo "crash-test: round $round: input f$i.txt changed" >&2
            failures=$((failures + 1))
        fi
        out=$run/f$i.txt.bak.txt
        if [ ! -e "$out" ]; then
            if (( i % 3 == round % 3 )); then
                echo "crash-test: round $round: the previous f$i.txt.bak.txt is gone" >&2
                failures=$((failures + 1))
            fi
            absent=$((absent + 1))
        elif cmp -s "$out" "$work/expected/f$i.txt.bak.txt"; then
            complete=$((complete + 1))
        elif [ "$(cat "$out")" = "previous version of f$i" ] && (( i % 3 == round % 3 )); then
            previous=$((previous + 1))
        else
            echo "crash-test: round $round: f$i.txt.bak.txt is partial or wrong" \
                "($(stat -c %s "$out") bytes, complete: $(stat -c %s "$work/expected/f$i.txt.bak.txt"))" >&2
            failures=$((failures + 1))
        fi
    done
    if ! cmp -s "$run/merged.txt" "$work/expected/merged.txt" &&
        [ "$(cat "$run/merged.txt")" != "previous merge" ]; then
        echo "crash-test: round $round: merged.txt is partial or wrong" >&2
        failures=$((failures + 1))
    fi
    left=$(find "$run" -name '.*.vorlane-*' | wc -l)
    leftovers=$((leftovers + left))
    after_next_write "$run" f0.txt
done
echo "crash-test: $kills kills of replace and merge: outputs complete $complete," \
    "previous version $previous, absent $absent; temporary files left by the kills $leftovers"

# Conversion in place: each file, killed at any moment, is the original or the whole
# conversion. The inputs are GBK text (whole characters only, so every one converts).
mkdir "$work/gbk"
for ((i = 0; i < 120; i++)); do
    size=$(( (RANDOM * 7 + i * 131) % (100 * 1024) + 512 ))
    head -c $((size * 2)) /dev/urandom | LC_ALL=C tr -dc 'a-z \n' | head -c "$size" |
        sed 's/q/\xd6\xd0/g; s/z/\xce\xc4/g' >"$work/gbk/g$i.txt"
done
gnames=()
for ((i = 0; i < 120; i++)); do gnames+=("g$i.txt"); done
cp -r "$work/gbk" "$work/gbk-expected"
start=$(date +%s%N)
(cd "$work/gbk-expected" && "$cli" convert --from gbk --to utf-8 --in-place --jobs 2 "${gnames[@]}")
convert_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
converted=0 original=0
for ((round = 1; round <= kills; round++)); do
    run=$work/gbk-run
    rm -rf "$run" && cp -r "$work/gbk" "$run"
    delay=$(( (RANDOM * 32768 + RANDOM) % convert_ms ))
    (
        cd "$run"
        exec "$cli" convert --from gbk --to utf-8 --in-place --jobs 2 "${gnames[@]}" 2>/dev/null
    ) &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for ((i = 0; i < 120; i++)); do
        if cmp -s "$run/g$i.txt" "$work/gbk-expected/g$i.txt"; then
            converted=$((converted + 1))
        elif cmp -s "$run/g$i.txt" "$work/gbk/g$i.txt"; then
            original=$((original + 1))
        else
            echo "crash-test: convert round $round: g$i.txt is neither the original nor converted" >&2
            failures=$((failures + 1))
        fi
    done
    extra=$(find "$run" -type f ! -name 'g*.txt' ! -name '.*.vorlane-*' | wc -l)
    if ((extra > 0)); then
        echo "crash-test: convert round $round: $extra files that should not be there" >&2
        failures=$((failures + 1))
    fi
    leftovers=$((leftovers + $(find "$run" -name '.*.vorlane-*' | wc -l)))
    after_next_write "$run" g0.txt
done
echo "crash-test: $kills kills of convert --in-place: converted $converted, original $original;" \
    "temporary files left in all $leftovers, still there after the next write $stale"
if ((failures > 0)); then
    echo "crash-test: $failures FAILED checks" >&2
    exit 1
fi
echo "crash-test: passed"
